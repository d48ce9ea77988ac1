#include "money/first_run.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "money/currency_format.h"
#include "money/option_fields.h"
#include "money/rounding.h"
#include "money/tax_settings.h"
#include "money/text_util.h"
#include "platform/locale_info.h"
#include "store/record.h"
#include "store/table.h"

namespace zentil {
namespace {

// Countries whose locale currency symbol is kept at first run, with the range
// of time-zone biases (minutes west of UTC, inclusive) expected there and the
// languages spoken. The symbol is kept only where English is among them.
struct CountryRow {
  const char* country;
  int lowest_bias;
  int highest_bias;
  const char* languages;
};

constexpr CountryRow kCountries[] = {
    {"AF", -270, -270, "fa,ps,uz,tk"},
    {"AR", 180, 180, "es,en,it,de,fr,gn"},
    {"AU", -660, -480, "en"},
    {"AT", -120, -60, "de,hr,hu,sl"},
    {"BR", 120, 300, "pt,es,en,fr"},
    {"BG", -180, -120, "bg,tr"},
    {"CA", 150, 480, "en,fr,iu"},
    {"CL", 120, 300, "es"},
    {"CN", -480, -480, "zh,ug,za"},
    {"CO", 300, 300, "es"},
    {"CR", 360, 360, "es,en"},
    {"CZ", -120, -60, "cs,sk"},
    {"DK", -120, -60, "da,en,fo,de"},
    {"DO", 240, 240, "es"},
    {"EG", -120, -120, "ar,en,fr"},
    {"FR", -120, -60, "fr,br,co,ca,eu,oc"},
    {"DE", -120, -60, "de"},
    {"GR", -180, -120, "el,en,fr"},
    {"HU", -120, -60, "hu"},
    {"IN", -330, -330, "en,hi,bn,te,mr,ta,ur,gu,kn,ml,or,pa,as,bh,ks,ne,sd,doi,sa,fr"},
    {"ID", -540, -420, "id,en,nl,jv"},
    {"IE", -120, -60, "en,ga"},
    {"IL", -180, -120, "he,ar,en"},
    {"IT", -120, -60, "it,de,fr,sc,ca,co,sl"},
    {"JP", -540, -540, "ja"},
    {"KR", -540, -540, "ko,en"},
    {"LU", -120, -60, "lb,de,fr"},
    {"MY", -480, -480, "ms,en,zh,ta,te,ml,pa,th"},
    {"MX", 300, 480, "es"},
    {"MA", -60, 0, "ar,fr"},
    {"NL", -120, -60, "nl,fy"},
    {"NZ", -825, -720, "en,mi"},
    {"PA", 300, 300, "es,en"},
    {"PE", 300, 300, "es,qu,ay"},
    {"PH", -480, -480, "tl,en"},
    {"PT", -60, 60, "pt"},
    {"RO", -180, -120, "ro,hu"},
    {"RU", -720, -120, "ru,tt,kv,ce,cv,ba"},
    {"SA", -180, -180, "ar"},
    {"SG", -480, -480, "en,ms,ta,zh"},
    {"ZA", -180, -120, "zu,xh,af,en,tn,st,ts,ss,ve,nr"},
    {"ES", -120, -60, "es,ca,gl,eu,oc"},
    {"LK", -330, -330, "si,ta,en"},
    {"SE", -120, -60, "sv,se,fi"},
    {"TH", -420, -420, "th,en"},
    {"TN", -60, -60, "ar,fr"},
    {"TR", -120, -120, "tr,ku,az,av"},
    {"GB", -120, -60, "en,cy,gd"},
    {"US", 180, 540, "en"},
    {"UY", 180, 180, "es"},
    {"VN", -420, -420, "vi,en,fr,zh,km"},
};

}  // namespace

bool KeepsLocaleCurrencySymbol(std::string_view country, int bias_minutes) {
  for (const CountryRow& row : kCountries) {
    if (country != row.country) continue;
    if (bias_minutes < row.lowest_bias || bias_minutes > row.highest_bias) return false;
    // A plain substring test: "en" anywhere in the list counts.
    return std::string_view(row.languages).find("en") != std::string_view::npos;
  }
  return false;
}

FirstRunValues FirstRunValuesFor(const LocaleInfo& locale) {
  FirstRunValues values;
  values.decimal_symbol = locale.decimal_symbol.empty() ? "." : locale.decimal_symbol;
  values.thousands_symbol = locale.thousands_symbol.empty() ? "," : locale.thousands_symbol;
  values.quantity_decimals = 2;
  values.currency_order = locale.positive_currency_mode == 1 || locale.positive_currency_mode == 3;
  values.currency_digits = locale.currency_digits;
  std::string country;
  for (char c : locale.country_code) {
    country += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  values.country = country.empty() ? "US" : country;
  values.currency_symbol = KeepsLocaleCurrencySymbol(values.country, locale.bias_minutes)
                               ? locale.currency_symbol
                               : std::string();
  values.paper_size = values.country == "US" || values.country == "CA" ? kPaperLetter : kPaperA4;
  return values;
}

namespace {

bool HasInit(const Record& options) { return !options.GetText(kInitField).empty(); }

// Whether any of the three sales tables already holds a record.
bool HasSalesRecords(const std::string& folder) {
  namespace fs = std::filesystem;
  for (const char* table : {kTransactionsTable, kDraftsTable, kRefundsTable}) {
    std::error_code error;
    fs::directory_iterator it(fs::path(folder) / table, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
      if (it->path().extension() == ".dat") return true;
    }
  }
  return false;
}

// False when the tax record could not be written (Options is then left unset).
bool WriteFirstRun(Record& options, const std::string& folder, const LocaleInfo& locale) {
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
    WriteTaxSettings(tax, TaxPresetFor(values.country));
    // Options gets Init only after this succeeded (see EnsureFirstRunSettings).
    if (!tax.Flush().ok()) return false;
  }
  options.SetInt(kPaperSizeField, values.paper_size);
  options.SetText(kInitField, "1");
  WriteRoundingPresets(options, values.country);
  return true;
}

}  // namespace

bool EnsureFirstRunSettings(const std::string& folder, const LocaleInfo& locale) {
  Record options(OptionsRecordCipherKey());
  options.OpenOrNew(TablePath(folder, kMiscTable), kOptionsRecord);
  if (HasInit(options)) return false;
  // A folder that cannot be written keeps its defaults; the next start tries again.
  return WriteFirstRun(options, folder, locale) && options.Flush().ok();
}

bool WriteFirstRunSettings(const std::string& folder, const LocaleInfo& locale) {
  Record options(OptionsRecordCipherKey());
  options.OpenOrNew(TablePath(folder, kMiscTable), kOptionsRecord);
  return WriteFirstRun(options, folder, locale) && options.Flush().ok();
}

}  // namespace zentil
