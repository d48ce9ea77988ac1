/*
 * Imports catalogue items from CSV rows, one row at a time. BeginRow resets the row's values,
 * SetField checks and stores each field by its index, and CommitRow writes an Items record keyed
 * by the item code. codes_ maps a code to a stored key that differs only in letter case, and it
 * learns each code the import adds. The tax code is written only when tax_system is at least 1.
 */
#include "import/csv_import_items.h"

#include <algorithm>

#include "catalogue/item_record.h"
#include "catalogue/typed_values.h"
#include "money/number_format.h"
#include "platform/field_error.h"
#include "platform/text.h"
#include "platform/utf16.h"
#include "store/record.h"
#include "store/record_file.h"

namespace zentil {
namespace {

// Both SetField and CommitRow return this, so a row whose code column is absent also fails at
// commit.
constexpr char kNoCode[] = "Please provide an item code.";
constexpr char kRefusedCode[] =
    "The item code cannot be stored as it contains a slash, a "
    "backslash or a control character.";

}  // namespace

const CsvImporterInfo& ItemImporterInfo() {
  static const CsvImporterInfo info{
      {{"Item Code", true}, {"Description", false}, {"Price", false}, {"Tax", false}},
      "ItemImportCSVSetting",
      "Import Items",
      "Item Data Fields"};
  return info;
}

std::optional<int> ItemTaxCodeForText(const TaxSettings& taxes, const std::string& text) {
  std::string_view name = Trim(std::string_view(text));
  if (EqualsIgnoringCase(name, kDefaultTaxName)) return kTaxCodeDefault;
  if (EqualsIgnoringCase(name, kNoneTaxName)) return kTaxCodeNone;
  // Only the taxes in use have names that count.
  for (int slot = 0; slot < std::min(taxes.tax_system, 3); ++slot) {
    if (EqualsIgnoringCase(name, taxes.names[slot])) return kTaxCode1 + slot;
  }
  if (name.empty() || name[0] < '0' || name[0] > '9') return std::nullopt;
  if (name[0] == '0') return kTaxCodeNone;
  int number = 0;
  // Reading stops at the first non-digit or once number reaches 10, so a long run of digits cannot
  // overflow. For example, "2x" reads as 2 and gives kTaxCode1 + 1, while "12" ends at 12 and
  // gives nullopt.
  for (size_t i = 0; i < name.size() && name[i] >= '0' && name[i] <= '9' && number < 10; ++i) {
    number = number * 10 + (name[i] - '0');
  }
  if (number >= 1 && number <= 3) return kTaxCode1 + number - 1;
  return std::nullopt;
}

ItemCsvImporter::ItemCsvImporter(std::string folder, const TaxSettings& taxes,
                                 const CurrencyFormat& format)
    : folder_(std::move(folder)),
      table_(ItemsTablePath(folder_)),
      taxes_(taxes),
      format_(format),
      codes_(folder_) {}

// A column missing from the row keeps these values: empty texts, a price of 0 and the default tax.
void ItemCsvImporter::BeginRow() {
  code_.clear();
  description_.clear();
  value_ = 0;
  tax_code_ = kTaxCodeDefault;
}

CsvRowOutcome ItemCsvImporter::SetField(int field, const std::string& text) {
  switch (field) {
    case kItemCsvCode:
      code_ = Trim(text);
      if (code_.empty()) return CsvRowOutcome::Failed(kNoCode);
      // Length is counted in UTF-16 units, so a character outside the BMP counts as two.
      if (Utf16Length(code_) > kMaxItemCodeLength) {
        return CsvRowOutcome::Failed(
            "Please ensure that the item code is not longer than 25 characters.");
      }
      break;
    case kItemCsvDescription:
      description_ = Trim(text);
      break;
    case kItemCsvPrice:
      // A price that is no amount, or a negative one, is 0: it never fails a row.
      value_ = ParseTypedMoney(format_, text) ? std::max<Money>(ParseMoney(format_, text), 0) : 0;
      break;
    case kItemCsvTax: {
      std::optional<int> code = ItemTaxCodeForText(taxes_, text);
      if (!code) {
        return CsvRowOutcome::Failed("Unknown tax rate: " + text +
                                     ".  Please set up taxes before importing items.");
      }
      tax_code_ = *code;
      break;
    }
    default:
      break;
  }
  return CsvRowOutcome::Ok();
}

// Gives an empty path when RecordFilePath fails. The code is trimmed, as in SetField.
std::string ItemCsvImporter::FileOfKey(const std::string& code) const {
  std::string path;
  return RecordFilePath(table_, Trim(code), &path) ? path : "";
}

CsvRowOutcome ItemCsvImporter::CommitRow() {
  if (code_.empty()) return CsvRowOutcome::Failed(kNoCode);
  // Slashes and control characters are only refused here, after every field has been set.
  if (!IsValidKey(code_)) return CsvRowOutcome::Failed(kRefusedCode);
  // The catalogue treats codes differing in letter case as one item.
  const std::string key = codes_.Find(code_);
  // Not read first: the save merges the row's fields into the stored item
  // under its lock, keeping the item's other fields.
  Record record;
  // An existing key keeps its stored letter case. For example, "abc" updates the item stored as
  // "ABC".
  record.NewWithKey(table_, key.empty() ? code_ : key);
  record.SetText(kItemDescriptionField, description_);
  record.SetInt64(kItemValueField, value_);
  if (taxes_.tax_system >= 1) record.SetInt(kItemTaxRateField, tax_code_);
  if (Status saved = record.Flush(); !saved.ok())
    return CsvRowOutcome::Failed(SaveFailedText(saved));
  // Only new codes are registered, so a later row in the same file with "ABC" updates this item
  // rather than adding another.
  if (key.empty()) codes_.Added(code_);
  return CsvRowOutcome::Ok();
}

}  // namespace zentil
