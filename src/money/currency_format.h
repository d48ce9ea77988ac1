// The per-business currency and number settings (Misc/Options) as one value,
// passed to every formatting and parsing call. Loading reads a data folder;
// the value itself is plain data usable from any thread.
#ifndef ZENTIL_MONEY_CURRENCY_FORMAT_H_
#define ZENTIL_MONEY_CURRENCY_FORMAT_H_

#include <cstdint>
#include <string>

namespace zentil {

class Record;

// Symbols are cut to this many characters when loaded.
inline constexpr size_t kMaxSymbolLength = 10;

struct CurrencyFormat {
  std::string decimal_symbol = ".";  // money and percentages use it whole;
                                     // parsing and quantities its first character
  std::string thousands_symbol = ",";
  int quantity_decimals = 0;  // 0..6
  std::string currency_symbol = "$";
  int currency_order = 0;  // 0 symbol before the amount, 1 after
  int currency_digits = 2;
  int date_order = 0;                // 0 month-day-year, 1 day-month-year, 2 year-month-day
  int date_format = 2;               // 0..3, see FormatPrintedDate
  std::string date_separator = "/";  // one character
};

// Minor units per major unit: 10^digits (1, 10, 100, ...); a negative digit
// count gives 0; counts beyond 18 saturate at the 64-bit maximum.
int64_t MinorUnitFactor(int currency_digits);
// The most decimal digits a currency can have: 10^18 still fits 64 bits.
inline constexpr int kMaxCurrencyDigits = 18;
int64_t MinorUnitFactor(const CurrencyFormat& format);

// The settings held by an open Options record, with the defaults for absent
// keys (date order: the machine's short-date order).
CurrencyFormat ReadCurrencyFormat(const Record& options);

// Loads <folder>/Misc/Options, writing the first-run settings first when the
// record has no Init (see first_run.h).
CurrencyFormat LoadCurrencyFormat(const std::string& folder);

}  // namespace zentil

#endif  // ZENTIL_MONEY_CURRENCY_FORMAT_H_
