/*
 * Checks the money helpers and text conversions against a few fixed formats: Us is a default
 * CurrencyFormat, Euro puts a euro symbol after the number with a comma decimal and point
 * grouping, and WithDigits changes only the minor-unit digit count. The cases pin how doubles
 * round to Money and saturate, minor-unit factors, FormatMoney and FormatAmount grouping,
 * ParseMoney truncation and its cap, quantity and percent text, ParseNumber's stop rules, the
 * clamp on stored digits, and printed date styles.
 */
#include "money/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "money/currency_format.h"
#include "money/money.h"
#include "money/option_fields.h"
#include "store/record.h"
#include "support/test_env.h"

namespace zentil {
namespace {

// Default-constructed; the cases expect it to print with "$" before the amount, "." as decimal,
// "," for grouping and two digits.
CurrencyFormat Us() { return CurrencyFormat{}; }

CurrencyFormat Euro() {
  CurrencyFormat format;
  format.currency_symbol = "€";
  // Order 1 puts the symbol after the amount, as in "1.234,56€".
  format.currency_order = 1;
  format.decimal_symbol = ",";
  format.thousands_symbol = ".";
  return format;
}

// Takes the format by value, so the caller's format is left unchanged.
CurrencyFormat WithDigits(CurrencyFormat format, int digits) {
  format.currency_digits = digits;
  return format;
}

TEST(MoneyHelpersTest, NameTheirRounding) {
  struct Case {
    double value;
    Money half_away, truncated, floor_half_up;
  };
  // The helpers differ only on halves and negatives: -2.5 gives -3 away from zero and -2
  // truncated, and FloorHalfUp matches floor(x + 0.5), so -2.5 + 0.5 = -2 floors to -2 while -2.9
  // + 0.5 = -2.4 floors to -3.
  const Case cases[] = {
      {2.5, 3, 2, 3},
      {-2.5, -3, -2, -2},
      {2.49, 2, 2, 2},
      {-2.9, -3, -2, -3},
      {0.0, 0, 0, 0},
      {1e30, std::numeric_limits<Money>::max(), std::numeric_limits<Money>::max(),
       std::numeric_limits<Money>::max()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(RoundHalfAwayFromZero(c.value), c.half_away);
    EXPECT_EQ(TruncateToMoney(c.value), c.truncated);
    EXPECT_EQ(FloorHalfUp(c.value), c.floor_half_up);
  }
  // Values outside Money saturate, 1e30 to the maximum and -1e30 to the minimum, and NaN gives 0.
  EXPECT_EQ(RoundHalfAwayFromZero(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(TruncateToMoney(-1e30), std::numeric_limits<Money>::min());
}

TEST(MinorUnitFactorTest, PowersOfTenAndOddCounts) {
  EXPECT_EQ(MinorUnitFactor(0), 1);
  EXPECT_EQ(MinorUnitFactor(2), 100);
  EXPECT_EQ(MinorUnitFactor(4), 10000);
  EXPECT_EQ(MinorUnitFactor(6), 1000000);
  // A negative digit count gives factor 0; the format overload reads currency_digits.
  EXPECT_EQ(MinorUnitFactor(-1), 0);
  EXPECT_EQ(MinorUnitFactor(WithDigits(Us(), 3)), 1000);
}

TEST(FormatMoneyTest, SymbolOrderDigitsAndGrouping) {
  struct Case {
    const char* name;
    CurrencyFormat format;
    Money amount;
    const char* expected;
  };
  // Negatives put the minus before the symbol. Only two groups are split off: 100000000000 minor
  // units print as $1000,000,000.00, and the most negative Money, 92233720368547758.08 in units,
  // prints with everything above the second group unsplit.
  const Case cases[] = {
      {"grouped once", Us(), 123456, "$1,234.56"},
      {"negative below one", Us(), -5, "-$0.05"},
      {"zero", Us(), 0, "$0.00"},
      {"just below a thousand", Us(), 99999, "$999.99"},
      {"grouped twice", Us(), 123456789, "$1,234,567.89"},
      {"grouping stops after two", Us(), 100000000000, "$1000,000,000.00"},
      {"symbol after, comma decimal", Euro(), 123456, "1.234,56€"},
      {"negative symbol after", Euro(), -123456, "-1.234,56€"},
      {"no digits", WithDigits(Us(), 0), 1500, "$1,500"},
      {"three digits", WithDigits(Us(), 3), 1250, "$1.250"},
      {"one digit", WithDigits(Us(), 1), 5, "$0.5"},
      {"most negative amount", Us(), std::numeric_limits<Money>::min(), "-$92233720368,547,758.08"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatMoney(c.format, c.amount), c.expected) << c.name;
  }
  // The third argument is appended after the formatted amount; FormatAmount gives the same text
  // without the symbol.
  EXPECT_EQ(FormatMoney(Us(), 250, " CR"), "$2.50 CR");
  EXPECT_EQ(FormatAmount(Us(), -123456), "-1,234.56");
  EXPECT_EQ(FormatAmount(Euro(), 123456), "1.234,56");
}

TEST(ParseMoneyTest, DigitsSymbolsCapsAndTruncation) {
  CurrencyFormat comma_decimal = Us();
  comma_decimal.decimal_symbol = ",";
  comma_decimal.thousands_symbol = ".";
  CurrencyFormat krona = comma_decimal;
  krona.currency_symbol = "kr";
  struct Case {
    const char* name;
    CurrencyFormat format;
    const char* text;
    Money expected;
  };
  // ParseMoney keeps as many fraction digits as the format has and drops the rest without rounding
  // (1.559 gives 155), pads a short fraction, accepts a minus anywhere, and skips the symbol on
  // either side; "1,000" is a thousand or one depending on which symbol is the decimal. With zero
  // digits 12.99 gives 12, and with three 1.25 gives 1250.
  const Case cases[] = {
      {"one fraction digit", Us(), "12.5", 1250},
      {"symbol and extra digit dropped", Us(), "$1,234.567", 123456},
      {"negative whole", Us(), "-3", -300},
      {"no digits", Us(), "abc", 0},
      {"empty", Us(), "", 0},
      {"short fraction padded", Us(), "1.5", 150},
      {"extra digits truncated, not rounded", Us(), "1.559", 155},
      {"comma as thousands", Us(), "1,000", 100000},
      {"comma as decimal", comma_decimal, "1,000", 100},
      {"minus anywhere", Us(), "5-", -500},
      {"symbol after the number", Euro(), "1.234,56€", 123456},
      {"two-letter symbol", krona, "kr 12,50", 1250},
      {"no currency digits", WithDigits(Us(), 0), "12.99", 12},
      {"three digits", WithDigits(Us(), 3), "1.25", 1250},
      {"fourteen whole digits capped", Us(), "12345678901234", kMaxParsedMoney},
      {"fifteen whole digits capped", Us(), "123456789012345", kMaxParsedMoney},
      {"negative capped", Us(), "-999999999999999.99", -kMaxParsedMoney},
      {"just under the cap", Us(), "99999999999.99", 9999999999999},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseMoney(c.format, c.text), c.expected) << c.name;
  }
  // A 300-digit string also stops at the cap.
  EXPECT_EQ(ParseMoney(Us(), std::string(300, '9')), kMaxParsedMoney);
}

TEST(FormatQuantityTest, WholeValuesAndDecimalSymbol) {
  CurrencyFormat two = Us();
  two.quantity_decimals = 2;
  CurrencyFormat one = Us();
  one.quantity_decimals = 1;
  CurrencyFormat comma = Euro();
  comma.quantity_decimals = 2;
  // Whole values print with no fraction whatever quantity_decimals is, even 1000; others get
  // exactly quantity_decimals digits, so 3.26 gives 3.3 with one digit.
  EXPECT_EQ(FormatQuantity(two, 2.0), "2");
  EXPECT_EQ(FormatQuantity(two, 2.5), "2.50");
  EXPECT_EQ(FormatQuantity(Us(), 3.0), "3");
  EXPECT_EQ(FormatQuantity(one, 3.26), "3.3");
  EXPECT_EQ(FormatQuantity(one, -1.25), "-1.2");
  EXPECT_EQ(FormatQuantity(comma, 2.5), "2,50");
  EXPECT_EQ(FormatQuantity(comma, 1000.0), "1000");
}

TEST(ParseNumberTest, DecimalSymbolAndStopRules) {
  struct Case {
    const char* decimal;
    const char* text;
    double expected;
  };
  // Reading stops at the first character that is not part of the number, so "10%" is 10, "1,000"
  // with a point decimal is 1, and "1,234,5" with a comma decimal is 1.234; a point is still read
  // as decimal when the symbol is a comma. Leading spaces, a sign and an exponent are accepted,
  // and overflow gives HUGE_VAL.
  const Case cases[] = {
      {".", "12.5", 12.5},
      {",", "7,5", 7.5},
      {",", "1.5", 1.5},
      {".", "10%", 10},
      {".", "  3", 3},
      {".", "abc", 0},
      {".", "", 0},
      {",", "1,234,5", 1.234},
      {".", "-2.25", -2.25},
      {".", "+4", 4},
      {".", "1,000", 1},
      // Underflow gives 0 as the standard conversion does, never infinity.
      {".", "1e-400", 0},
      {".", "-1e-400", 0},
      {".", "1e400", HUGE_VAL},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(ParseNumber(c.decimal, c.text), c.expected)
        << "'" << c.text << "' with '" << c.decimal << "'";
  }
}

TEST(ReadCurrencyFormatTest, DigitsAreClampedToWhatFormatsSupport) {
  // A stored 19 is lowered to 18 and -3 raised to 0; a Record never opened from a table is enough
  // for ReadCurrencyFormat.
  for (auto [stored, expected] : {std::pair{"19", 18}, {"-3", 0}, {"2", 2}}) {
    Record options;
    options.SetText(kCurrencyDigitsField, stored);
    EXPECT_EQ(ReadCurrencyFormat(options).currency_digits, expected) << stored;
  }
}

TEST(FormatPercentTest, DecimalSymbolReplacesEveryPoint) {
  // Two decimals each time, even for 0, and 100 is not grouped.
  EXPECT_EQ(FormatPercent(".", 12.5), "12.50%");
  EXPECT_EQ(FormatPercent(",", 12.5), "12,50%");
  EXPECT_EQ(FormatPercent(",", 0), "0,00%");
  EXPECT_EQ(FormatPercent(".", 100), "100.00%");
}

class PrintedDateTest : public testing::ZentilTest {};

TEST_F(PrintedDateTest, FormatsOrdersAndInvalidDates) {
  const std::time_t date = testing::MakeLocalTime(2026, 3, 5, 23, 59);
  // The first argument picks the style and the second the order, as the cases show: style 0 spells
  // the month, 1 shortens it, 2 uses a four-digit year and 3 a two-digit one, while order 0 puts
  // the month first, 1 the day and 2 the year. An unknown order prints as order 0, and times of
  // zero or before print "Invalid Date".
  EXPECT_EQ(FormatPrintedDate(3, 2, "-", date), "26-03-05");
  EXPECT_EQ(FormatPrintedDate(0, 0, " ", date), "March 5 2026");
  EXPECT_EQ(FormatPrintedDate(1, 2, " ", date), "2026 Mar 5");
  EXPECT_EQ(FormatPrintedDate(2, 7, "/", date), "03/05/2026");  // unknown order
  EXPECT_EQ(FormatPrintedDate(2, 0, "/", testing::MakeLocalTime(2009, 12, 31)), "12/31/2009");
  EXPECT_EQ(FormatPrintedDate(0, 1, " ", 0), "Invalid Date");
  EXPECT_EQ(FormatPrintedDate(0, 1, " ", -86400), "Invalid Date");
  CurrencyFormat format;
  format.date_format = 3;
  format.date_order = 1;
  format.date_separator = ".";
  EXPECT_EQ(FormatPrintedDate(format, date), "05.03.26");
}

}  // namespace
}  // namespace zentil
