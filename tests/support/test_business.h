// Builds the records a test's business starts with: staff, catalogue items,
// coupons and the gift-card switch, written as the program would write them.
#ifndef ZENTIL_TESTS_SUPPORT_TEST_BUSINESS_H_
#define ZENTIL_TESTS_SUPPORT_TEST_BUSINESS_H_

#include <string>

#include "money/money.h"

namespace zentil::testing {

// A new Staff record with a hashed password; returns its key.
std::string AddStaff(const std::string& folder, const std::string& first, const std::string& last,
                     int level, const std::string& password = "");
// A catalogue item taxed at the first rate.
void AddItem(const std::string& folder, const std::string& code, const std::string& description,
             Money value, double discount = 0);
// A coupon of `discount` per cent or currency units; `used` marks it spent.
void AddCoupon(const std::string& folder, const std::string& code, double discount, bool percent,
               const std::string& expiry = "", bool used = false);
void AllowGiftCards(const std::string& folder);
// Sets the business's password hashes to the least iteration count, so tests
// that set passwords do not spend a second on each.
void UseQuickPasswordHashes(const std::string& folder);

}  // namespace zentil::testing

#endif  // ZENTIL_TESTS_SUPPORT_TEST_BUSINESS_H_
