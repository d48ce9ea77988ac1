/*
 * Works out a sale's money: each line's total after its discount, the tax slot each line falls in,
 * what coupons take off, the tax per slot and the sale's totals. RecomputeTotals drives the rest:
 * it writes each line's total back into the sale, sums lines into four slots (0 untaxed, 1 to 3
 * the named taxes), applies coupons to those slots, and taxes what is left. Coupon tax codes come
 * from a TotalsContext lookup, which LoadTotalsContext fills from the folder's catalogue together
 * with the tax and rounding settings.
 */
#include "sales/totals.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "catalogue/item_record.h"
#include "store/record.h"

namespace zentil {

// Any type that begins with "COUPON" counts, not only the exact word.
bool SaleLine::IsCoupon() const { return type.compare(0, 6, "COUPON") == 0; }

namespace {

Money RoundLineIndividually(Money total, const RoundingSettings& rounding) {
  if (rounding.individually && rounding.type != kRoundingNone) {
    return ApplyRounding(rounding, total);
  }
  return total;
}

}  // namespace

LineAmounts LineTotalForPercent(Money unit, double percent, double quantity,
                                const RoundingSettings& rounding) {
  double factor = 1.0 - percent * 0.01;
  LineAmounts amounts;
  amounts.net_unit = TruncateToMoney(
      static_cast<double>(RoundHalfAwayFromZero(static_cast<double>(unit) * factor)));
  // U * q first, then the factor: the order fixes the last minor unit.
  double gross = static_cast<double>(unit) * quantity;
  // Order example: unit 333, 10 percent, quantity 3 gives 999 × 0.9 = 899.1, so 899; rounding the
  // unit first (299.7 to 300) would give 900. net_unit is rounded separately and does not feed
  // line_total.
  amounts.line_total = RoundLineIndividually(RoundHalfAwayFromZero(gross * factor), rounding);
  return amounts;
}

LineAmounts LineTotalForAmount(Money unit, Money amount, double quantity,
                               const RoundingSettings& rounding) {
  LineAmounts amounts;
  amounts.net_unit = unit - amount;
  amounts.line_total = RoundLineIndividually(
      RoundHalfAwayFromZero(static_cast<double>(unit - amount) * quantity), rounding);
  return amounts;
}

LineAmounts LineTotal(const SaleLine& line, const RoundingSettings& rounding) {
  if (line.discount_is_amount) {
    return LineTotalForAmount(line.unit_value, line.discount_amount, line.quantity, rounding);
  }
  return LineTotalForPercent(line.unit_value, line.discount_percent, line.quantity, rounding);
}

// An empty name takes the default slot, kNoneTaxName and unknown names take slot 0, a matching
// name takes its index plus one.
int TaxSlotForLine(const TaxSettings& taxes, std::string_view tax_name) {
  int slot = 0;
  if (tax_name.empty()) {
    slot = taxes.default_rate;
  } else if (tax_name == kNoneTaxName) {
    slot = 0;
  } else {
    for (int k = 0; k < 3; ++k) {
      if (taxes.names[k] == tax_name) {
        slot = k + 1;
        break;
      }
    }
  }
  // A default_rate outside 0..3 also ends in the untaxed slot.
  return slot >= 0 && slot <= 3 ? slot : 0;
}

Money TaxForSlot(Money slot_sum, double rate, bool inclusive) {
  double sum = static_cast<double>(slot_sum);
  if (!inclusive) return FloorHalfUp(sum * rate * 0.01);
  if (rate <= 0) return 0;
  // Inclusive prices already hold the tax: 1100 at rate 10 gives 1100 / 11 = 100. A rate of zero
  // or less returns 0 before the division.
  return FloorHalfUp(sum / (100.0 / rate + 1.0));
}

// Takes `amount` off the slots in proportion to their sums. Example: amount 3 over {0,5,5,0} takes
// 2 from slot 1, then f becomes 1/5 and slot 2 gives 1, leaving {0,3,4,0}.
void DistributeOverSlots(Money amount, std::array<Money, 4>& slots) {
  if (amount == 0) return;
  Money total = slots[0] + slots[1] + slots[2] + slots[3];
  if (total == 0) return;
  // Capped at 1: an amount above all slots only empties them, and the rest is not taken.
  double f = std::min(static_cast<double>(amount) / static_cast<double>(total), 1.0);
  Money remaining = amount;
  Money remaining_total = total;
  for (Money& slot : slots) {
    // Adding 0.9 rounds a fractional share up; the cap and the refreshed f let later slots absorb
    // the rounding.
    Money share = std::min(TruncateToMoney(f * static_cast<double>(slot) + 0.9), remaining);
    remaining_total -= slot;
    slot -= share;
    remaining -= share;
    if (remaining_total == 0) break;
    f = std::min(static_cast<double>(remaining) / static_cast<double>(remaining_total), 1.0);
  }
}

CouponTaxLookup CatalogueCouponLookup(const std::string& folder) {
  // The folder is captured by value; an invalid key or a missing item gives nullopt, and the
  // coupon is then ignored.
  return [folder](const std::string& code) -> std::optional<int> {
    if (!IsValidKey(code)) return std::nullopt;
    Record record;
    if (!record.Open(ItemsTablePath(folder), code)) return std::nullopt;
    return ReadItemTaxCode(record);
  };
}

TotalsContext LoadTotalsContext(const std::string& folder) {
  TotalsContext context;
  context.taxes = LoadTaxSettings(folder);
  context.rounding = LoadRoundingSettings(folder);
  context.coupons = CatalogueCouponLookup(folder);
  return context;
}

TransactionTotals RecomputeTotals(Transaction& sale, const TotalsContext& context) {
  const TaxSettings& taxes = context.taxes;
  std::array<Money, 4> slots = {0, 0, 0, 0};
  std::array<Money, 4> slot_coupons = {0, 0, 0, 0};
  Money general = 0;
  // A percentage coupon takes its percentage off what is left once per
  // started unit of its quantity.
  struct PercentCoupon {
    double percent;
    double units;
  };
  std::vector<PercentCoupon> percent_coupons;

  for (SaleLine& line : sale.lines) {
    if (!line.IsCoupon()) {
      // The line total is stored on the line itself, so the rows show what the totals used.
      line.line_total = LineTotal(line, context.rounding).line_total;
      slots[TaxSlotForLine(taxes, line.tax_name)] += line.line_total;
      continue;
    }
    if (!line.discount_is_amount) {
      // A coupon never raises the price: a percentage below 0 (only a record
      // changed by hand holds one) takes nothing.
      if (line.quantity > 0 && line.discount_percent > 0) {
        // Started units count: quantity 1.5 takes the percentage twice.
        percent_coupons.push_back({line.discount_percent, std::ceil(line.quantity)});
      }
      continue;
    }
    if (line.code.empty() || !context.coupons) continue;
    std::optional<int> code = context.coupons(line.code);
    if (!code) continue;
    Money amount = TruncateToMoney(static_cast<double>(line.discount_amount) * line.quantity);
    switch (*code) {
      case kTaxCodeAll:
        general += amount;
        break;
      case kTaxCodeNone:
        slot_coupons[0] += amount;
        break;
      case kTaxCodeDefault: {
        // With default rate 0 such a coupon joins the after-tax coupons of slot 0.
        int slot = taxes.default_rate >= 0 && taxes.default_rate <= 3 ? taxes.default_rate : 0;
        slot_coupons[slot] += amount;
        break;
      }
      case kTaxCode1:
      case kTaxCode2:
      case kTaxCode3:
        slot_coupons[*code - 1] += amount;
        break;
      default:
        break;
    }
  }

  Money before_coupons = slots[0] + slots[1] + slots[2] + slots[3];
  for (int k = 1; k <= 3; ++k) {
    // A slot coupon never takes more than its slot holds; the excess is dropped.
    Money taken = std::min(slot_coupons[k], slots[k]);
    slots[k] -= taken;
  }
  DistributeOverSlots(general, slots);
  // Unit by unit while the units are few; the units beyond that take what
  // is left compounded in one step, so a quantity costs no time per unit.
  constexpr double kUnitsOneByOne = 1000;
  for (const PercentCoupon& coupon : percent_coupons) {
    for (double unit = 0; unit < coupon.units; ++unit) {
      Money sum = slots[0] + slots[1] + slots[2] + slots[3];
      // Example: 10 percent with two units on 1000 takes 100, then 90 of the 900 left, saving 190.
      Money amount = TruncateToMoney(static_cast<double>(sum) * coupon.percent * 0.01 + 0.5);
      // A unit that takes nothing leaves the same sum for the next one.
      if (amount == 0) break;
      if (unit == kUnitsOneByOne) {
        // The remaining units take (1 − p) raised to their count in one step.
        double left = std::pow(std::max(0.0, 1.0 - coupon.percent * 0.01), coupon.units - unit);
        amount = sum - RoundHalfAwayFromZero(static_cast<double>(sum) * left);
        DistributeOverSlots(amount, slots);
        break;
      }
      DistributeOverSlots(amount, slots);
    }
  }
  Money after_coupons = slots[0] + slots[1] + slots[2] + slots[3];

  TransactionTotals totals;
  totals.coupon_savings = before_coupons - after_coupons;
  totals.shipping = sale.shipping;
  Money tax_sum = 0;
  for (int k = 1; k <= 3; ++k) {
    totals.tax[k - 1] = TaxForSlot(slots[k], taxes.rates[k - 1], taxes.inclusive);
    tax_sum += totals.tax[k - 1];
  }
  // With inclusive prices the subtotal leaves out the tax held in them; shipping is never taxed.
  totals.sub_total = taxes.inclusive ? before_coupons - tax_sum : before_coupons;
  totals.total = after_coupons + sale.shipping + (taxes.inclusive ? 0 : tax_sum);
  if (slot_coupons[0] != 0) {
    // Manufacturer's coupons come off after tax: the customer pays tax on the
    // full price.
    Money taken = std::min(slot_coupons[0], totals.total);
    totals.total -= taken;
    totals.coupon_savings += taken;
  }
  sale.totals = totals;
  return totals;
}

}  // namespace zentil
