// The CSV import of salespeople: Staff records matched by name. One import's
// row importer; the row loop may call it from a worker thread.
#ifndef ZENTIL_IMPORT_CSV_IMPORT_STAFF_H_
#define ZENTIL_IMPORT_CSV_IMPORT_STAFF_H_

#include <string>

#include "import/csv_import.h"

namespace zentil {

enum StaffCsvField {
  kStaffCsvFirstName = 0,
  kStaffCsvLastName,
  kStaffCsvPhone,
  kStaffCsvPhone2,
  kStaffCsvEmail,
  kStaffCsvAdditionalInfo
};
const CsvImporterInfo& StaffImporterInfo();

class StaffCsvImporter : public CsvRowImporter {
 public:
  explicit StaffCsvImporter(std::string folder);
  const CsvImporterInfo& info() const override { return StaffImporterInfo(); }
  void BeginRow() override;
  CsvRowOutcome SetField(int field, const std::string& text) override;
  // Updates the salesperson with the same name (letter case ignored) or adds
  // one with salesperson rights. Passwords are left alone.
  CsvRowOutcome CommitRow() override;

 private:
  std::string folder_;
  std::string values_[6];
};

}  // namespace zentil

#endif  // ZENTIL_IMPORT_CSV_IMPORT_STAFF_H_
