// Checks of amounts, percentages and quantities typed into the catalogue and
// sales forms: whether a text is a proper value at all, and its value without
// the cap that ParseMoney applies (so a form can refuse what is too large).
// Pure functions; any thread.
#ifndef ZENTIL_CATALOGUE_TYPED_VALUES_H_
#define ZENTIL_CATALOGUE_TYPED_VALUES_H_

#include <optional>
#include <string_view>

#include "money/currency_format.h"
#include "money/money.h"

namespace zentil {

// A typed amount read as ParseMoney reads it, but with the amount uncapped
// (saturating at the 64-bit maximum). nullopt when the text holds no digit or
// a character other than digits, the decimal, thousands and currency symbols,
// "-" and spaces.
std::optional<Money> ParseTypedMoney(const CurrencyFormat& format, std::string_view text);

// A plain number: optional sign, digits with at most one decimal point (the
// first character of `decimal_symbol`, or "."), surrounding spaces allowed.
// nullopt when the text is not such a number.
std::optional<double> ParseTypedNumber(std::string_view decimal_symbol, std::string_view text);

// A percentage as the item and coupon dialogs read it: one "%" and whatever
// follows it are split off; nullopt when anything follows the "%" or the rest
// is not a number. An empty text is 0.
std::optional<double> ParseTypedPercent(std::string_view decimal_symbol, std::string_view text);

}  // namespace zentil

#endif  // ZENTIL_CATALOGUE_TYPED_VALUES_H_
