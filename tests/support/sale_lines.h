// Sale lines for tests: an item line and a coupon line, each described as
// "<code> desc".
#ifndef ZENTIL_TESTS_SUPPORT_SALE_LINES_H_
#define ZENTIL_TESTS_SUPPORT_SALE_LINES_H_

#include <string>

#include "money/money.h"
#include "money/tax_settings.h"
#include "sales/transaction.h"

namespace zentil::testing {

// `quantity` of `code` at `unit`, taxed by `tax` ("" for the default tax),
// less `percent` per cent.
SaleLine Item(const std::string& code, Money unit, double quantity,
              const std::string& tax = kNoneTaxName, double percent = 0);
// A coupon of `amount` off, or of `percent` per cent when `amount` is 0.
SaleLine Coupon(const std::string& code, Money amount, double percent = 0);

}  // namespace zentil::testing

#endif  // ZENTIL_TESTS_SUPPORT_SALE_LINES_H_
