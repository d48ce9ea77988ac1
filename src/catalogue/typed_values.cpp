/*
 * Turns text typed into money, number and percent boxes into values, or nullopt when the text
 * holds a character those boxes may not. ParseTypedMoney reads digits under the currency format,
 * skipping the currency symbol, spaces and thousands separators, and returns minor units that
 * saturate instead of overflowing. ParseTypedNumber accepts one leading sign and one decimal point
 * and hands a plain form to std::from_chars. ParseTypedPercent strips a trailing percent sign and
 * then defers to ParseTypedNumber.
 */
#include "catalogue/typed_values.h"

#include <charconv>
#include <limits>
#include <string>

#include "platform/text.h"

namespace zentil {
namespace {

// a * 10 + digit, saturating.
Money Accumulate(Money a, int digit) {
  constexpr Money kMax = std::numeric_limits<Money>::max();
  // A value past this bound would overflow a * 10 + digit, so the result sticks at the maximum; a
  // long run of digits saturates rather than wrapping.
  if (a > (kMax - digit) / 10) return kMax;
  return a * 10 + digit;
}

}  // namespace

std::optional<Money> ParseTypedMoney(const CurrencyFormat& format, std::string_view text) {
  int digits = format.currency_digits < 0 ? 0 : format.currency_digits;
  char decimal = format.decimal_symbol.empty() ? '.' : format.decimal_symbol.front();
  const std::string& symbol = format.currency_symbol;
  Money whole = 0;
  Money fraction = 0;
  int fraction_digits = 0;
  bool in_fraction = false;
  bool negative = false;
  bool any_digit = false;
  size_t i = 0;
  while (i < text.size()) {
    // The text is skipped for as long as it matches the symbol, so with symbol "kr" a lone "k" is
    // skipped too.
    if (!symbol.empty() && text[i] == symbol.front()) {
      size_t matched = 0;
      while (matched < symbol.size() && i + matched < text.size() &&
             text[i + matched] == symbol[matched]) {
        ++matched;
      }
      i += matched;
      continue;
    }
    char c = text[i];
    if (c >= '0' && c <= '9') {
      any_digit = true;
      if (in_fraction) {
        // Fraction digits beyond the currency digits are dropped, not rounded: with 2 digits,
        // "1.239" gives 123.
        if (fraction_digits < digits) {
          fraction = fraction * 10 + (c - '0');
          ++fraction_digits;
        }
        if (fraction_digits >= digits) break;
      } else {
        whole = Accumulate(whole, c - '0');
      }
    } else if (c == '-') {
      // A minus anywhere makes the amount negative, so "5-" gives -5.
      negative = true;
    } else if (c == decimal) {
      in_fraction = true;
      // With no currency digits, everything after the decimal symbol is only checked by the loop
      // below.
      if (digits == 0) break;
    } else if (c != ' ' && format.thousands_symbol.find(c) == std::string::npos) {
      return std::nullopt;
    }
    ++i;
  }
  // A character after the last fraction digit that is kept still has to be
  // one a money text may hold.
  for (; i < text.size(); ++i) {
    char c = text[i];
    bool allowed = (c >= '0' && c <= '9') || c == ' ' || c == '-' || c == decimal ||
                   format.thousands_symbol.find(c) != std::string::npos ||
                   symbol.find(c) != std::string::npos;
    if (!allowed) return std::nullopt;
    if (c == '-') negative = true;
  }
  if (!any_digit) return std::nullopt;
  Money amount = whole;
  // Whole units become minor units. For example, "12.5" with 2 digits gives whole 1200, and the
  // fraction 5 is scaled to 50, for a total of 1250.
  for (int k = 0; k < digits; ++k) amount = Accumulate(amount, 0);
  for (int k = fraction_digits; k < digits; ++k) fraction *= 10;
  // The fraction is left out when adding it would pass the maximum.
  if (amount <= std::numeric_limits<Money>::max() - fraction) amount += fraction;
  return negative ? -amount : amount;
}

std::optional<double> ParseTypedNumber(std::string_view decimal_symbol, std::string_view text) {
  char decimal = decimal_symbol.empty() ? '.' : decimal_symbol.front();
  text = Trim(text);
  std::string plain;
  size_t i = 0;
  // Only a leading sign is taken; a "+" is dropped.
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    if (text[i] == '-') plain += '-';
    ++i;
  }
  bool any_digit = false;
  bool seen_point = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') {
      any_digit = true;
      plain += c;
    } else if ((c == decimal || c == '.') && !seen_point) {
      seen_point = true;
      plain += '.';
    } else {
      return std::nullopt;
    }
  }
  if (!any_digit) return std::nullopt;
  double value = 0.0;
  auto result = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  if (result.ec != std::errc()) return std::nullopt;
  return value;
}

std::optional<double> ParseTypedPercent(std::string_view decimal_symbol, std::string_view text) {
  size_t percent = text.find('%');
  if (percent != std::string_view::npos) {
    // Only spaces may follow the percent sign: "12% " passes, and "12%x" gives nullopt.
    if (!Trim(text.substr(percent + 1)).empty()) return std::nullopt;
    text = text.substr(0, percent);
  }
  // A blank box or a lone "%" counts as 0.
  if (Trim(text).empty()) return 0.0;
  return ParseTypedNumber(decimal_symbol, text);
}

}  // namespace zentil
