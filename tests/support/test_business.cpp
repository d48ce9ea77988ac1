#include "support/test_business.h"

#include "catalogue/item_record.h"
#include "people/password.h"
#include "people/staff.h"
#include "sales/numbering.h"
#include "store/record.h"
#include "store/table.h"

namespace zentil::testing {

std::string AddStaff(const std::string& folder, const std::string& first, const std::string& last,
                     int level, const std::string& password) {
  Record r;
  r.New(TablePath(folder, kStaffTable));
  r.SetText(kStaffFirstNameField, first);
  r.SetText(kStaffLastNameField, last);
  r.SetInt(kStaffPrivilegesField, level);
  SetStaffPassword(r, password, PasswordHashIterations(folder));
  if (!r.Flush().ok()) return "";
  return r.key();
}

void AddItem(const std::string& folder, const std::string& code, const std::string& description,
             Money value, double discount) {
  Record r;
  r.OpenOrNew(ItemsTablePath(folder), code);
  r.SetText(kItemDescriptionField, description);
  r.SetInt64(kItemValueField, value);
  r.SetDouble(kItemDiscountField, discount);
  r.SetInt(kItemTaxRateField, 1);
  (void)r.Flush();
}

void AddCoupon(const std::string& folder, const std::string& code, double discount, bool percent,
               const std::string& expiry, bool used) {
  Record r;
  r.OpenOrNew(ItemsTablePath(folder), code);
  r.SetText(kItemDescriptionField, "Coupon " + code);
  r.SetInt(kItemTypeField, kItemTypeCoupon);
  r.SetDouble(kItemDiscountField, discount);
  r.SetInt(kItemDiscountTypeField, percent ? kCouponDiscountPercent : kCouponDiscountAmount);
  r.SetInt(kItemTaxRateField, -1);
  if (!expiry.empty()) r.SetText(kItemExpiryDateField, expiry);
  if (used) {
    r.SetText(kItemIsUsedField, "1");
    r.SetText(kItemLastUsedField, "2026-01-02");
  }
  (void)r.Flush();
}

void AllowGiftCards(const std::string& folder) {
  Record settings;
  settings.OpenOrNew(TablePath(folder, kMiscTable), kTransactionRecord);
  settings.SetText(kAllowGiftCardsField, "1");
  (void)settings.Flush();
}

void UseQuickPasswordHashes(const std::string& folder) {
  Record security;
  security.OpenOrNew(TablePath(folder, kMiscTable), "Security");
  security.SetInt("PasswordHashIterations", kMinPasswordHashIterations);
  (void)security.Flush();
}

}  // namespace zentil::testing
