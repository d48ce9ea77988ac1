/*
 * Writes a test business's starting records straight into its tables through the same store calls
 * the program uses, so each helper leaves a record on disk and keeps nothing in memory.
 */
#include "support/test_business.h"

#include "people/password.h"
#include "sales/numbering.h"
#include "sample/sample_items.h"
#include "sample/sample_staff.h"
#include "store/record.h"
#include "store/table.h"

namespace zentil::testing {

std::string AddStaff(const std::string& folder, const std::string& first, const std::string& last,
                     int level, const std::string& password) {
  // The staff store takes the password apart from the record fields, and the key it returns is
  // handed back so tests can refer to this staff member.
  return StoreNewStaff(folder, {.first_name = first, .last_name = last, .privileges = level},
                       password);
}

void AddItem(const std::string& folder, const std::string& code, const std::string& description,
             Money value, double discount) {
  (void)StoreItem(folder,
                  {.code = code, .description = description, .value = value, .discount = discount});
}

void AddCoupon(const std::string& folder, const std::string& code, double discount, bool percent,
               const std::string& expiry, bool used) {
  (void)StoreCoupon(folder, {.code = code,
                             .description = "Coupon " + code,
                             .discount = discount,
                             .percent = percent,
                             .expiry = expiry,
                             .last_used = used ? "2026-01-02" : ""});
}

void AllowGiftCards(const std::string& folder) {
  Record settings;
  // OpenOrNew lets both settings helpers run on a fresh folder or one after the other, adding to
  // the same record table instead of replacing it.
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
