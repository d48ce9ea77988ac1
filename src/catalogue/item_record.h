// The catalogue record (`Items` table): priced items and discount coupons, one
// record per code, told apart by ItemType. Field names, the tax code stored in
// TaxRate, coupon amounts and the texts the items list shows. Pure functions
// apart from the loaders; one thread at a time.
#ifndef ZENTIL_CATALOGUE_ITEM_RECORD_H_
#define ZENTIL_CATALOGUE_ITEM_RECORD_H_

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "money/money.h"
#include "money/tax_settings.h"
#include "store/record.h"

namespace zentil {

inline constexpr char kItemDescriptionField[] = "Description";
inline constexpr char kItemValueField[] = "Value";
inline constexpr char kItemDiscountField[] = "Discount";
inline constexpr char kItemTaxRateField[] = "TaxRate";
inline constexpr char kItemTypeField[] = "ItemType";
inline constexpr char kItemDiscountTypeField[] = "DiscountType";
inline constexpr char kItemExpiryDateField[] = "ExpiryDate";
inline constexpr char kItemIsUsedField[] = "IsUsed";
inline constexpr char kItemLastUsedField[] = "LastUsed";
inline constexpr char kItemSyncField[] = "Sync";

// ItemType: every reader tests only whether it equals 2.
inline constexpr int kItemTypeItem = 0;
inline constexpr int kItemTypeCoupon = 2;
// DiscountType of coupons as the coupon dialog writes them; readers clear the
// lowest bit and compare with 2 (2 and 3 are percentages, 0 and 1 amounts).
inline constexpr int kCouponDiscountAmount = 0;
inline constexpr int kCouponDiscountPercent = 3;

// Codes of 1 to 25 characters.
inline constexpr size_t kMaxItemCodeLength = 25;

// The integer in TaxRate: the codes of money/tax_settings.h, plus "All" for
// coupons on the entire purchase.
using ItemTaxCode = int;
inline constexpr ItemTaxCode kTaxCodeAll = -1;
inline constexpr char kAllTaxName[] = "All";

// A catalogue record as read, with the defaults of absent fields.
struct ItemRecord {
  std::string code;
  std::string description;
  Money value = 0;
  double discount = 0.0;
  ItemTaxCode tax_code = 0;
  int item_type = kItemTypeItem;
  int discount_type = kCouponDiscountAmount;
  std::string expiry_date;  // "YYYY-MM-DD" or empty
  bool is_used = false;
  std::string last_used;  // "YYYY-MM-DD" or empty
  bool sync = false;

  bool IsCoupon() const { return item_type == kItemTypeCoupon; }
  bool IsPercentageCoupon() const { return IsCoupon() && (discount_type & ~1) == 2; }
  bool IsAmountCoupon() const { return IsCoupon() && !IsPercentageCoupon(); }

  // The fields of `record` (its key becomes the code).
  static ItemRecord Read(const Record& record);
};

// TaxRate with its default: 0 for items, 1 for coupons (ItemType 2 or more).
ItemTaxCode ReadItemTaxCode(const Record& record);

// The amount of an amount coupon in minor units: the integer part of
// discount * 10^digits + 0.5.
Money CouponAmount(double discount, int currency_digits);

// The "Tax" column of the items list: "None" without taxes; else "Default",
// "None" or the tax's name (empty for a tax not in use); for coupons "N/A" for
// a percentage coupon and "All" for code -1.
std::string TaxColumnText(const ItemRecord& item, const TaxSettings& taxes);

// <folder>/Items, created when missing.
std::string ItemsTablePath(const std::string& folder);
// Loads the item `code`; false (and `*item` untouched) when there is none.
bool LoadItem(const std::string& folder, const std::string& code, ItemRecord* item);
bool ItemExists(const std::string& folder, std::string_view code);
// The stored code equal to `code` without regard to letter case (A to Z), or
// "" when none; an exact match wins.
std::string FindItemCodeIgnoringCase(const std::string& folder, std::string_view code);

// FindItemCodeIgnoringCase for writers of many items in a row (an import):
// the table's names are read once, and the codes the writer adds are told to
// the index, so each look-up costs a file test or two, not a folder read.
// Items another till adds meanwhile are found by their exact code only.
class ItemCodeIndex {
 public:
  explicit ItemCodeIndex(const std::string& folder);
  // The stored code equal to `code` ignoring letter case (A to Z), "" when none;
  // an exact match wins.
  std::string Find(std::string_view code) const;
  // The caller stored an item under `code`.
  void Added(const std::string& code);

 private:
  std::string directory_;
  std::unordered_map<std::string, std::string> names_;  // lower case -> stored
};
// Sets LastUsed of an existing item to `date`; false when there is no such
// item. An unchanged date writes nothing.
bool MarkItemUsed(const std::string& folder, const std::string& code, const std::string& date);
// Sets LastUsed of every existing item of `codes` to `date`. When only bytes
// within one disk sector change (a date already stored), they are written
// over in place under the item's lock, unsynced (see OverwriteWithinSector).
// Other records are written anew in one batch: first written and made to last
// with one sync, then put in place (see SyncBatch::ReplaceAfterSync); inside
// an open SyncBatch that
// batch's sync does it. Usage dates are no money: a power cut may keep an
// item's older date, never a torn record. Items are locked in code order.
void MarkItemsUsed(const std::string& folder, std::vector<std::string> codes,
                   const std::string& date);

}  // namespace zentil

#endif  // ZENTIL_CATALOGUE_ITEM_RECORD_H_
