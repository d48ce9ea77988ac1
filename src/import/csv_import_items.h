// The CSV import of catalogue items: Items records created or updated by
// code. One import's row importer; the row loop may call it from a worker
// thread.
#ifndef ZENTIL_IMPORT_CSV_IMPORT_ITEMS_H_
#define ZENTIL_IMPORT_CSV_IMPORT_ITEMS_H_

#include <string>

#include "catalogue/item_record.h"
#include "import/csv_import.h"
#include "money/currency_format.h"
#include "money/money.h"
#include "money/tax_settings.h"

namespace zentil {

// The data fields of the item import, by index.
enum ItemCsvField { kItemCsvCode = 0, kItemCsvDescription, kItemCsvPrice, kItemCsvTax };
const CsvImporterInfo& ItemImporterInfo();

// The tax code a "Tax" text gives: "Default", "None" or the name of a tax in
// use (any letter case), else a number 1 to 3 for the taxes, or a text
// starting with 0 for none; nullopt for anything else.
std::optional<int> ItemTaxCodeForText(const TaxSettings& taxes, const std::string& text);

class ItemCsvImporter : public CsvRowImporter {
 public:
  ItemCsvImporter(std::string folder, const TaxSettings& taxes, const CurrencyFormat& format);
  const CsvImporterInfo& info() const override { return ItemImporterInfo(); }
  void BeginRow() override;
  CsvRowOutcome SetField(int field, const std::string& text) override;
  // Creates the item, or updates the one whose code differs at most in
  // letter case; fields the import does not carry are kept.
  CsvRowOutcome CommitRow() override;
  int KeyField() const override { return kItemCsvCode; }
  std::string FileOfKey(const std::string& code) const override;

 private:
  std::string folder_;
  std::string table_;
  TaxSettings taxes_;
  CurrencyFormat format_;
  ItemCodeIndex codes_;
  std::string code_;
  std::string description_;
  Money value_ = 0;
  int tax_code_ = kTaxCodeDefault;
};

}  // namespace zentil

#endif  // ZENTIL_IMPORT_CSV_IMPORT_ITEMS_H_
