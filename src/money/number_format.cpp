/*
 * Converts money amounts, quantities, percentages and printed dates to display text using a
 * CurrencyFormat, and converts typed text back into amounts and doubles. Money is treated as a
 * whole count of minor units. FormatMoney, AppendMoney and FormatAmount all go through
 * AppendNumber, which splits the count into whole and fraction parts by 10^digits and groups the
 * whole part. ParseMoney reverses this by collecting whole and fraction digits and rebuilding the
 * count. Doubles are written with std::to_chars and read with std::from_chars, and "." is swapped
 * for the decimal symbol afterwards, so the process locale never affects the result.
 */
#include "money/number_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "money/text_util.h"
#include "platform/clock.h"

namespace zentil {
namespace {

using money_internal::FirstChar;

// Digit counts beyond this would overflow 10^d in 64 bits.
constexpr int kMaxDigits = 18;
// Whole digits kept by the amount parser, and the count from which the whole
// part is taken as the cap.
constexpr size_t kMaxWholeDigits = 259;
constexpr size_t kCappedWholeDigits = 15;
// ParseMoney uses this as the whole part once the typed whole digits reach kCappedWholeDigits; it
// is still scaled by the currency digits and then capped at kMaxParsedMoney.
constexpr int64_t kCappedWhole = 10000000000000;
// Typed numbers are cut to this many characters.
constexpr size_t kMaxNumberText = 259;

// Callers pass 0..kMaxDigits, either through ClampDigits or the explicit check in MinorUnitFactor,
// so the product stays below 2^64 (10^18 is about 1.0e18, and 2^64 is about 1.8e19).
uint64_t Power10(int digits) {
  uint64_t factor = 1;
  for (int i = 0; i < digits; ++i) factor *= 10;
  return factor;
}

// Example: -1 gives 0, 20 gives 18, 2 stays 2.
int ClampDigits(int digits) { return digits < 0 ? 0 : digits > kMaxDigits ? kMaxDigits : digits; }

// A double in fixed notation with `precision` places, "." as decimal point,
// whatever the process locale.
std::string FixedText(double value, int precision) {
  char buffer[512];
  // to_chars with an explicit precision always uses "." and fixed notation: 12.5 with precision 2
  // writes "12.50".
  auto result =
      std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, precision);
  // A conversion that does not fit the buffer yields "0" rather than an error.
  if (result.ec != std::errc()) return "0";
  return std::string(buffer, result.ptr);
}

// Writes the whole part with at most two thousands separators; the leading group carries any
// remaining digits unpadded.
void AppendGroupedWhole(std::string& out, uint64_t whole, std::string_view thousands) {
  char buffer[64];
  if (whole < 1000) {
    std::snprintf(buffer, sizeof(buffer), "%llu", static_cast<unsigned long long>(whole));
    out += buffer;
  } else if (whole < 1000000) {
    std::snprintf(buffer, sizeof(buffer), "%llu", static_cast<unsigned long long>(whole / 1000));
    out += buffer;
    out += thousands;
    // The "%.3" precision zero-pads the lower groups: 1005 becomes "1", the separator, then "005".
    std::snprintf(buffer, sizeof(buffer), "%.3llu", static_cast<unsigned long long>(whole % 1000));
    out += buffer;
  } else {
    // Grouping stops after two separators: 1234567890 -> 1234,567,890.
    std::snprintf(buffer, sizeof(buffer), "%llu", static_cast<unsigned long long>(whole / 1000000));
    out += buffer;
    out += thousands;
    std::snprintf(buffer, sizeof(buffer), "%.3llu",
                  static_cast<unsigned long long>((whole % 1000000) / 1000));
    out += buffer;
    out += thousands;
    std::snprintf(buffer, sizeof(buffer), "%.3llu", static_cast<unsigned long long>(whole % 1000));
    out += buffer;
  }
}

// Steps shared by FormatMoney and FormatAmount: sign, optional symbol, number.
void AppendNumber(std::string& out, const CurrencyFormat& format, Money amount, bool symbol) {
  // The magnitude as unsigned, so the most negative amount has one too.
  uint64_t magnitude = static_cast<uint64_t>(amount);
  // Example: -1234 gives "-" and magnitude 1234; the sign comes before the symbol, as in
  // "-$12.34".
  if (amount < 0) {
    out += '-';
    // Negating in unsigned arithmetic wraps modulo 2^64, so this yields the absolute value without
    // signed overflow.
    magnitude = 0 - magnitude;
  }
  // currency_order 0 puts the symbol before the number and 1 puts it after; any other order value
  // prints no symbol.
  if (symbol && format.currency_order == 0) out += format.currency_symbol;
  // Zero or negative digit counts mean no fraction part, and large counts are held to kMaxDigits
  // so Power10 stays in range.
  int digits = format.currency_digits > 0 ? ClampDigits(format.currency_digits) : 0;
  uint64_t whole = magnitude;
  uint64_t fraction = 0;
  if (digits > 0) {
    // Example: 123456 with 2 digits gives factor 100, whole 1234 and fraction 56, which prints as
    // "1,234.56".
    uint64_t factor = Power10(digits);
    whole = magnitude / factor;
    fraction = magnitude % factor;
  }
  AppendGroupedWhole(out, whole, format.thousands_symbol);
  if (digits > 0) {
    char buffer[64];
    // The "%.*" precision zero-pads the fraction to exactly `digits` places: fraction 5 with 2
    // digits prints "05".
    std::snprintf(buffer, sizeof(buffer), "%.*llu", digits,
                  static_cast<unsigned long long>(fraction));
    out += format.decimal_symbol;
    out += buffer;
  }
  if (symbol && format.currency_order == 1) out += format.currency_symbol;
}

}  // namespace

// Returns 10^currency_digits, the number of minor units in one whole unit. Counts 0..4 come from
// the table and counts up to kMaxDigits from Power10, so 6 gives 1000000.
int64_t MinorUnitFactor(int currency_digits) {
  switch (currency_digits) {
    case 0:
      return 1;
    case 1:
      return 10;
    case 2:
      return 100;
    case 3:
      return 1000;
    case 4:
      return 10000;
    default:
      break;
  }
  // Other counts follow 10^digits truncated: negative counts give 0.
  if (currency_digits < 0) return 0;
  // Counts whose power would exceed 64 bits saturate at the largest int64_t instead of wrapping.
  if (currency_digits > kMaxDigits) return std::numeric_limits<int64_t>::max();
  return static_cast<int64_t>(Power10(currency_digits));
}

int64_t MinorUnitFactor(const CurrencyFormat& format) {
  return MinorUnitFactor(format.currency_digits);
}

// The symbol and its position come from `format`; the suffix follows the symbol even when the
// symbol is placed after the number.
void AppendMoney(std::string& out, const CurrencyFormat& format, Money amount,
                 std::string_view suffix) {
  AppendNumber(out, format, amount, /*symbol=*/true);
  out += suffix;
}

std::string FormatMoney(const CurrencyFormat& format, Money amount, std::string_view suffix) {
  std::string out;
  AppendMoney(out, format, amount, suffix);
  return out;
}

std::string FormatAmount(const CurrencyFormat& format, Money amount) {
  std::string out;
  AppendNumber(out, format, amount, /*symbol=*/false);
  return out;
}

// Example with 2 digits, "." and "$": "-$1,234.5" sets negative, collects whole "1234" and
// fraction "5", then builds 1234 * 100 + 50 = 123450 and returns -123450.
Money ParseMoney(const CurrencyFormat& format, std::string_view text) {
  const int digits = ClampDigits(format.currency_digits);
  const std::string_view decimal = FirstChar(format.decimal_symbol);
  const std::string_view symbol = format.currency_symbol;
  std::string whole_digits;
  std::string fraction_digits;
  bool negative = false;
  bool in_fraction = false;

  size_t i = 0;
  while (i < text.size()) {
    // The currency symbol: skip as much of it as matches; the first differing
    // character is then read as any other.
    if (!symbol.empty() && text[i] == symbol[0]) {
      // Matching moves as far as the symbol agrees. With symbol "US$" and text "USD5", "US" is
      // skipped and "D" is then read like any other character.
      size_t j = 0;
      while (i < text.size() && j < symbol.size() && text[i] == symbol[j]) {
        ++i;
        ++j;
      }
      // A text that ends inside or right after the symbol has nothing left to read.
      if (i >= text.size()) break;
    }
    char c = text[i];
    if (c >= '0' && c <= '9') {
      if (!in_fraction) {
        // Whole digits past kMaxWholeDigits are skipped, but by then the count has long passed
        // kCappedWholeDigits, so the cap still applies.
        if (whole_digits.size() < kMaxWholeDigits) whole_digits += c;
      } else if (digits > 0) {
        // With 0 currency digits, this branch is skipped and digits after the decimal point are
        // ignored.
        fraction_digits += c;
        // Digits beyond the currency digits are dropped, not rounded.
        if (fraction_digits.size() >= static_cast<size_t>(digits)) break;
      }
      ++i;
      continue;
    }
    // Any number of "-" characters, in any position before the scan ends, give the same single
    // negation.
    if (c == '-') {
      negative = true;
      ++i;
      continue;
    }
    // Only the first character of the decimal symbol is matched. A second decimal symbol just sets
    // in_fraction again.
    if (!decimal.empty() && text.substr(i, decimal.size()) == decimal) {
      in_fraction = true;
      i += decimal.size();
      continue;
    }
    ++i;  // thousands symbols, spaces, letters
  }

  int64_t whole = 0;
  // Counts below the cap hold at most 14 digits, so strtoll cannot overflow here.
  if (whole_digits.size() < kCappedWholeDigits) {
    whole = whole_digits.empty() ? 0 : std::strtoll(whole_digits.c_str(), nullptr, 10);
  } else {
    whole = kCappedWhole;
  }
  // A 128-bit product is used because a capped whole part times 10^18 exceeds int64_t before the
  // kMaxParsedMoney cap is applied.
  __int128 amount = whole;
  if (digits > 0) {
    int64_t fraction =
        fraction_digits.empty() ? 0 : std::strtoll(fraction_digits.c_str(), nullptr, 10);
    // Short fractions are scaled up to the full digit count: "5" with 2 digits is multiplied by
    // 10^(2-1) and becomes 50 minor units.
    fraction *= static_cast<int64_t>(Power10(digits - static_cast<int>(fraction_digits.size())));
    amount = amount * static_cast<__int128>(Power10(digits)) + fraction;
  }
  // The cap is applied to the magnitude before the sign, so negative results are capped
  // symmetrically.
  if (amount > kMaxParsedMoney) amount = kMaxParsedMoney;
  Money result = static_cast<Money>(amount);
  return negative ? -result : result;
}

// Example with quantity_decimals 2 and "," as decimal symbol: 3.0 gives "3" and 2.5 gives "2,50".
std::string FormatQuantity(const CurrencyFormat& format, double value) {
  std::string text;
  // A value with no fractional part is printed with no decimal places, whatever quantity_decimals
  // says.
  if (value - std::trunc(value) == 0) {
    text = FixedText(value, 0);
  } else {
    int places = format.quantity_decimals < 0    ? 0
                 : format.quantity_decimals > 17 ? 17
                                                 : format.quantity_decimals;
    text = FixedText(value, places);
  }
  // Only the first character of the decimal symbol replaces the point.
  std::string_view decimal = FirstChar(format.decimal_symbol);
  if (!decimal.empty() && decimal != ".") {
    size_t point = text.find('.');
    if (point != std::string::npos) text.replace(point, 1, decimal);
  }
  return text;
}

double ParseNumber(std::string_view decimal_symbol, std::string_view text) {
  std::string copy = money_internal::CutToChars(text, kMaxNumberText);
  // The program's own decimal point is always "."; the typed decimal symbol
  // becomes it, so a "." typed with a "," symbol still reads as a point.
  std::string_view decimal = FirstChar(decimal_symbol);
  if (!decimal.empty() && decimal != ".") {
    size_t found = copy.find(decimal);
    // Only the first occurrence is replaced; a later copy of the symbol stops from_chars there.
    if (found != std::string::npos) copy.replace(found, decimal.size(), ".");
  }
  size_t i = 0;
  while (i < copy.size() && (copy[i] == ' ' || (copy[i] >= '\t' && copy[i] <= '\r'))) ++i;
  // std::from_chars rejects a leading "+", so it is skipped here.
  if (i < copy.size() && copy[i] == '+') {
    ++i;
    // Without this check, "+-5" would read as -5 once the "+" was skipped.
    if (i < copy.size() && copy[i] == '-') return 0;
  }
  double value = 0;
  auto result = std::from_chars(copy.data() + i, copy.data() + copy.size(), value);
  // Example: "1e400" returns HUGE_VAL, "-1e400" returns -HUGE_VAL and "1e-400" returns 0.0; the
  // sign is taken from a leading "-".
  if (result.ec == std::errc::result_out_of_range) {
    // As the standard conversion: overflow gives a signed infinity-sized
    // value, underflow ("1e-400") gives 0.
    bool minus = i < copy.size() && copy[i] == '-';
    // Underflow is recognised by a "-" directly after the first "e" or "E".
    size_t e = copy.find_first_of("eE", i);
    bool tiny = e != std::string::npos && e + 1 < copy.size() && copy[e + 1] == '-';
    if (tiny) return minus ? -0.0 : 0.0;
    return minus ? -HUGE_VAL : HUGE_VAL;
  }
  // Text with no number, such as "" or "abc", reads as 0.
  if (result.ec != std::errc()) return 0;
  return value;
}

// Unlike FormatQuantity, the whole decimal symbol is inserted here, not just its first character.
std::string FormatPercent(std::string_view decimal_symbol, double value) {
  std::string number = FixedText(value, 2) + "%";
  std::string out;
  for (char c : number) {
    if (c == '.') {
      out += decimal_symbol;
    } else {
      out += c;
    }
  }
  return out;
}

std::string FormatPrintedDate(int date_format, int date_order, std::string_view separator,
                              std::time_t date) {
  static constexpr const char* kMonthNames[12] = {"January",   "February", "March",    "April",
                                                  "May",       "June",     "July",     "August",
                                                  "September", "October",  "November", "December"};
  static constexpr const char* kMonthShort[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Zero and negative times are refused before any conversion to local time.
  if (date <= 0) return "Invalid Date";
  // The month index is checked afterwards so the name tables are never read out of bounds.
  std::tm local = LocalTime(date);
  int month = local.tm_mon;
  if (month < 0 || month > 11) return "Invalid Date";
  int year = local.tm_year + 1900;
  char buffer[32];
  std::string day_text, month_text, year_text;
  // Formats 0 and 1 print an unpadded day, a month name and a four-digit year. Formats 2 and 3
  // print zero-padded numbers.
  switch (date_format) {
    case 0:
    case 1:
      std::snprintf(buffer, sizeof(buffer), "%d", local.tm_mday);
      day_text = buffer;
      month_text = date_format == 0 ? kMonthNames[month] : kMonthShort[month];
      std::snprintf(buffer, sizeof(buffer), "%04d", year);
      year_text = buffer;
      break;
    case 3:
      std::snprintf(buffer, sizeof(buffer), "%02d", local.tm_mday);
      day_text = buffer;
      std::snprintf(buffer, sizeof(buffer), "%02d", month + 1);
      month_text = buffer;
      // Example: the fifth day of the third month in format 3, order 1 and "/" gives "05/03/"
      // followed by the last two digits of the year.
      std::snprintf(buffer, sizeof(buffer), "%02d", year % 100);
      year_text = buffer;
      break;
    default:  // 2, and any unknown format
      std::snprintf(buffer, sizeof(buffer), "%02d", local.tm_mday);
      day_text = buffer;
      std::snprintf(buffer, sizeof(buffer), "%02d", month + 1);
      month_text = buffer;
      std::snprintf(buffer, sizeof(buffer), "%04d", year);
      year_text = buffer;
      break;
  }
  std::string sep(separator);
  // Order 1 gives day-month-year and 2 gives year-month-day; 0 and any unknown order give
  // month-day-year.
  switch (date_order) {
    case 1:
      return day_text + sep + month_text + sep + year_text;
    case 2:
      return year_text + sep + month_text + sep + day_text;
    default:
      return month_text + sep + day_text + sep + year_text;
  }
}

// Reads the printed-date format, order and separator stored in the business's CurrencyFormat.
std::string FormatPrintedDate(const CurrencyFormat& format, std::time_t date) {
  return FormatPrintedDate(format.date_format, format.date_order, format.date_separator, date);
}

}  // namespace zentil
