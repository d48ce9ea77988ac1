#include "catalogue/item_record.h"

#include <filesystem>
#include <system_error>

#include "money/currency_format.h"
#include "store/table.h"

namespace zentil {

ItemRecord ItemRecord::Read(const Record& record) {
  ItemRecord item;
  item.code = record.key();
  item.description = record.GetText(kItemDescriptionField);
  item.value = record.GetInt64(kItemValueField);
  item.discount = record.GetDouble(kItemDiscountField);
  item.item_type = record.GetInt(kItemTypeField, kItemTypeItem);
  item.tax_code = ReadItemTaxCode(record);
  item.discount_type = record.GetInt(kItemDiscountTypeField, kCouponDiscountAmount);
  item.expiry_date = record.GetShortText(kItemExpiryDateField);
  item.is_used = record.GetFlag(kItemIsUsedField, false);
  item.last_used = record.GetShortText(kItemLastUsedField);
  item.sync = record.GetFlag(kItemSyncField, false);
  return item;
}

ItemTaxCode ReadItemTaxCode(const Record& record) {
  bool coupon = record.GetInt(kItemTypeField, kItemTypeItem) >= kItemTypeCoupon;
  return record.GetInt(kItemTaxRateField, coupon ? kTaxCodeNone : kTaxCodeDefault);
}

bool IsPercentageDiscountType(int discount_type) { return (discount_type & ~1) == 2; }

Money CouponAmount(double discount, int currency_digits) {
  double factor = static_cast<double>(MinorUnitFactor(currency_digits));
  return TruncateToMoney(discount * factor + 0.5);
}

std::string TaxColumnText(const ItemRecord& item, const TaxSettings& taxes) {
  if (taxes.tax_system == 0) return kNoneTaxName;
  if (item.IsCoupon()) {
    if (item.IsPercentageCoupon()) return "N/A";
    if (item.tax_code == kTaxCodeAll) return kAllTaxName;
  }
  switch (item.tax_code) {
    case kTaxCodeDefault:
      return kDefaultTaxName;
    case kTaxCodeNone:
      return kNoneTaxName;
    case kTaxCode1:
    case kTaxCode2:
    case kTaxCode3: {
      int slot = item.tax_code - 1;
      if (slot > taxes.tax_system) return "";
      return taxes.names[slot - 1];
    }
    default:
      return "";
  }
}

std::string ItemsTablePath(const std::string& folder) { return TablePath(folder, kItemsTable); }

bool LoadItem(const std::string& folder, const std::string& code, ItemRecord* item) {
  if (!IsValidKey(code)) return false;
  Record record;
  if (!record.Open(ItemsTablePath(folder), code)) return false;
  *item = ItemRecord::Read(record);
  return true;
}

bool ItemExists(const std::string& folder, std::string_view code) {
  if (!IsValidKey(code)) return false;
  return Record::Exists(ItemsTablePath(folder), std::string(code));
}

std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && AsciiLower(a) == AsciiLower(b);
}

std::string FindItemCodeIgnoringCase(const std::string& folder, std::string_view code) {
  if (ItemExists(folder, code)) return std::string(code);
  // Only the file names are needed, so the records are not loaded.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(ItemsTablePath(folder), error)) {
    std::string name = entry.path().filename().string();
    if (name.size() <= 4 || name.compare(name.size() - 4, 4, ".dat") != 0) continue;
    name.resize(name.size() - 4);
    if (EqualsIgnoringCase(name, code)) return name;
  }
  return "";
}

bool MarkItemUsed(const std::string& folder, const std::string& code, const std::string& date) {
  if (!IsValidKey(code)) return false;
  Record record;
  if (!record.Open(ItemsTablePath(folder), code)) return false;
  record.SetText(kItemLastUsedField, date);
  return record.Flush();
}

}  // namespace zentil
