/*
 * Reads and searches the salesperson records of the Staff table, and reads and writes the key
 * remembered in the Misc table's options record. Single lookups go through LoadStaffMember and
 * whole-table questions through a RecordEnumerator walk, each opening its records within the call.
 * ReadMember turns one opened record into a StaffMember. Name searches compare every record
 * ignoring letter case, and the options record is always opened with OptionsRecordCipherKey().
 */
#include "people/staff.h"

#include "people/password.h"
#include "platform/text.h"
#include "store/record.h"
#include "store/record_enumerator.h"
#include "store/table.h"

namespace zentil {

namespace {

std::string StaffTable(const std::string& folder) { return TablePath(folder, kStaffTable); }

// A record without Privileges reads as kNobody and one without Root as false; only whether a
// password exists is copied, never the password itself.
StaffMember ReadMember(const Record& record) {
  StaffMember m;
  m.key = record.key();
  m.first_name = record.GetText(kStaffFirstNameField);
  m.last_name = record.GetText(kStaffLastNameField);
  m.phone = record.GetText(kStaffPhoneField);
  m.phone2 = record.GetText(kStaffPhone2Field);
  m.email = record.GetText(kStaffEmailField);
  m.additional_info = record.GetText(kStaffAdditionalInfoField);
  m.privileges = record.GetInt(kStaffPrivilegesField, kNobody);
  m.root = record.GetFlag(kStaffRootField, false);
  m.has_password = StaffHasPassword(record);
  return m;
}

}  // namespace

// Joins with exactly one space even when a part is empty: ("Ann", "Lee") gives "Ann Lee", ("Ann",
// "") gives "Ann ".
std::string PersonDisplayName(std::string_view first_name, std::string_view last_name) {
  std::string name(first_name);
  name += ' ';
  name += last_name;
  return name;
}

bool LoadStaffMember(const std::string& folder, const std::string& key, StaffMember* member) {
  // An empty key is refused before any open, so "" never matches a record.
  if (key.empty()) return false;
  Record record;
  if (!record.Open(StaffTable(folder), key)) return false;
  // `member` may be null when the caller only wants to know whether the record exists.
  if (member != nullptr) *member = ReadMember(record);
  return true;
}

std::vector<StaffMember> AllStaff(const std::string& folder) {
  std::vector<StaffMember> all;
  Record record;
  RecordEnumerator walk(StaffTable(folder), record);
  while (walk.Next()) all.push_back(ReadMember(record));
  return all;
}

int StaffPrivilegeLevel(const std::string& folder, const std::string& key) {
  StaffMember m;
  // An empty or unknown key yields kNobody (0), the same as nobody logged on.
  return LoadStaffMember(folder, key, &m) ? m.privileges : kNobody;
}

bool IsRootStaff(const std::string& folder, const std::string& key) {
  StaffMember m;
  return LoadStaffMember(folder, key, &m) && m.root;
}

std::string StaffDisplayName(const std::string& folder, const std::string& key) {
  StaffMember m;
  return LoadStaffMember(folder, key, &m) ? m.DisplayName() : std::string();
}

bool HasRootAccount(const std::string& folder) {
  Record record;
  RecordEnumerator walk(StaffTable(folder), record);
  while (walk.Next()) {
    // Stops at the first record carrying the Root flag; a table without one walks every record.
    if (record.GetFlag(kStaffRootField, false)) return true;
  }
  return false;
}

namespace {

// The first salesperson other than `except_key` with this name, letter case ignored.
std::string FindNamed(const std::string& folder, std::string_view first_name,
                      std::string_view last_name, const std::string& except_key) {
  Record record;
  RecordEnumerator walk(StaffTable(folder), record);
  while (walk.Next()) {
    // The skip applies only to a non-empty key, so "" compares every record.
    if (!except_key.empty() && record.key() == except_key) continue;
    // Both names must match: "ann" and "LEE" find "Ann Lee". The first match in enumeration order
    // wins.
    if (EqualsIgnoringCase(record.GetText(kStaffFirstNameField), first_name) &&
        EqualsIgnoringCase(record.GetText(kStaffLastNameField), last_name)) {
      return record.key();
    }
  }
  return "";
}

}  // namespace

bool StaffNameTaken(const std::string& folder, std::string_view first_name,
                    std::string_view last_name, const std::string& except_key) {
  return !FindNamed(folder, first_name, last_name, except_key).empty();
}

std::string FindStaffByName(const std::string& folder, std::string_view first_name,
                            std::string_view last_name) {
  return FindNamed(folder, first_name, last_name, "");
}

std::string LastLogonStaff(const std::string& folder) {
  Record options(OptionsRecordCipherKey());
  // A data folder without an options record reads as "", the same as no remembered salesperson.
  if (!options.Open(TablePath(folder, kMiscTable), kOptionsRecord)) return "";
  return options.GetText(kLogonStaffField);
}

void SetLastLogonStaff(const std::string& folder, const std::string& key) {
  Record options(OptionsRecordCipherKey());
  // OpenOrNew creates the options record when it is absent, so the first logon can store its key.
  options.OpenOrNew(TablePath(folder, kMiscTable), kOptionsRecord);
  options.SetText(kLogonStaffField, key);
  // Only the name the logon dialog offers first: a failure is not worth a message.
  if (!options.Flush().ok()) options.Discard();
}

}  // namespace zentil
