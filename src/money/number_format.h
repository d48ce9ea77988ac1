// Turning money, quantities, percentages and printed dates into display text
// and typed text back into numbers, with a business's CurrencyFormat. Pure
// functions independent of the process locale; any thread.
#ifndef ZENTIL_MONEY_NUMBER_FORMAT_H_
#define ZENTIL_MONEY_NUMBER_FORMAT_H_

#include <ctime>
#include <string>
#include <string_view>

#include "money/currency_format.h"
#include "money/money.h"

namespace zentil {

// "-$1,234.56": sign, symbol in its order, whole part grouped at most twice
// (1234567890 -> "1234,567,890"), decimal symbol and currency digits, suffix.
std::string FormatMoney(const CurrencyFormat& format, Money amount, std::string_view suffix = "");
// Appends FormatMoney's text to `out`.
void AppendMoney(std::string& out, const CurrencyFormat& format, Money amount,
                 std::string_view suffix = "");
// FormatMoney without currency symbol and suffix: "-1,234.56".
std::string FormatAmount(const CurrencyFormat& format, Money amount);

// A typed amount: never fails (no digits -> 0); digits beyond the currency
// digits are dropped, not rounded; capped at kMaxParsedMoney; "-" anywhere
// makes it negative; the currency symbol, thousands symbols and any other
// characters are skipped.
Money ParseMoney(const CurrencyFormat& format, std::string_view text);

// A quantity: "%.0f" when whole, else quantity_decimals places, with the first
// character of the decimal symbol.
std::string FormatQuantity(const CurrencyFormat& format, double value);

// A typed number (quantities, percentages, tax rates, margins): the first
// occurrence of the decimal symbol's first character is the decimal point;
// leading white space is skipped and the conversion stops at the first
// unusable character ("10%" -> 10). No number gives 0.
double ParseNumber(std::string_view decimal_symbol, std::string_view text);

// "%.2f%%" with every "." replaced by the decimal symbol: 12.5 -> "12,50%".
std::string FormatPercent(std::string_view decimal_symbol, double value);

// Printed date of the local day of `date` (taken at 12:00:00), or "Invalid
// Date" for a value of zero or less. Formats: 0 "5 March 2026" parts, 1 "Mar",
// 2 "%02d" parts with a four-digit year, 3 "%02d" parts with a two-digit year;
// order 0 month-day-year (also any unknown order), 1 day-month-year,
// 2 year-month-day.
std::string FormatPrintedDate(int date_format, int date_order, std::string_view separator,
                              std::time_t date);
std::string FormatPrintedDate(const CurrencyFormat& format, std::time_t date);

}  // namespace zentil

#endif  // ZENTIL_MONEY_NUMBER_FORMAT_H_
