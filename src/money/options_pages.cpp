/*
 * Backs the options dialog's regional and taxes pages. Open* reads the Misc table's Options or Tax
 * record into a form of display strings and indexes. Save* checks the form field by field, setting
 * each value on a Record as soon as it passes. When a check fails or the user declines a question,
 * StoreThenRefuse flushes what has been set so far and returns the field error, or no error for a
 * decline. When every check passes, a single final Flush writes the record. Typed numbers are read
 * with ParseNumber and shown with two decimals through FormatPercent from number_format.
 */
#include "money/options_pages.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "money/currency_format.h"
#include "money/number_format.h"
#include "money/option_fields.h"
#include "money/rounding.h"
#include "money/tax_settings.h"
#include "money/text_util.h"
#include "platform/text.h"
#include "platform/utf16.h"
#include "store/record.h"
#include "store/table.h"

namespace zentil {
namespace {

// The limit is counted in UTF-16 code units by SaveRegionalPage, not in bytes.
constexpr size_t kMaxCurrencySymbolChars = 5;
// Matches the "between 0 and 6" refusal text, so the two must change together.
constexpr int kMaxQuantityDecimals = 6;
// Shown for either margin when the Options record has no stored value.
constexpr double kDefaultMargin = 0.75;
// Both margin limits are exclusive: a side margin of exactly 20 or a top/bottom margin of exactly
// 4 is refused.
constexpr double kMaxSideMargin = 20;
constexpr double kMaxTopBottomMargin = 4;

// Asked only when the chosen currency digits differ from the stored ones.
constexpr char kDigitChangeTitle[] = "Confirm Digit Change";
constexpr char kDigitChangeText[] =
    "Changing the currency digits will corrupt any amounts already entered in existing items "
    "and transactions. Are you sure you want to proceed?";
// Asked only when the quantity decimals are lowered below the stored count.
constexpr char kDisplayRoundingTitle[] = "Confirm Display Rounding";
constexpr char kDisplayRoundingText[] =
    "Reducing the number of decimal places in the Quantity field will not change sales totals "
    "but will result in rounding when displaying previously entered records. Are you sure you "
    "wish to reduce the number of decimal spaces in the Quantity field?";

// A whole number without sign, as a number box accepts it.
std::optional<int> ParseWholeNumber(std::string_view text) {
  // Surrounding space is allowed, but std::from_chars must consume the rest entirely: "3x" and
  // out-of-range values give nullopt. "-3" parses, and SaveRegionalPage's range check refuses it.
  text = Trim(text);
  if (text.empty()) return std::nullopt;
  int value = 0;
  auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

// A signed decimal number: digits with at most one decimal point, which may
// be "." or the first character of `decimal_symbol`.
bool IsNumber(std::string_view text, std::string_view decimal_symbol) {
  // Example with ",": "1,5", "1.5" and "-2" pass; "1,5.0", "-" and "" fail because they have a
  // second point or no digit.
  text = Trim(text);
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  const std::string_view decimal = money_internal::FirstChar(decimal_symbol);
  bool digit = false;
  bool point = false;
  size_t i = 0;
  while (i < text.size()) {
    if (std::isdigit(static_cast<unsigned char>(text[i]))) {
      digit = true;
      ++i;
    } else if (!point && text[i] == '.') {
      point = true;
      ++i;
    } else if (!point && !decimal.empty() && text.substr(i, decimal.size()) == decimal) {
      point = true;
      i += decimal.size();
    } else {
      return false;
    }
  }
  return digit;
}

// Reuses FormatPercent's two-place text and drops the trailing "%": 0.75 with "." gives "0.75".
std::string TwoDecimals(double value, std::string_view decimal_symbol) {
  std::string text = FormatPercent(decimal_symbol, value);
  text.pop_back();  // the "%"
  return text;
}

// The search resumes at the erase position, so adjacent copies are removed as well: "1,,000"
// without "," becomes "1000".
std::string RemoveAll(std::string_view text, std::string_view part) {
  std::string out(text);
  // An empty part would match at every position and never advance.
  if (part.empty()) return out;
  for (size_t pos = out.find(part); pos != std::string::npos; pos = out.find(part, pos)) {
    out.erase(pos, part.size());
  }
  return out;
}

// A refusal at a field, with saved false; the title may be empty.
PageSaveResult Refuse(std::string field, std::string title, std::string message) {
  return PageSaveResult{false, FieldError{std::move(field), std::move(title), std::move(message)}};
}

// A refusal (or a declined question, with no message) ends a save; the steps
// stored before it are still written. A write that fails then is not worth a
// second message.
PageSaveResult StoreThenRefuse(Record& record, std::string field = "", std::string title = "",
                               std::string message = "") {
  // The Discard call keeps a failed write from surfacing as a second error after the refusal.
  if (!record.Flush().ok()) record.Discard();
  // With no field, the result is the user-declined outcome: neither saved nor an error.
  if (field.empty()) return PageSaveResult{};
  return Refuse(std::move(field), std::move(title), std::move(message));
}

}  // namespace

// Texts come out in table order, so a list index is also an index into kPrintedDateChoices.
std::vector<std::string> PrintedDateChoiceTexts(std::time_t date) {
  std::vector<std::string> texts;
  for (const PrintedDateChoice& choice : kPrintedDateChoices) {
    texts.push_back(FormatPrintedDate(choice.format, choice.order, choice.separator, date));
  }
  return texts;
}

// Separators are compared by content. Stored combinations missing from the table, such as format 1
// with order 0, give -1, and the page then shows no choice.
int FindPrintedDateChoice(int date_format, int date_order, std::string_view separator) {
  for (int i = 0; i < static_cast<int>(std::size(kPrintedDateChoices)); ++i) {
    const PrintedDateChoice& choice = kPrintedDateChoices[i];
    if (choice.format == date_format && choice.order == date_order &&
        separator == choice.separator) {
      return i;
    }
  }
  return -1;
}

// The function-local static is built once, so the returned reference stays valid for the program's
// life; list index 0 places the symbol first, matching currency_order.
const std::vector<std::string>& CurrencyOrderChoices() {
  static const std::vector<std::string> kChoices = {"$18.00", "18.00$"};
  return kChoices;
}

// The list index equals the currency digit count stored in CurrencyDigits.
const std::vector<std::string>& CurrencyDigitsChoices() {
  static const std::vector<std::string> kChoices = {"$18", "$18.0", "$18.00", "$18.000"};
  return kChoices;
}

// The index matches kPaperA4, kPaperLetter and kPaperLegal.
const std::vector<std::string>& PaperSizeChoices() {
  static const std::vector<std::string> kChoices = {"A4", "Letter", "Legal"};
  return kChoices;
}

RegionalPageForm OpenRegionalPage(const std::string& folder) {
  // Both Open and Save use the options record's cipher key, so they read and write the record the
  // same way.
  Record options(OptionsRecordCipherKey());
  options.OpenOrNew(TablePath(folder, kMiscTable), kOptionsRecord);
  // The field is removed before reading and written out by the flush below.
  options.Delete(kMarginAdjustSettingField);
  const CurrencyFormat format = ReadCurrencyFormat(options);
  const RoundingSettings rounding = ReadRoundingSettings(options);

  RegionalPageForm form;
  form.currency_symbol = format.currency_symbol;
  form.currency_order = format.currency_order;
  form.currency_digits = format.currency_digits;
  form.decimal_symbol = format.decimal_symbol;
  form.thousands_symbol = format.thousands_symbol;
  form.rounding_type = rounding.type;
  form.rounding_interval = rounding.interval_index;
  form.rounding_rule = rounding.rule;
  form.rounding_individually = rounding.individually;
  form.date_choice =
      FindPrintedDateChoice(format.date_format, format.date_order, format.date_separator);
  form.paper_size = options.GetInt(kPaperSizeField, 0);
  // Shown as text because the page edits it in a free-typed box that SaveRegionalPage parses back.
  form.quantity_decimals = std::to_string(format.quantity_decimals);
  // Margins are shown with "." whatever the decimal symbol is. IsNumber accepts "." on save, so
  // the unchanged text still passes.
  form.margin_sides = TwoDecimals(options.GetDouble(kMarginSidesField, kDefaultMargin), ".");
  form.margin_top_bottom =
      TwoDecimals(options.GetDouble(kMarginTopBottomField, kDefaultMargin), ".");
  // Opening the page clears the margin-adjust mark; a folder that cannot be
  // written keeps it, which only shows the page as before.
  if (!options.Flush().ok()) options.Discard();
  return form;
}

std::optional<FieldError> DecimalSymbolHint(std::string_view decimal_symbol) {
  // Empty and one-character symbols give no hint; SaveRegionalPage stores an empty symbol as ".".
  if (money_internal::CharCount(decimal_symbol) <= 1) return std::nullopt;
  return FieldError{kDecimalSymbolControl, "", "Enter a single character decimal symbol."};
}

PageSaveResult SaveRegionalPage(const std::string& folder, const RegionalPageForm& form,
                                Prompter& prompter) {
  // Each step stores its fields before the next check; a refusal ends the
  // save but what was stored is still written.
  Record options(OptionsRecordCipherKey());
  options.OpenOrNew(TablePath(folder, kMiscTable), kOptionsRecord);

  // This check runs before any field is set, so a refusal here flushes the record unchanged.
  if (Utf16Length(form.currency_symbol) > kMaxCurrencySymbolChars) {
    return StoreThenRefuse(options, kCurrencySymbolControl, "",
                           "Please enter a shorter currency symbol.");
  }
  options.SetText(kCurrencySymbolField, form.currency_symbol);
  options.SetInt(kCurrencyOrderField, form.currency_order);

  // Stored amounts are never converted, so a digit change needs consent.
  if (form.currency_digits != options.GetInt(kCurrencyDigitsField, 2)) {
    int answer = prompter.Ask(kDigitChangeTitle, kDigitChangeText, {"Change", "Don't Change"},
                              PromptIcon::kWarning);
    if (answer == 0) options.SetInt(kCurrencyDigitsField, form.currency_digits);
  }

  // An empty decimal symbol is stored as ".".
  options.SetText(kDecimalSymbolField, form.decimal_symbol.empty() ? "." : form.decimal_symbol);
  options.SetText(kThousandsSymbolField, form.thousands_symbol);

  // An out-of-range choice, including -1, leaves the stored printed-date fields as they were.
  if (form.date_choice >= 0 &&
      form.date_choice < static_cast<int>(std::size(kPrintedDateChoices))) {
    const PrintedDateChoice& choice = kPrintedDateChoices[form.date_choice];
    options.SetInt(kPrintedDateFormatField, choice.format);
    options.SetInt(kPrintedDateOrderField, choice.order);
    options.SetText(kPrintedDateSeparatorField, choice.separator);
  }
  options.SetInt(kPaperSizeField, form.paper_size);

  // Example: "3" passes, while "7", "-1" and "abc" are refused with the range message.
  std::optional<int> decimals = ParseWholeNumber(form.quantity_decimals);
  if (!decimals || *decimals < 0 || *decimals > kMaxQuantityDecimals) {
    return StoreThenRefuse(options, kQuantityDecimalsControl, "Invalid Value",
                           "The value must be between 0 and 6.");
  }
  // Lowering the count only needs a question; "Cancel" ends the save with no error, and the fields
  // set above are still written.
  if (*decimals < options.GetInt(kQuantityDecimalsField, 0)) {
    int answer = prompter.Ask(kDisplayRoundingTitle, kDisplayRoundingText, {"Confirm", "Cancel"},
                              PromptIcon::kQuestion);
    if (answer != 0) return StoreThenRefuse(options);
  }
  options.SetInt(kQuantityDecimalsField, *decimals);

  const std::string& decimal = form.decimal_symbol;
  // Margins are checked against the decimal symbol typed on this page, not the stored one.
  if (!IsNumber(form.margin_sides, decimal)) {
    return StoreThenRefuse(options, kMarginSidesControl, "", "Must be positive number.");
  }
  const double sides = ParseNumber(decimal, form.margin_sides);
  // IsNumber accepts a sign, so "-1" reaches this point and is refused as an invalid margin.
  if (sides < 0 || sides >= kMaxSideMargin) {
    return StoreThenRefuse(options, kMarginSidesControl, "Invalid Margin",
                           "The margin must be positive and less than 20.");
  }
  // Both margins are checked before either is stored, so a bad top/bottom value leaves the old
  // side margin in place too.
  if (!IsNumber(form.margin_top_bottom, decimal)) {
    return StoreThenRefuse(options, kMarginTopBottomControl, "", "Must be positive number.");
  }
  const double top_bottom = ParseNumber(decimal, form.margin_top_bottom);
  if (top_bottom < 0 || top_bottom >= kMaxTopBottomMargin) {
    return StoreThenRefuse(options, kMarginTopBottomControl, "Invalid Margin",
                           "The margin must be positive and less than 4.");
  }
  options.SetDouble(kMarginSidesField, sides);
  options.SetDouble(kMarginTopBottomField, top_bottom);

  options.SetInt(kRoundingTypeField, form.rounding_type);
  // With no rounding, only the type is stored; the interval, rule and per-line flag keep their
  // stored values.
  if (form.rounding_type != kRoundingNone) {
    options.SetInt(kRoundingIntervalField, form.rounding_interval);
    options.SetInt(kRoundingRuleField, form.rounding_rule);
    options.SetOrDeleteFlag(kRoundingIndividuallyField, form.rounding_individually);
  }
  // A final write failure is reported on the first control of the page.
  if (Status saved = options.Flush(); !saved.ok())
    return Refuse(kCurrencySymbolControl, "", SaveFailedText(saved));
  return PageSaveResult{true, std::nullopt};
}

// The list index equals the number of tax slots in use, which is what TaxSystem stores.
const std::vector<std::string>& TaxCountChoices() {
  static const std::vector<std::string> kChoices = {"None", "Single 1 Rate", "Dual 2 Rate",
                                                    "Triple 3 Rate"};
  return kChoices;
}

TaxesPageForm OpenTaxesPage(const std::string& folder, std::string_view decimal_symbol) {
  const TaxSettings settings = LoadTaxSettings(folder);
  TaxesPageForm form;
  // Out-of-range stored counts are shown as the nearest valid count.
  form.tax_system = std::clamp(settings.tax_system, 0, 3);
  for (int i = 0; i < 3; ++i) {
    form.names[i] = settings.names[i];
    form.rates[i] = TwoDecimals(settings.rates[i], decimal_symbol);
  }
  // default_rate indexes the DefaultTaxChoices list, where 0 is "No Tax" and k is slot k, so its
  // valid range is 0..tax_system.
  form.default_rate = settings.default_rate >= 0 && settings.default_rate <= form.tax_system
                          ? settings.default_rate
                          : 0;
  form.inclusive = settings.inclusive;
  return form;
}

// Rows 0..tax_system-1 are enabled: a count of 2 enables rows 0 and 1.
bool TaxRowEnabled(const TaxesPageForm& form, int row) { return row >= 0 && row < form.tax_system; }

std::vector<std::string> DefaultTaxChoices(const TaxesPageForm& form) {
  std::vector<std::string> choices = {kNoTaxChoice};
  for (int row = 0; row < 3; ++row) {
    // Disabled rows are left out, so list index k still names slot k because rows fill from the
    // first.
    if (TaxRowEnabled(form, row)) choices.push_back(form.names[row]);
  }
  return choices;
}

void SetTaxCount(TaxesPageForm& form, int count) {
  form.tax_system = std::clamp(count, 0, 3);
  // Example: a default of 3 with the count set to 1 falls back to 0 ("No Tax"); a default of 1 is
  // kept.
  if (form.default_rate < 0 || form.default_rate > form.tax_system) form.default_rate = 0;
}

bool IsValidTaxRate(std::string_view text, std::string_view decimal_symbol,
                    std::string_view thousands_symbol) {
  const std::string_view decimal = money_internal::FirstChar(decimal_symbol);
  // When the thousands and decimal symbols are equal, nothing is removed, so the symbol reads as
  // the decimal point.
  std::string digits =
      thousands_symbol == decimal_symbol ? std::string(text) : RemoveAll(text, thousands_symbol);
  bool any_digit = false;
  bool point = false;
  for (size_t i = 0; i < digits.size();) {
    if (digits[i] >= '0' && digits[i] <= '9') {
      any_digit = true;
      ++i;
    } else if (!point && !decimal.empty() && digits.compare(i, decimal.size(), decimal) == 0) {
      point = true;
      i += decimal.size();
    } else {
      return false;  // a sign, a second decimal symbol or any other character
    }
  }
  // Example with "." and ",": "1,250.5" becomes "1250.5", which parses to 1250.5 and fails; "12.5"
  // and "0" pass.
  return any_digit && ParseNumber(decimal_symbol, digits) <= 100;
}

PageSaveResult SaveTaxesPage(const std::string& folder, const TaxesPageForm& form,
                             std::string_view decimal_symbol, std::string_view thousands_symbol) {
  // Fields stored before a refused row are still written.
  Record tax;
  tax.OpenOrNew(TablePath(folder, kMiscTable), kTaxRecord);
  // The clamped count is stored first, so even a refused row leaves the new count written.
  const int count = std::clamp(form.tax_system, 0, 3);
  tax.SetInt(kTaxSystemField, count);
  for (int row = 0; row < count; ++row) {
    if (form.names[row].empty()) {
      // Each row is stored name first, so a refused rate still leaves that row's name written.
      return StoreThenRefuse(tax, kTaxNameControls[row], "", "Please provide a tax name.");
    }
    tax.SetText(kTaxNameFields[row], form.names[row]);
    if (!IsValidTaxRate(form.rates[row], decimal_symbol, thousands_symbol)) {
      return StoreThenRefuse(tax, kTaxRateControls[row], "",
                             "Please enter a valid tax rate percentage between 0 and 100.");
    }
    // The same stripping as IsValidTaxRate, so the stored rate is the value that was checked.
    const std::string digits = thousands_symbol == decimal_symbol
                                   ? form.rates[row]
                                   : RemoveAll(form.rates[row], thousands_symbol);
    tax.SetDouble(kTaxRateFields[row], ParseNumber(decimal_symbol, digits));
  }
  // The default is stored as given, without checking it against the count; SetTaxCount and
  // OpenTaxesPage keep it in range.
  tax.SetInt(kDefaultRateField, form.default_rate);
  tax.SetFlag(kTaxInclusiveField, form.inclusive);
  // A write failure is reported on the first tax name control.
  if (Status saved = tax.Flush(); !saved.ok())
    return Refuse(kTaxNameControls[0], "", SaveFailedText(saved));
  return PageSaveResult{true, std::nullopt};
}

}  // namespace zentil
