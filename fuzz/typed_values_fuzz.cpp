// Amounts, numbers and percentages as a salesperson types them, under
// currency settings that may have been edited by hand: any text parses or is
// refused, without overflow, and a typed amount formats again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "catalogue/typed_values.h"
#include "money/money.h"
#include "money/number_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zentil;
  if (size < 2) return 0;
  // The first two bytes pick the settings; the rest is the typed text.
  static const char* const kSymbols[] = {".", ",", "\xC2\xB7", "", "'", " ", "$", "\xE2\x82\xAC"};
  CurrencyFormat format;
  format.decimal_symbol = kSymbols[data[0] & 7];
  format.thousands_symbol = kSymbols[(data[0] >> 3) & 7];
  format.currency_symbol = kSymbols[data[1] & 7];
  format.currency_order = (data[1] >> 3) & 1;
  format.currency_digits = (data[1] >> 4) % 10;
  format.quantity_decimals = (data[0] >> 6) * 2;
  const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);

  if (std::optional<Money> amount = ParseTypedMoney(format, text)) {
    (void)FormatMoney(format, *amount);
  }
  (void)ParseTypedNumber(format.decimal_symbol, text);
  (void)ParseTypedPercent(format.decimal_symbol, text);
  (void)ParseNumber(format.decimal_symbol, text);
  return 0;
}
