/*
 * Imports staff rows into the Staff table. BeginRow clears the six values and SetField stores each
 * one trimmed. SetField fails the row when the first or last name is empty. CommitRow looks up an
 * existing record by name, or creates one with salesperson privileges, and then writes every
 * imported text. Optional fields are written even when empty, so an empty cell clears the stored
 * value.
 */
#include "import/csv_import_staff.h"

#include "people/staff.h"
#include "platform/field_error.h"
#include "platform/text.h"
#include "store/record.h"
#include "store/table.h"

namespace zentil {

const CsvImporterInfo& StaffImporterInfo() {
  static const CsvImporterInfo info{{{"First Name", true},
                                     {"Last Name", true},
                                     {"Phone", false},
                                     {"Phone2", false},
                                     {"Email", false},
                                     {"Additional Info", false}},
                                    "TeamImportCSVSetting",
                                    "Import Team List",
                                    "Team Member Data Fields"};
  return info;
}

StaffCsvImporter::StaffCsvImporter(std::string folder) : folder_(std::move(folder)) {}

void StaffCsvImporter::BeginRow() {
  for (std::string& value : values_) value.clear();
}

CsvRowOutcome StaffCsvImporter::SetField(int field, const std::string& text) {
  // Field indexes outside the six values are ignored and do not fail the row.
  if (field < 0 || field >= static_cast<int>(std::size(values_))) return CsvRowOutcome::Ok();
  values_[field] = Trim(text);
  if ((field == kStaffCsvFirstName || field == kStaffCsvLastName) && values_[field].empty()) {
    return CsvRowOutcome::Failed("Please provide a full name.");
  }
  return CsvRowOutcome::Ok();
}

CsvRowOutcome StaffCsvImporter::CommitRow() {
  const std::string& first = values_[kStaffCsvFirstName];
  const std::string& last = values_[kStaffCsvLastName];
  // Checked again because a file without the name columns never calls SetField for them.
  if (first.empty() || last.empty()) return CsvRowOutcome::Failed("Please provide a full name.");
  const std::string table = TablePath(folder_, kStaffTable);
  Record staff;
  std::string key = FindStaffByName(folder_, first, last);
  // When the found record cannot be opened, a new record is created instead.
  if (key.empty() || !staff.Open(table, key)) {
    staff.New(table);
    // Only new records get privileges; an updated record keeps its own.
    staff.SetInt(kStaffPrivilegesField, kSalespersonLevel);
  }
  staff.SetText(kStaffFirstNameField, first);
  staff.SetText(kStaffLastNameField, last);
  staff.SetText(kStaffPhoneField, values_[kStaffCsvPhone]);
  staff.SetText(kStaffPhone2Field, values_[kStaffCsvPhone2]);
  staff.SetText(kStaffEmailField, values_[kStaffCsvEmail]);
  staff.SetText(kStaffAdditionalInfoField, values_[kStaffCsvAdditionalInfo]);
  if (Status saved = staff.Flush(); !saved.ok())
    return CsvRowOutcome::Failed(SaveFailedText(saved));
  return CsvRowOutcome::Ok();
}

}  // namespace zentil
