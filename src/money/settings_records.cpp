// Reading and writing the money settings held by Misc/Options and Misc/Tax.
#include <algorithm>
#include <filesystem>

#include "money/currency_format.h"
#include "money/first_run.h"
#include "money/option_fields.h"
#include "money/rounding.h"
#include "money/tax_settings.h"
#include "money/text_util.h"
#include "platform/locale_info.h"
#include "store/record.h"
#include "store/table.h"

namespace zentil {

// Each field falls back to a default when missing. Symbols are cut to kMaxSymbolLength characters
// by CutToChars, so no multi-byte character is split.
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
  // The printed date order defaults to the current locale's short date order. The separator
  // defaults to "/" for formats 2 and 3 and to a space for every other format.
  format.date_order = options.GetInt(kPrintedDateOrderField, CurrentLocaleInfo().short_date_order);
  format.date_format = options.GetInt(kPrintedDateFormatField, 2);
  const bool numeric = format.date_format == 2 || format.date_format == 3;
  format.date_separator = options.GetText(kPrintedDateSeparatorField, numeric ? "/" : " ");
  return format;
}

CurrencyFormat LoadCurrencyFormat(const std::string& folder) {
  // Running the first-run setup before opening makes a fresh folder return its locale's values
  // rather than the bare defaults. Once Init is set, the setup writes nothing.
  EnsureFirstRunSettings(folder, CurrentLocaleInfo());
  Record options(OptionsRecordCipherKey());
  options.OpenOrNew(TablePath(folder, kMiscTable), kOptionsRecord);
  CurrencyFormat format = ReadCurrencyFormat(options);
  options.Close();
  return format;
}

// An absent interval field gives -1, which Interval() turns into 0 and so no rounding.
RoundingSettings ReadRoundingSettings(const Record& options) {
  RoundingSettings settings;
  settings.type = options.GetInt(kRoundingTypeField, kRoundingNone);
  settings.interval_index =
      options.Has(kRoundingIntervalField) ? options.GetInt(kRoundingIntervalField, -1) : -1;
  settings.rule = options.GetInt(kRoundingRuleField, kRoundNearestMiddleUp);
  settings.individually = options.GetFlag(kRoundingIndividuallyField, false);
  return settings;
}

// Unlike LoadCurrencyFormat, this does not run the first-run setup, so a folder never initialized
// reads type 0 and no interval.
RoundingSettings LoadRoundingSettings(const std::string& folder) {
  Record options(OptionsRecordCipherKey());
  options.OpenOrNew(TablePath(folder, kMiscTable), kOptionsRecord);
  RoundingSettings settings = ReadRoundingSettings(options);
  options.Close();
  return settings;
}

void WriteRoundingPresets(Record& options, std::string_view country) {
  options.SetInt(kRoundingTypeField, kRoundingNone);
  std::optional<RoundingPreset> preset = RoundingPresetFor(country);
  if (!preset) return;
  options.SetInt(kRoundingTypeField, preset->type);
  options.SetInt(kRoundingIntervalField, preset->interval_index);
  options.SetInt(kRoundingRuleField, preset->rule);
}

// A missing name keeps the TaxSettings default, and a missing DefaultRate gives no default slot.
// DefaultExempt counts as set for any nonzero integer.
TaxSettings ReadTaxSettings(const Record& tax) {
  TaxSettings settings;
  settings.tax_system = tax.GetInt(kTaxSystemField, 0);
  for (int i = 0; i < 3; ++i) {
    settings.names[i] = tax.GetText(kTaxNameFields[i], settings.names[i]);
    settings.rates[i] = tax.GetDouble(kTaxRateFields[i], 0.0);
  }
  settings.default_rate = tax.GetInt(kDefaultRateField, kTaxSlotNone);
  settings.inclusive = tax.GetFlag(kTaxInclusiveField, false);
  settings.default_exempt = tax.GetInt(kDefaultExemptField, 0) != 0;
  return settings;
}

TaxSettings LoadTaxSettings(const std::string& folder) {
  // OpenOrNew lets a folder without a Tax record read the defaults instead of failing.
  Record tax;
  tax.OpenOrNew(TablePath(folder, kMiscTable), kTaxRecord);
  TaxSettings settings = ReadTaxSettings(tax);
  tax.Close();
  return settings;
}

void WriteTaxSettings(Record& tax, const TaxSettings& settings) {
  tax.SetInt(kTaxSystemField, settings.tax_system);
  for (int i = 0; i < 3; ++i) {
    tax.SetText(kTaxNameFields[i], settings.names[i]);
    tax.SetDouble(kTaxRateFields[i], settings.rates[i]);
  }
  tax.SetInt(kDefaultRateField, settings.default_rate);
  tax.SetFlag(kTaxInclusiveField, settings.inclusive);
}

namespace {

// After a completed first run, Init holds "1", and any non-empty text counts as initialized.
bool HasInit(const Record& options) { return !options.GetText(kInitField).empty(); }

// Whether any of the three sales tables already holds a record.
bool HasSalesRecords(const std::string& folder) {
  namespace fs = std::filesystem;
  for (const char* table : {kTransactionsTable, kDraftsTable, kRefundsTable}) {
    std::error_code error;
    // A missing or unreadable table directory sets the error code and skips that table rather than
    // throwing.
    fs::directory_iterator it(fs::path(folder) / table, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
      // Only a file with the .dat extension counts as a record, and every other file is passed
      // over.
      if (it->path().extension() == ".dat") return true;
    }
  }
  return false;
}

// False when the tax record could not be written (Options is then left unset).
bool WriteFirstRun(Record& options, const std::string& folder, const LocaleInfo& locale) {
  // Locale values go into the in-memory Options record first. Nothing of Options reaches disk
  // until the caller's Flush.
  const FirstRunValues values = FirstRunValuesFor(locale);
  options.SetText(kCurrencySymbolField, values.currency_symbol);
  options.SetInt(kCurrencyOrderField, values.currency_order);
  options.SetInt(kCurrencyDigitsField, values.currency_digits);
  options.SetText(kDecimalSymbolField, values.decimal_symbol);
  options.SetText(kThousandsSymbolField, values.thousands_symbol);
  options.SetInt(kQuantityDecimalsField, values.quantity_decimals);
  // A folder that already holds sales but was never marked keeps its version,
  // so the upgrade still fills in their line totals.
  if (options.GetInt(kDatabaseVersionField, 0) >= kCurrentDatabaseVersion ||
      !HasSalesRecords(folder)) {
    options.SetInt(kDatabaseVersionField, kCurrentDatabaseVersion);
  }
  {
    // The tax record is saved before Options gets Init, so a run that stops
    // in between writes everything again next time.
    Record tax;
    tax.OpenOrNew(TablePath(folder, kMiscTable), kTaxRecord);
    // Any existing tax settings are replaced by the country preset, or by the plain defaults for a
    // country without one.
    WriteTaxSettings(tax, TaxPresetFor(values.country));
    // Options gets Init only after this succeeded (see EnsureFirstRunSettings).
    if (!tax.Flush()) return false;
  }
  // Paper size, Init and the rounding presets are set only after the tax flush succeeded. They are
  // still in memory until the caller flushes Options.
  options.SetInt(kPaperSizeField, values.paper_size);
  options.SetText(kInitField, "1");
  WriteRoundingPresets(options, values.country);
  return true;
}

}  // namespace

// Returns false both for a folder that is already initialized and when a write failed. It returns
// true only when settings were written and flushed on this call.
bool EnsureFirstRunSettings(const std::string& folder, const LocaleInfo& locale) {
  Record options(OptionsRecordCipherKey());
  options.OpenOrNew(TablePath(folder, kMiscTable), kOptionsRecord);
  if (HasInit(options)) return false;
  // A folder that cannot be written keeps its defaults; the next start tries again.
  return WriteFirstRun(options, folder, locale) && options.Flush();
}

// Skips the Init check, so it overwrites the currency, tax and rounding settings of an initialized
// folder with the locale's values.
bool WriteFirstRunSettings(const std::string& folder, const LocaleInfo& locale) {
  Record options(OptionsRecordCipherKey());
  options.OpenOrNew(TablePath(folder, kMiscTable), kOptionsRecord);
  return WriteFirstRun(options, folder, locale) && options.Flush();
}

}  // namespace zentil
