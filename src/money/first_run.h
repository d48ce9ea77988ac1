// First-run settings of a data folder: the currency, number, paper, tax and
// rounding settings derived from the machine's locale, written once when
// Misc/Options has no Init. Called by Business when it loads its settings.
#ifndef ZENTIL_MONEY_FIRST_RUN_H_
#define ZENTIL_MONEY_FIRST_RUN_H_

#include <string>
#include <string_view>

#include "platform/locale_info.h"

namespace zentil {

// What the first run writes into Options, derived from a locale.
struct FirstRunValues {
  std::string currency_symbol;  // "" unless the country row allows it
  int currency_order = 0;
  int currency_digits = 2;
  std::string decimal_symbol = ".";
  std::string thousands_symbol = ",";
  int quantity_decimals = 2;
  std::string country = "US";
  int paper_size = 0;  // Letter (1) for US and CA, else A4 (0)
};

FirstRunValues FirstRunValuesFor(const LocaleInfo& locale);

// Whether the locale's currency symbol is kept: the country is in the table,
// the bias (minutes west of UTC) lies in its range and its language list
// contains "en" as a substring.
bool KeepsLocaleCurrencySymbol(std::string_view country, int bias_minutes);

// Writes the first-run settings into <folder>/Misc/Options and Misc/Tax when
// Options has no Init; returns whether it wrote them.
bool EnsureFirstRunSettings(const std::string& folder, const LocaleInfo& locale);
// Writes them unconditionally; false when they could not be stored.
bool WriteFirstRunSettings(const std::string& folder, const LocaleInfo& locale);

}  // namespace zentil

#endif  // ZENTIL_MONEY_FIRST_RUN_H_
