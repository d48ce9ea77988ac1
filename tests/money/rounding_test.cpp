/*
 * Checks cash rounding on amounts in minor units: ApplyRounding moves an amount to a multiple of
 * the interval chosen by interval_index from kRoundingIntervals under one of four rules, and
 * SettleAfterPayment and AmountDueFor apply rounding to what is left owing, depending on the
 * rounding type and the payment method's name. RoundingPresetFor gives per-country defaults and
 * RoundingIntervalChoices shows the intervals as money. Settings and State build the inputs, with
 * State fixing the total at 1000.
 */
#include "money/rounding.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace zentil {
namespace {

RoundingSettings Settings(int type, int interval_index, int rule) {
  RoundingSettings settings;
  settings.type = type;
  settings.interval_index = interval_index;
  settings.rule = rule;
  return settings;
}

TEST(ApplyRoundingTest, RulesOnPositiveAndNegativeAmounts) {
  struct Case {
    const char* name;
    int interval_index, rule;
    Money amount, expected;
  };
  // Rules 0 and 1 go to the nearest multiple and differ only at the exact middle, rule 0 moving
  // away from zero (15 to 20, -15 to -20) and rule 1 toward it; an interval of 5 has no whole
  // middle, so 12 goes to 10 and 13 to 15 under both. Rule 2 moves away from zero and rule 3
  // toward it, so a refund mirrors a sale.
  const Case cases[] = {
      {"I5 nearest: -12 down in size", 0, 0, -12, -10},
      {"I5 nearest: -13 up in size", 0, 0, -13, -15},
      {"I5 nearest: 13", 0, 0, 13, 15},
      {"I5 middle-down agrees on odd interval", 0, 1, 13, 15},
      {"I5 middle-down agrees on odd interval, 12", 0, 1, 12, 10},
      {"I10 middle rounds up", 1, 0, 15, 20},
      {"I10 middle rounds down", 1, 1, 15, 10},
      {"I10 middle of a refund rounds away from zero", 1, 0, -15, -20},
      {"I10 middle of a refund rounds toward zero", 1, 1, -15, -10},
      {"I10 always up", 1, 2, 11, 20},
      {"I10 always up, refund", 1, 2, -11, -20},
      {"I10 always up, exact", 1, 2, 10, 10},
      {"I10 always down", 1, 3, 19, 10},
      {"I10 always down, refund", 1, 3, -19, -10},
      {"I25 below middle", 3, 0, 112, 100},
      {"I25 middle (odd) rounds up", 3, 0, 113, 125},
      {"I100 middle", 5, 0, 150, 200},
      {"I100 below middle", 5, 0, 149, 100},
      {"unknown rule leaves it", 1, 7, 13, 13},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ApplyRounding(Settings(kRoundingCashOnly, c.interval_index, c.rule), c.amount),
              c.expected)
        << c.name;
  }
  // Type none leaves the amount as it is.
  EXPECT_EQ(ApplyRounding(Settings(kRoundingNone, 0, 0), 13), 13);
  EXPECT_EQ(ApplyRounding(Settings(kRoundingAll, -1, 0), 13), 13);  // interval absent
  EXPECT_EQ(ApplyRounding(Settings(kRoundingAll, 6, 0), 13), 13);   // index out of range
}

// Every interval and rule over a range of amounts: a multiple of the interval,
// within one interval, in the rule's direction and symmetric about zero.
TEST(ApplyRoundingTest, PropertiesOverEveryIntervalAndRule) {
  for (int index = 0; index < 6; ++index) {
    const Money interval = kRoundingIntervals[index];
    for (int rule = 0; rule < 4; ++rule) {
      const RoundingSettings settings = Settings(kRoundingAll, index, rule);
      for (Money amount = 0; amount <= 350; ++amount) {
        SCOPED_TRACE(testing::Message() << "I=" << interval << " rule=" << rule << " a=" << amount);
        const Money rounded = ApplyRounding(settings, amount);
        ASSERT_EQ(rounded % interval, 0);
        ASSERT_LT(std::llabs(rounded - amount), interval);
        // Rounding -amount must give exactly -rounded, which is why "up" means away from zero for
        // refunds.
        ASSERT_EQ(ApplyRounding(settings, -amount), -rounded);
        if (rule == kRoundAlwaysUp) ASSERT_GE(rounded, amount);
        if (rule == kRoundAlwaysDown) ASSERT_LE(rounded, amount);
        // Rules up to kRoundNearestMiddleDown round to the nearest multiple, so the distance is at
        // most half an interval; doubling the distance keeps the comparison in integers.
        if (rule <= kRoundNearestMiddleDown) ASSERT_LE(2 * std::llabs(rounded - amount), interval);
      }
    }
  }
}

// The total is the same 1000 for every case; only due and the rounding settings vary.
PaymentState State(int type, int interval_index, int rule, Money due) {
  PaymentState state;
  state.rounding = Settings(type, interval_index, rule);
  state.total = 1000;
  state.due = due;
  return state;
}

TEST(SettleAfterPaymentTest, WorkedExamples) {
  struct Case {
    const char* name;
    int interval_index, rule;
    Money due_after_payment;
    Money due, change, rounding_amount;
  };
  // due_after_payment is positive while still owed and negative when overpaid. The cases read as
  // rounding that signed amount with "up" meaning more for the seller: a result of 0 forgives the
  // remainder, a positive result leaves the debt as it was (owed 3 stays 3, not 5), and a negative
  // result becomes change with rounding_amount holding the difference, e.g. overpaid 7 at interval
  // 5 rounds to -5, change 5, rounding -5 - (-7) = 2. An unknown rule changes nothing.
  const Case cases[] = {
      {"I5 nearest: owed 2 is forgiven", 0, 0, 2, 0, 0, -2},
      {"I5 nearest: owed 3 stays owed", 0, 0, 3, 3, 0, 0},
      {"I5 nearest: overpaid 3 gives 5", 0, 0, -3, 0, 5, -2},
      {"I5 nearest: overpaid 7 gives 5", 0, 0, -7, 0, 5, 2},
      {"I10 middle-down: owed 5 is forgiven", 1, 1, 5, 0, 0, -5},
      {"I10 middle-down: overpaid 5 gives 10", 1, 1, -5, 0, 10, -5},
      {"I10 middle-up: owed 5 stays owed", 1, 0, 5, 5, 0, 0},
      {"I10 middle-up: overpaid 5 gives none", 1, 0, -5, 0, 0, 5},
      {"always up: owed 1 stays owed", 0, 2, 1, 1, 0, 0},
      {"always up: overpaid 3 gives none", 0, 2, -3, 0, 0, 3},
      {"always down: owed 4 is forgiven", 0, 3, 4, 0, 0, -4},
      {"always down: overpaid 3 gives 5", 0, 3, -3, 0, 5, -2},
      {"a whole interval still owed", 0, 0, 5, 5, 0, 0},
      {"more than an interval owed", 0, 0, 7, 7, 0, 0},
      {"paid exactly", 0, 0, 0, 0, 0, 0},
      {"unknown rule", 0, 9, -3, -3, 0, 0},
  };
  for (const Case& c : cases) {
    PaymentState state = State(kRoundingCashOnly, c.interval_index, c.rule, c.due_after_payment);
    SettleAfterPayment(state, "Cash");
    EXPECT_EQ(state.due, c.due) << c.name;
    EXPECT_EQ(state.change, c.change) << c.name;
    EXPECT_EQ(state.rounding_amount, c.rounding_amount) << c.name;
  }
}

TEST(SettleAfterPaymentTest, WholeIntervalOverpaymentIsExactUnderEveryRule) {
  for (int rule = 0; rule < 4; ++rule) {
    // -5 is already a whole interval, so each rule returns it as change with no rounding.
    PaymentState state = State(kRoundingAll, 0, rule, -5);
    SettleAfterPayment(state, "Visa");
    EXPECT_EQ(state.change, 5) << rule;
    EXPECT_EQ(state.rounding_amount, 0) << rule;
    EXPECT_EQ(state.due, 0) << rule;
  }
}

TEST(SettleAfterPaymentTest, CashOnlyRoundsCashInAnyCaseAndNotCards) {
  PaymentState state = State(kRoundingCashOnly, 0, 0, 1233);
  EXPECT_EQ(AmountDueFor(state, "Visa"), 1233);
  // Under cash-only, 1233 goes to the nearest 5 only for a cash payment; "cash" and "CASH" below
  // show the name is matched regardless of case.
  EXPECT_EQ(AmountDueFor(state, "cash"), 1235);
  state.due = 2;  // a card payment left 2 owing: not rounded
  SettleAfterPayment(state, "Visa");
  EXPECT_EQ(state.due, 2);
  // A later cash payment does round the same remainder away.
  SettleAfterPayment(state, "CASH");
  EXPECT_EQ(state.due, 0);
  EXPECT_EQ(state.rounding_amount, -2);

  PaymentState none = State(kRoundingNone, 0, 0, 2);
  EXPECT_EQ(AmountDueFor(none, "Cash"), 2);
  SettleAfterPayment(none, "Cash");
  EXPECT_EQ(none.due, 2);

  PaymentState all = State(kRoundingAll, 0, 0, 3);
  // kRoundingAll rounds a cheque too, here 3 up to 5.
  EXPECT_EQ(AmountDueFor(all, "Cheque"), 5);
}

TEST(RoundingPresetTest, ByCountry) {
  // A country without cash rounding gets no preset.
  EXPECT_FALSE(RoundingPresetFor("US").has_value());
  ASSERT_TRUE(RoundingPresetFor("SE").has_value());
  // Index 5 is the largest interval, 100 minor units.
  EXPECT_EQ(RoundingPresetFor("SE")->interval_index, 5);
  EXPECT_EQ(RoundingPresetFor("SE")->rule, 0);
  EXPECT_EQ(RoundingPresetFor("AR")->rule, kRoundAlwaysDown);
  EXPECT_EQ(RoundingPresetFor("NZ")->interval_index, 1);
  EXPECT_EQ(RoundingPresetFor("NZ")->rule, kRoundNearestMiddleDown);
  EXPECT_EQ(RoundingPresetFor("HK")->rule, kRoundAlwaysDown);
  EXPECT_EQ(RoundingPresetFor("DK")->interval_index, 4);
  EXPECT_EQ(RoundingPresetFor("TR")->type, kRoundingCashOnly);
}

TEST(RoundingChoicesTest, IntervalsAsMoney) {
  // The six intervals, 5, 10, 20, 25, 50 and 100 minor units, shown as money in the given format.
  EXPECT_EQ(RoundingIntervalChoices(CurrencyFormat{}),
            (std::vector<std::string>{"$0.05", "$0.10", "$0.20", "$0.25", "$0.50", "$1.00"}));
}

}  // namespace
}  // namespace zentil
