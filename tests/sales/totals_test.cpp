/*
 * Checks the sale arithmetic against hand-worked cents. It covers line totals with percent or
 * amount discounts, optional individual rounding, tax per slot in exclusive and inclusive modes,
 * spreading an amount over slots, and recomputing a whole transaction with coupons, shipping and
 * tax names. The helpers build item and coupon lines and a three-tax context whose coupon lookup
 * reads a captured map. Each table-driven test runs its cases through one library call, compares
 * every field and tags each failure with the case text.
 */
#include "sales/totals.h"

#include <gtest/gtest.h>

#include <map>

namespace zentil {
namespace {

// Default-constructed rounding settings, under which the worked line examples expect results
// rounded only to the cent.
RoundingSettings NoRounding() { return RoundingSettings(); }

SaleLine Item(Money unit, double qty, std::string tax_name, double percent = 0) {
  SaleLine line;
  line.code = "I";
  line.description = "Item";
  line.unit_value = unit;
  line.quantity = qty;
  line.tax_name = std::move(tax_name);
  line.discount_percent = percent;
  return line;
}

// A coupon line is marked by type COUPON and holds a fixed amount; its code is what the context's
// coupon lookup is asked about.
SaleLine AmountCoupon(std::string code, Money amount, double qty = 1) {
  SaleLine line;
  line.code = std::move(code);
  line.description = "Coupon";
  line.type = "COUPON";
  line.quantity = qty;
  line.discount_is_amount = true;
  line.discount_amount = amount;
  return line;
}

SaleLine PercentCoupon(double percent, double qty = 1) {
  SaleLine line;
  line.code = "PCT";
  line.type = "COUPON";
  line.quantity = qty;
  line.discount_percent = percent;
  return line;
}

// Three named taxes, the third at rate zero; tax_system 2 and default_rate 1 are passed through as
// set. The map is captured by value, so the lookup stays valid after this function returns. A code
// missing from the map yields nullopt, and the not-in-the-catalogue case expects that to change
// nothing.
TotalsContext Context(double rate1, double rate2, bool inclusive,
                      std::map<std::string, int> coupons = {}) {
  TotalsContext context;
  context.taxes.tax_system = 2;
  context.taxes.names = {"Tax A", "Tax B", "Tax C"};
  context.taxes.rates = {rate1, rate2, 0};
  context.taxes.default_rate = 1;
  context.taxes.inclusive = inclusive;
  context.coupons = [coupons](const std::string& code) -> std::optional<int> {
    auto it = coupons.find(code);
    if (it == coupons.end()) return std::nullopt;
    return it->second;
  };
  return context;
}

TEST(LineTotalTest, WorkedExamples) {
  struct Case {
    const char* what;
    Money unit;
    double qty;
    bool amount;
    double percent;
    Money discount;
    Money total;
    Money net;
  };
  // Traced: 1999 less 10% is 1799.1, kept as 1799, and three of them make 5397. 1999 less 200 is
  // 1799, and times 1.5 that is 2698.5, which rounds to 2699. 3997 times -0.5 is -1998.5, which
  // rounds away from zero to -1999.
  const Case cases[] = {
      {"10% off three", 1999, 3, false, 10, 0, 5397, 1799},
      {"amount off, half quantity rounds half away", 1999, 1.5, true, 0, 200, 2699, 1799},
      {"negative half rounds away from zero", 3997, -0.5, false, 0, 0, -1999, 3997},
      {"whole discount", 500, 2, false, 100, 0, 0, 0},
  };
  for (const Case& c : cases) {
    LineAmounts got = c.amount ? LineTotalForAmount(c.unit, c.discount, c.qty, NoRounding())
                               : LineTotalForPercent(c.unit, c.percent, c.qty, NoRounding());
    EXPECT_EQ(got.line_total, c.total) << c.what;
    EXPECT_EQ(got.net_unit, c.net) << c.what;
  }
}

TEST(LineTotalTest, RoundsIndividuallyOnlyWhenRoundingIsOn) {
  RoundingSettings rounding;
  rounding.type = kRoundingCashOnly;
  rounding.interval_index = 0;  // 5
  rounding.individually = true;
  // With cash rounding on and individually set, 1003 moves to the step 1005. Switching the type to
  // none leaves 1003, even though individually stays true.
  EXPECT_EQ(LineTotalForPercent(1003, 0, 1, rounding).line_total, 1005);
  rounding.type = kRoundingNone;
  EXPECT_EQ(LineTotalForPercent(1003, 0, 1, rounding).line_total, 1003);
}

TEST(TaxForSlotTest, ExclusiveAndInclusive) {
  // 8.25% of 1234 is 101.805, which rounds to 102. Inclusive 20% takes 1200 minus 1200/1.2 = 200
  // out of a price that already holds the tax.
  EXPECT_EQ(TaxForSlot(1234, 8.25, false), 102);
  EXPECT_EQ(TaxForSlot(1200, 20, true), 200);
  EXPECT_EQ(TaxForSlot(1200, 0, true), 0);
}

TEST(DistributeTest, SharesRoundUpAndUseTheWholeAmount) {
  std::array<Money, 4> slots = {0, 1000, 3000, 0};
  // The 500 is split by slot size: 125 comes from the 1000 slot and 375 from the 3000 slot, and
  // empty slots stay zero. When the amount exceeds the only filled slot, that slot ends at zero
  // and does not go below it.
  DistributeOverSlots(500, slots);
  EXPECT_EQ(slots, (std::array<Money, 4>{0, 875, 2625, 0}));
  std::array<Money, 4> small = {0, 100, 0, 0};
  DistributeOverSlots(500, small);
  EXPECT_EQ(small, (std::array<Money, 4>{0, 0, 0, 0}));
}

TEST(RecomputeTotalsTest, WorkedExamples) {
  struct Case {
    const char* what;
    TotalsContext context;
    std::vector<SaleLine> lines;
    Money shipping;
    TransactionTotals want;  // sub_total, savings, tax, shipping, total
  };
  // The coupon values pair with the case names: -1 is the whole purchase, 1 a manufacturer's
  // coupon, 0 the default rate and 2 a single slot. Two 10% coupons go 10000 to 9000 to 8100.
  // Quantity 2.5 applies the coupon three times, down to 7290. The manufacturer's coupon comes off
  // after the 100 of tax, so 1100 less 500 is 600. At 5000 it is capped at 1100, so the total is
  // 0.
  std::vector<Case> cases = {
      {"8.25% exclusive",
       Context(8.25, 0, false),
       {Item(1234, 1, "Tax A")},
       0,
       {1234, 0, {102, 0, 0}, 0, 1336}},
      {"20% inclusive",
       Context(20, 0, true),
       {Item(1200, 1, "Tax A")},
       0,
       {1000, 0, {200, 0, 0}, 0, 1200}},
      {"whole-purchase amount coupon spread over slots",
       Context(0, 0, false, {{"ALL", -1}}),
       {Item(1000, 1, "Tax A"), Item(3000, 1, "Tax B"), AmountCoupon("ALL", 500)},
       0,
       {4000, 500, {0, 0, 0}, 0, 3500}},
      {"two 10% coupons compound",
       Context(0, 0, false),
       {Item(10000, 1, "None"), PercentCoupon(10), PercentCoupon(10)},
       0,
       {10000, 1900, {0, 0, 0}, 0, 8100}},
      {"quantity 2.5 counts three times",
       Context(0, 0, false),
       {Item(10000, 1, "None"), PercentCoupon(10, 2.5)},
       0,
       {10000, 2710, {0, 0, 0}, 0, 7290}},
      {"percentage coupon of quantity 0 does nothing",
       Context(0, 0, false),
       {Item(10000, 1, "None"), PercentCoupon(10, 0)},
       0,
       {10000, 0, {0, 0, 0}, 0, 10000}},
      {"manufacturer's coupon after tax",
       Context(10, 0, false, {{"MFR", 1}}),
       {Item(1000, 1, "Tax A"), AmountCoupon("MFR", 500)},
       0,
       {1000, 500, {100, 0, 0}, 0, 600}},
      {"manufacturer's coupon larger than the total",
       Context(10, 0, false, {{"MFR", 1}}),
       {Item(1000, 1, "Tax A"), AmountCoupon("MFR", 5000)},
       0,
       {1000, 1100, {100, 0, 0}, 0, 0}},
      {"slot coupon larger than its slot takes the slot",
       Context(10, 0, false, {{"S1", 2}}),
       {Item(1000, 1, "Tax A"), Item(500, 1, "None"), AmountCoupon("S1", 1500)},
       0,
       {1500, 1000, {0, 0, 0}, 0, 500}},
      {"default-rate coupon goes to the DefaultRate slot",
       Context(10, 0, false, {{"D", 0}}),
       {Item(1000, 1, ""), AmountCoupon("D", 200)},
       0,
       {1000, 200, {80, 0, 0}, 0, 880}},
      {"coupon not in the catalogue changes nothing",
       Context(10, 0, false),
       {Item(1000, 1, "Tax A"), AmountCoupon("GONE", 200)},
       0,
       {1000, 0, {100, 0, 0}, 0, 1100}},
      {"shipping is not taxed",
       Context(10, 0, false),
       {Item(1000, 1, "Tax A")},
       700,
       {1000, 0, {100, 0, 0}, 700, 1800}},
      {"unknown tax name is untaxed",
       Context(10, 0, false),
       {Item(1000, 1, "Other")},
       0,
       {1000, 0, {0, 0, 0}, 0, 1000}},
  };
  // Inclusive 20% on 1200 reports a sub-total of 1000 and tax of 200. The default-rate case taxes
  // the 800 left after its coupon, giving 80. The slot coupon of 1500 takes only the 1000 taxed
  // slot, and with it that slot's tax. Shipping of 700 is added after the 100 of tax, giving 1800.
  for (Case& c : cases) {
    Transaction sale;
    sale.lines = c.lines;
    sale.shipping = c.shipping;
    // RecomputeTotals both returns the totals and writes them into sale.totals, which the last
    // check compares.
    TransactionTotals got = RecomputeTotals(sale, c.context);
    EXPECT_EQ(got.sub_total, c.want.sub_total) << c.what;
    EXPECT_EQ(got.coupon_savings, c.want.coupon_savings) << c.what;
    EXPECT_EQ(got.tax, c.want.tax) << c.what;
    EXPECT_EQ(got.shipping, c.want.shipping) << c.what;
    EXPECT_EQ(got.total, c.want.total) << c.what;
    EXPECT_EQ(sale.totals, got) << c.what;
  }
}

}  // namespace
}  // namespace zentil
