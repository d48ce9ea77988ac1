/*
 * Fills the sales SaleLine for tests: Item sets price, quantity, tax name and percent, while
 * Coupon marks the line as a coupon.
 */
#include "support/sale_lines.h"

namespace zentil::testing {

SaleLine Item(const std::string& code, Money unit, double quantity, const std::string& tax,
              double percent) {
  SaleLine line;
  line.code = code;
  line.description = code + " desc";
  line.unit_value = unit;
  line.quantity = quantity;
  line.tax_name = tax;
  line.discount_percent = percent;
  return line;
}

SaleLine Coupon(const std::string& code, Money amount, double percent) {
  SaleLine line;
  line.code = code;
  line.description = code + " desc";
  line.type = "COUPON";
  // Coupon(c, 0, 10) is a 10 per cent coupon; any non-zero amount makes a fixed one.
  line.discount_is_amount = amount != 0;
  line.discount_amount = amount;
  line.discount_percent = percent;
  return line;
}

}  // namespace zentil::testing
