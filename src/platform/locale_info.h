// The regional facts of the machine that first-run settings are derived from:
// read from the POSIX locale and the time-zone offset, or fixed by tests.
#ifndef ZENTIL_PLATFORM_LOCALE_INFO_H_
#define ZENTIL_PLATFORM_LOCALE_INFO_H_

#include <string>

namespace zentil {

struct LocaleInfo {
  std::string decimal_symbol;    // "" when the locale names none
  std::string thousands_symbol;  // "" when the locale names none
  std::string currency_symbol;
  int positive_currency_mode = 0;  // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
  int currency_digits = 2;
  std::string country_code;  // two-letter ISO 3166 code, "" when unknown
  int short_date_order = 0;  // 0 month-day-year, 1 day-month-year, 2 year-month-day
  int bias_minutes = 0;      // minutes west of UTC, daylight saving included
};

// Reads the locale named by the environment (LC_ALL, LC_MONETARY, LANG, ...).
LocaleInfo ReadLocaleInfo();

// The process-wide locale facts: ReadLocaleInfo() unless a test installed some.
const LocaleInfo& CurrentLocaleInfo();
void SetLocaleInfo(const LocaleInfo& info);
void ResetLocaleInfo();

}  // namespace zentil

#endif  // ZENTIL_PLATFORM_LOCALE_INFO_H_
