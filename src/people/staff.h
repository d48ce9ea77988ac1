// The salesperson record (table Staff): its field names, privilege levels, the
// protected Root account and the questions other parts ask about a staff key
// (level, is-root, display name). Keys are the decimal texts chosen by the
// first save. Every function opens and closes its records within the call;
// use from one thread at a time per record.
#ifndef ZENTIL_PEOPLE_STAFF_H_
#define ZENTIL_PEOPLE_STAFF_H_

#include <string>
#include <string_view>
#include <vector>

namespace zentil {

// Staff record fields, as the data folder stores them.
inline constexpr char kStaffFirstNameField[] = "FirstName";
inline constexpr char kStaffLastNameField[] = "LastName";
inline constexpr char kStaffPhoneField[] = "Phone";
inline constexpr char kStaffPhone2Field[] = "Phone2";
inline constexpr char kStaffEmailField[] = "Email";
inline constexpr char kStaffAdditionalInfoField[] = "AdditionalInfo";
// The older enciphered password (SecureText). Read only to accept it once at
// logon; it is replaced by kStaffPasswordHashField at the first successful
// logon or at the next password change.
inline constexpr char kStaffLegacyPasswordField[] = "Password";
// The salted slow hash of the password, "pbkdf2-sha256$<iter>$<salt>$<hash>"
// (see people/password.h). Absent when the salesperson has no password.
inline constexpr char kStaffPasswordHashField[] = "PasswordHash";
inline constexpr char kStaffPrivilegesField[] = "Privileges";
inline constexpr char kStaffRootField[] = "Root";

// Misc/Options field remembering the key of the salesperson last logged on.
inline constexpr char kLogonStaffField[] = "LogonStaff";

// Privilege levels. kNobody stands for "no one (or an unknown key) is logged on".
inline constexpr int kNobody = 0;
inline constexpr int kSalespersonLevel = 2;
inline constexpr int kAdministratorLevel = 3;

// "%s %s" of first and last name: the name of a person everywhere it is shown.
std::string PersonDisplayName(std::string_view first_name, std::string_view last_name);

// A salesperson as read from its record. The password is never part of it;
// only whether one is set.
struct StaffMember {
  std::string key;
  std::string first_name;
  std::string last_name;
  std::string phone;
  std::string phone2;
  std::string email;
  std::string additional_info;
  int privileges = kNobody;
  bool root = false;
  bool has_password = false;

  std::string DisplayName() const { return PersonDisplayName(first_name, last_name); }
};

// `folder` below is always the data folder of the business (Business path).

// Reads the salesperson with `key`; false when there is no such record.
bool LoadStaffMember(const std::string& folder, const std::string& key, StaffMember* member);
// Every salesperson, in no particular order.
std::vector<StaffMember> AllStaff(const std::string& folder);

// The Privileges value of the record with `key`, kNobody when there is none.
int StaffPrivilegeLevel(const std::string& folder, const std::string& key);
// Whether `key` is the protected Root account.
bool IsRootStaff(const std::string& folder, const std::string& key);
// "%s %s" of the salesperson, "" when the key does not exist.
std::string StaffDisplayName(const std::string& folder, const std::string& key);
// Whether some salesperson has the Root flag (the start-up check for the
// administrator account wizard).
bool HasRootAccount(const std::string& folder);
// Whether another salesperson than `except_key` has this first and last name,
// compared ignoring letter case. Pass "" to test against everybody.
bool StaffNameTaken(const std::string& folder, std::string_view first_name,
                    std::string_view last_name, const std::string& except_key = "");
// The key of the first salesperson with this first and last name, compared
// ignoring letter case; "" when there is none.
std::string FindStaffByName(const std::string& folder, std::string_view first_name,
                            std::string_view last_name);

// LogonStaff of Misc/Options: the key of the salesperson last logged on ("" when none).
std::string LastLogonStaff(const std::string& folder);
void SetLastLogonStaff(const std::string& folder, const std::string& key);

}  // namespace zentil

#endif  // ZENTIL_PEOPLE_STAFF_H_
