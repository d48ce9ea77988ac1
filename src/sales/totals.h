// The arithmetic of a sale: line totals, tax slots, coupons and the six
// totals, to the minor unit, so that the screen, receipts, reports and stored
// records agree. Pure functions apart from the catalogue lookup; one thread.
#ifndef ZENTIL_SALES_TOTALS_H_
#define ZENTIL_SALES_TOTALS_H_

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "money/money.h"
#include "money/rounding.h"
#include "money/tax_settings.h"
#include "sales/transaction.h"

namespace zentil {

struct LineAmounts {
  Money line_total = 0;
  Money net_unit = 0;
};

// The line total of an item line and its net unit value. A percentage p takes
// R(U * q * (1 - p/100)); an amount A takes R((U - A) * q); then, when lines
// are rounded individually and rounding is on, the total is rounded to the
// interval.
LineAmounts LineTotalForPercent(Money unit, double percent, double quantity,
                                const RoundingSettings& rounding);
LineAmounts LineTotalForAmount(Money unit, Money amount, double quantity,
                               const RoundingSettings& rounding);
LineAmounts LineTotal(const SaleLine& line, const RoundingSettings& rounding);

// The tax slot (0..3) of an item line's tax name: "" gives DefaultRate, "None"
// slot 0, a tax name its slot; anything else, or a slot outside 0..3, is 0.
int TaxSlotForLine(const TaxSettings& taxes, std::string_view tax_name);

// The tax of one slot sum: F(S * rate / 100) exclusive, F(S / (100/rate + 1))
// inclusive (0 for a rate of 0).
Money TaxForSlot(Money slot_sum, double rate, bool inclusive);

// Takes `amount` off the slot sums in slot order, each share rounded up
// unless its fraction is below one tenth, so the whole amount is used
// whenever it does not exceed the sum of the slots.
void DistributeOverSlots(Money amount, std::array<Money, 4>& slots);

// The tax code of a coupon in the catalogue, nullopt when there is none.
using CouponTaxLookup = std::function<std::optional<int>(const std::string& code)>;
// Looks coupons up in <folder>/Items.
CouponTaxLookup CatalogueCouponLookup(const std::string& folder);

struct TotalsContext {
  TaxSettings taxes;
  RoundingSettings rounding;
  CouponTaxLookup coupons;  // may be empty: amount coupons then change nothing
};
// The settings of a data folder and its catalogue.
TotalsContext LoadTotalsContext(const std::string& folder);

// Sets every item line's line_total and returns the totals of the sale (also
// stored in sale.totals).
TransactionTotals RecomputeTotals(Transaction& sale, const TotalsContext& context);

}  // namespace zentil

#endif  // ZENTIL_SALES_TOTALS_H_
