/*
 * Turns a data folder's Options record into a CurrencyFormat. LoadCurrencyFormat first makes sure
 * first-run settings exist, then opens the record. ReadCurrencyFormat fills each field from its
 * key or a default, cutting symbols to length and clamping the digit count.
 */
#include "money/currency_format.h"

#include <algorithm>

#include "money/first_run.h"
#include "money/option_fields.h"
#include "money/text_util.h"
#include "platform/locale_info.h"
#include "store/record.h"
#include "store/table.h"

namespace zentil {

CurrencyFormat ReadCurrencyFormat(const Record& options) {
  using money_internal::CutToChars;
  CurrencyFormat format;
  format.decimal_symbol = CutToChars(options.GetText(kDecimalSymbolField, "."), kMaxSymbolLength);
  format.thousands_symbol =
      CutToChars(options.GetText(kThousandsSymbolField, ","), kMaxSymbolLength);
  format.quantity_decimals = options.GetInt(kQuantityDecimalsField, 0);
  format.currency_symbol = CutToChars(options.GetText(kCurrencySymbolField, "$"), kMaxSymbolLength);
  format.currency_order = options.GetInt(kCurrencyOrderField, 0);
  // A hand-edited value outside what the formats support would overflow the
  // minor-unit factor.
  format.currency_digits =
      std::clamp(options.GetInt(kCurrencyDigitsField, 2), 0, kMaxCurrencyDigits);
  // An absent order falls back to the machine locale's short-date order, so the same folder can
  // print dates differently on another machine.
  format.date_order = options.GetInt(kPrintedDateOrderField, CurrentLocaleInfo().short_date_order);
  format.date_format = options.GetInt(kPrintedDateFormatField, 2);
  // Formats 2 and 3 default to a slash separator, others to a space; an absent format gives 2 and
  // so "/".
  const bool numeric = format.date_format == 2 || format.date_format == 3;
  format.date_separator = options.GetText(kPrintedDateSeparatorField, numeric ? "/" : " ");
  return format;
}

CurrencyFormat LoadCurrencyFormat(const std::string& folder) {
  EnsureFirstRunSettings(folder, CurrentLocaleInfo());
  Record options(OptionsRecordCipherKey());
  options.OpenOrNew(TablePath(folder, kMiscTable), kOptionsRecord);
  CurrencyFormat format = ReadCurrencyFormat(options);
  options.Close();
  return format;
}

}  // namespace zentil
