// Engine forms of the options dialog's regional page (currency, numbers,
// printed dates, paper, margins, rounding) and taxes page. The dialog copies
// its widgets into a form, calls Save* and shows what comes back. UI thread.
#ifndef ZENTIL_MONEY_OPTIONS_PAGES_H_
#define ZENTIL_MONEY_OPTIONS_PAGES_H_

#include <array>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/field_error.h"
#include "platform/prompter.h"

namespace zentil {

// Control identifiers used in FieldError::field.
inline constexpr char kCurrencySymbolControl[] = "CurrencySymbol";
inline constexpr char kDecimalSymbolControl[] = "DecimalSymbol";
inline constexpr char kQuantityDecimalsControl[] = "QuantityDecimals";
inline constexpr char kMarginSidesControl[] = "MarginSides";
inline constexpr char kMarginTopBottomControl[] = "MarginTopBottom";
inline constexpr char kTaxNameControls[3][9] = {"TaxName1", "TaxName2", "TaxName3"};
inline constexpr char kTaxRateControls[3][9] = {"TaxRate1", "TaxRate2", "TaxRate3"};

// The outcome of saving a page: saved, refused at a field, or ended by the
// user ("Cancel" in a question) with neither.
struct PageSaveResult {
  bool saved = false;
  std::optional<FieldError> error;
};

// ---- Regional page ----

struct PrintedDateChoice {
  int format;
  int order;
  const char* separator;
};
// The 17 entries of the printed-date list.
inline constexpr PrintedDateChoice kPrintedDateChoices[17] = {
    {0, 1, " "}, {1, 1, " "}, {2, 0, "/"}, {2, 1, "/"}, {2, 2, "/"}, {3, 0, "/"},
    {3, 1, "/"}, {2, 0, "-"}, {2, 1, "-"}, {2, 2, "-"}, {3, 0, "-"}, {3, 1, "-"},
    {2, 0, "."}, {2, 1, "."}, {2, 2, "."}, {3, 0, "."}, {3, 1, "."}};
// Each entry shown as `date` formatted with it.
std::vector<std::string> PrintedDateChoiceTexts(std::time_t date);
// The entry matching a stored format, order and separator, or -1.
int FindPrintedDateChoice(int date_format, int date_order, std::string_view separator);

const std::vector<std::string>& CurrencyOrderChoices();   // "$18.00", "18.00$"
const std::vector<std::string>& CurrencyDigitsChoices();  // "$18" ... "$18.000"
const std::vector<std::string>& PaperSizeChoices();       // "A4", "Letter", "Legal"

struct RegionalPageForm {
  std::string currency_symbol;
  int currency_order = 0;
  int currency_digits = 2;
  std::string decimal_symbol;
  std::string thousands_symbol;
  int rounding_type = 0;
  int rounding_interval = -1;  // index into the interval list, -1 none chosen
  int rounding_rule = 0;
  bool rounding_individually = false;
  int date_choice = -1;  // index into kPrintedDateChoices, -1 none
  int paper_size = 0;
  std::string quantity_decimals;  // as typed
  std::string margin_sides;       // as typed, shown with "%.2f"
  std::string margin_top_bottom;
};

// The controls' values when the page opens; deletes MarginAdjustSetting.
RegionalPageForm OpenRegionalPage(const std::string& folder);
// The hint shown while typing a decimal symbol longer than one character
// ("Enter a single character decimal symbol."); it never blocks saving.
std::optional<FieldError> DecimalSymbolHint(std::string_view decimal_symbol);
// Checks and stores the page in order; the fields stored before a failed
// check stay written. Digit and quantity-decimal changes are confirmed
// through `prompter`.
PageSaveResult SaveRegionalPage(const std::string& folder, const RegionalPageForm& form,
                                Prompter& prompter);

// ---- Taxes page ----

const std::vector<std::string>& TaxCountChoices();  // "None" ... "Triple 3 Rate"
inline constexpr char kNoTaxChoice[] = "No Tax";

struct TaxesPageForm {
  int tax_system = 0;                // index of the count list
  std::array<std::string, 3> names;  // rows 1..3
  std::array<std::string, 3> rates;  // as typed, shown with "%.2f"
  int default_rate = 0;              // index of the default list
  bool inclusive = false;
};

// Loads the page; rates are shown with two decimals and `decimal_symbol`.
TaxesPageForm OpenTaxesPage(const std::string& folder, std::string_view decimal_symbol);
// Whether row `row` (0..2) is enabled for the form's count.
bool TaxRowEnabled(const TaxesPageForm& form, int row);
// "No Tax" then the names of the rows in use.
std::vector<std::string> DefaultTaxChoices(const TaxesPageForm& form);
// A new count: the rows in use and the default list follow at once; a default
// beyond the count falls back to "No Tax".
void SetTaxCount(TaxesPageForm& form, int count);
// Digits with at most one decimal symbol (thousands symbols ignored, no sign),
// not above 100.
bool IsValidTaxRate(std::string_view text, std::string_view decimal_symbol,
                    std::string_view thousands_symbol);
// Checks and stores the rows in use in order; rows beyond the count are left
// as stored. Fields stored before a failed check stay written.
PageSaveResult SaveTaxesPage(const std::string& folder, const TaxesPageForm& form,
                             std::string_view decimal_symbol, std::string_view thousands_symbol);

}  // namespace zentil

#endif  // ZENTIL_MONEY_OPTIONS_PAGES_H_
