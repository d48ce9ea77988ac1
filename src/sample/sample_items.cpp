/*
 * Builds the Items field lists of sample items and coupons, then writes them to the Items record
 * of their code. ItemFields and CouponFields only fill an unbound record in memory and copy its
 * live fields out. StoreItem and StoreCoupon hand that list to StoreOnItem, which opens or makes
 * the record and flushes it.
 */
#include "sample/sample_items.h"

#include "catalogue/item_record.h"
#include "sample/field_list.h"
#include "store/record.h"

namespace zentil {
namespace {

// Only the listed fields are set, so other fields of an existing record stay. The result is
// whether the flush succeeded.
bool StoreOnItem(const std::string& folder, const std::string& code,
                 const std::vector<RecordField>& fields) {
  Record record;
  record.OpenOrNew(ItemsTablePath(folder), code);
  SetFields(record, fields);
  return record.Flush().ok();
}

}  // namespace

std::vector<RecordField> ItemFields(const SampleItem& item) {
  Record record;  // unbound: only a field list
  record.SetText(kItemDescriptionField, item.description);
  record.SetInt64(kItemValueField, item.value);
  if (item.discount) record.SetDouble(kItemDiscountField, *item.discount);
  record.SetInt(kItemTaxRateField, item.tax_rate);
  if (!item.last_used.empty()) record.SetText(kItemLastUsedField, item.last_used);
  return FieldListOf(record);
}

std::vector<RecordField> CouponFields(const SampleCoupon& coupon) {
  Record record;  // unbound: only a field list
  record.SetText(kItemDescriptionField, coupon.description);
  record.SetInt(kItemTypeField, kItemTypeCoupon);
  record.SetDouble(kItemDiscountField, coupon.discount);
  record.SetInt(kItemDiscountTypeField,
                coupon.percent ? kCouponDiscountPercent : kCouponDiscountAmount);
  record.SetInt(kItemTaxRateField, -1);
  if (!coupon.expiry.empty()) record.SetText(kItemExpiryDateField, coupon.expiry);
  // A last-use day also writes IsUsed as "1". An empty one leaves out both fields, so the coupon
  // reads as unused.
  if (!coupon.last_used.empty()) {
    record.SetText(kItemIsUsedField, "1");
    record.SetText(kItemLastUsedField, coupon.last_used);
  }
  return FieldListOf(record);
}

bool StoreItem(const std::string& folder, const SampleItem& item) {
  return StoreOnItem(folder, item.code, ItemFields(item));
}

bool StoreCoupon(const std::string& folder, const SampleCoupon& coupon) {
  return StoreOnItem(folder, coupon.code, CouponFields(coupon));
}

}  // namespace zentil
