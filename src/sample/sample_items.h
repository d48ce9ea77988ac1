// Catalogue records of a sample shop (tests, benchmarks, screenshots): a
// priced item and a discount coupon, as field lists and stored in Items.
// One thread at a time.
#ifndef ZENTIL_SAMPLE_SAMPLE_ITEMS_H_
#define ZENTIL_SAMPLE_SAMPLE_ITEMS_H_

#include <optional>
#include <string>
#include <vector>

#include "money/money.h"
#include "store/field_codec.h"

namespace zentil {

struct SampleItem {
  std::string code;
  std::string description;
  Money value = 0;
  // Per cent. Unset writes no Discount field, which reads as none (the
  // benchmark catalogue is written so).
  std::optional<double> discount;
  int tax_rate = 1;       // the tax code stored in TaxRate
  std::string last_used;  // yyyy-mm-dd; "" for an item never sold
};

struct SampleCoupon {
  std::string code;
  std::string description;
  double discount = 0;  // per cent, or whole currency units
  bool percent = false;
  std::string expiry;     // yyyy-mm-dd; "" for a coupon that does not expire
  std::string last_used;  // the day it was spent; "" while it is unused
};

// Description, Value, Discount when set, TaxRate, LastUsed when set.
std::vector<RecordField> ItemFields(const SampleItem& item);
// A coupon item: Description, ItemType, Discount, DiscountType, no tax
// (TaxRate -1), ExpiryDate when set, IsUsed and LastUsed when spent.
std::vector<RecordField> CouponFields(const SampleCoupon& coupon);

// Set on the Items record of the code (made when missing); its other fields
// stay. False when the write failed.
bool StoreItem(const std::string& folder, const SampleItem& item);
bool StoreCoupon(const std::string& folder, const SampleCoupon& coupon);

}  // namespace zentil

#endif  // ZENTIL_SAMPLE_SAMPLE_ITEMS_H_
