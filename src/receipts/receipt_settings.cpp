/*
 * Loads a business's receipt settings and the full receipt context from its folder, keeping the
 * defaults declared with the types wherever a record or field is missing. LoadReceiptContext calls
 * LoadReceiptSettings, then adds the company, currency, tax names and, from the options record,
 * the full-page margins and paper size.
 */
#include "receipts/receipt_settings.h"

#include "money/option_fields.h"
#include "money/tax_settings.h"
#include "store/record.h"
#include "store/table.h"

namespace zentil {

int FindPaperWidthChoice(double stored_inches) {
  // Widths are compared as truncated hundredths: 3.25 gives 325 and selects entry 3. When nothing
  // matches, entry 2 (3 inches) is returned.
  int stored = static_cast<int>(stored_inches * 100);
  for (int i = 0; i < 7; ++i) {
    if (static_cast<int>(kPaperWidths[i].inches * 100) == stored) return i;
  }
  return 2;
}

ReceiptSettings::ReceiptSettings() {
  // Fills every caption with its default, so settings built without a record still print captions.
  for (int i = 0; i < kCaptionCount; ++i) captions[i] = kCaptions[i].default_text;
}

ReceiptSettings LoadReceiptSettings(const std::string& folder) {
  ReceiptSettings settings;
  Record record;
  // When the receipt record cannot be opened, every default is returned unchanged.
  if (!record.Open(TablePath(folder, kMiscTable), kReceiptRecord)) return settings;
  for (int i = 0; i < kCaptionCount; ++i) {
    settings.captions[i] = record.GetShortText(kCaptions[i].key, kCaptions[i].default_text);
  }
  settings.notes_text = record.GetText(kNotesTextKey, kDefaultNotesText);
  settings.notes_align = record.GetInt(kNotesAlignKey, kAlignCenter);
  settings.notes_font_size = record.GetInt(kNotesFontSizeKey, kFontSizeNormal);
  settings.footer_text = record.GetText(kFooterTextKey, kDefaultFooterText);
  settings.footer_align = record.GetInt(kFooterAlignKey, kAlignCenter);
  settings.footer_font_size = record.GetInt(kFooterFontSizeKey, kFontSizeNormal);
  settings.small_receipt = record.GetFlag(kSmallReceiptKey);
  settings.show_name = record.GetFlag(kShowNameKey);
  settings.small_paper_width = record.GetDouble(kSmallPaperWidthKey, 3.0);
  settings.small_margin_sides = record.GetDouble(kSmallMarginSidesKey, 0.25);
  settings.small_margin_top_bottom = record.GetDouble(kSmallMarginTopBottomKey, 0.1);
  settings.logo_height = record.GetDouble(kLogoHeightKey, 0.75);
  settings.print_to_default_printer = record.GetFlag(kPrintToDefaultPrinterKey);
  settings.receipt_duplication = record.GetFlag(kReceiptDuplicationKey);
  return settings;
}

ReceiptContext LoadReceiptContext(const std::string& folder) {
  ReceiptContext context;
  context.settings = LoadReceiptSettings(folder);
  context.company = LoadCompanyInfo(folder);
  context.currency = LoadCurrencyFormat(folder);
  TaxSettings taxes = LoadTaxSettings(folder);
  context.tax_names = taxes.names;
  Record options(OptionsRecordCipherKey());
  // The options record is opened with its cipher key. When it cannot be opened, the margins stay
  // at 0.75 inch and the paper size at 0 (A4).
  if (options.Open(TablePath(folder, kMiscTable), kOptionsRecord)) {
    context.margin_sides = options.GetDouble(kMarginSidesField, 0.75);
    context.margin_top_bottom = options.GetDouble(kMarginTopBottomField, 0.75);
    context.paper_size = options.GetInt(kPaperSizeField, 0);
  }
  return context;
}

}  // namespace zentil
