/*
 * Converts between the stored receipt settings and the forms of the two receipt option pages, and
 * checks a form before writing it back. The Open functions load the settings through
 * LoadReceiptSettings and copy them into a form, showing numbers with two decimals. The Save
 * functions run their checks in a fixed order and return the first FieldError before anything is
 * written. After the checks pass, they open or create the receipt record in the Misc table, set
 * each field and flush it. The printing page's save then also deletes the margin-adjust field from
 * the options record.
 */
#include "receipts/receipt_options.h"

#include <cstdio>

#include "money/number_format.h"
#include "money/option_fields.h"
#include "store/record.h"
#include "store/table.h"

namespace zentil {
namespace {

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx), so the notes and footer
// limits are in characters, not bytes; "é" is two bytes but counts as 1.
size_t CharCount(const std::string& text) {
  size_t count = 0;
  for (unsigned char c : text) count += (c & 0xC0) != 0x80;
  return count;
}

// A stored 3 shows as "3.00" and 0.25 as "0.25".
std::string TwoDecimals(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// A typed number: optional spaces, digits with at most one decimal point
// ('.' or ','), nothing else. Negative numbers are not numbers here.
bool IsNumberText(const std::string& text, double* value) {
  // Only spaces are trimmed, not tabs. An empty or all-space text gives npos here and is rejected
  // before `end` is used.
  size_t begin = text.find_first_not_of(' ');
  size_t end = text.find_last_not_of(' ');
  if (begin == std::string::npos) return false;
  bool digit = false, point = false;
  // Accepts at most one separator. A second '.' or ',' falls to the else branch, so "1.2.3" and
  // "1,5.0" are both rejected.
  for (size_t i = begin; i <= end; ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if ((c == '.' || c == ',') && !point) {
      point = true;
    } else {
      return false;
    }
  }
  // A separator with no digit, such as "." or " , ", is rejected. `*value` is written only once
  // the text has passed every check.
  if (!digit) return false;
  std::string plain = text.substr(begin, end - begin + 1);
  // Commas become points so that the text reaches ParseNumber with '.' as its only separator;
  // "0,5" is passed on as "0.5".
  for (char& c : plain) {
    if (c == ',') c = '.';
  }
  *value = ParseNumber(".", plain);
  return true;
}

}  // namespace

ReceiptPageForm OpenReceiptPage(const std::string& folder) {
  ReceiptSettings settings = LoadReceiptSettings(folder);
  ReceiptPageForm form;
  form.captions = settings.captions;
  form.notes_text = settings.notes_text;
  form.notes_align = settings.notes_align;
  form.notes_font_size = settings.notes_font_size;
  form.footer_text = settings.footer_text;
  form.footer_align = settings.footer_align;
  form.footer_font_size = settings.footer_font_size;
  return form;
}

// Checks the notes length, then the footer length, then each caption in kCaptions order. The first
// failure returns at once, so only one error is reported and nothing is stored.
PageSaveResult SaveReceiptPage(const std::string& folder, const ReceiptPageForm& form) {
  PageSaveResult result;
  if (CharCount(form.notes_text) > kMaxNotesLength) {
    result.error = FieldError{kNotesControl, "", "Note comment is too long."};
    return result;
  }
  if (CharCount(form.footer_text) > kMaxFooterLength) {
    result.error = FieldError{kFooterControl, "", "Foot comment is too long."};
    return result;
  }
  for (int i = 0; i < kCaptionCount; ++i) {
    // Only an empty caption is rejected; a caption made of spaces passes.
    if (form.captions[i].empty()) {
      result.error =
          FieldError{kCaptions[i].key, "", std::string(kCaptions[i].label) + " cannot be blank."};
      return result;
    }
  }
  Record record;
  // OpenOrNew lets the first save of a business create the receipt record.
  record.OpenOrNew(TablePath(folder, kMiscTable), kReceiptRecord);
  for (int i = 0; i < kCaptionCount; ++i) record.SetText(kCaptions[i].key, form.captions[i]);
  record.SetText(kNotesTextKey, form.notes_text);
  record.SetInt(kNotesAlignKey, form.notes_align);
  record.SetInt(kNotesFontSizeKey, form.notes_font_size);
  record.SetText(kFooterTextKey, form.footer_text);
  record.SetInt(kFooterAlignKey, form.footer_align);
  record.SetInt(kFooterFontSizeKey, form.footer_font_size);
  // `saved` reflects only the flush. When the flush fails, `error` stays empty, so the caller sees
  // neither a save nor an error.
  result.saved = record.Flush().ok();
  return result;
}

ReceiptPrintingPageForm OpenReceiptPrintingPage(const std::string& folder) {
  ReceiptSettings settings = LoadReceiptSettings(folder);
  ReceiptPrintingPageForm form;
  form.small_receipt = settings.small_receipt;
  form.show_name = settings.show_name;
  // A stored width that matches no entry is shown as the 3-inch choice.
  form.paper_width = FindPaperWidthChoice(settings.small_paper_width);
  form.margin_sides = TwoDecimals(settings.small_margin_sides);
  form.margin_top_bottom = TwoDecimals(settings.small_margin_top_bottom);
  form.logo_height = TwoDecimals(settings.logo_height);
  form.print_to_default_printer = settings.print_to_default_printer;
  form.receipt_duplication = settings.receipt_duplication;
  return form;
}

PageSaveResult SaveReceiptPrintingPage(const std::string& folder,
                                       const ReceiptPrintingPageForm& form) {
  PageSaveResult result;
  double logo_height = 0;
  // The logo height is checked even when no roll is chosen. IsNumberText rejects '-', so a
  // negative height fails here, while zero passes.
  if (!IsNumberText(form.logo_height, &logo_height)) {
    result.error = FieldError{kLogoHeightControl, "", "Must be positive number."};
    return result;
  }
  double sides = 0, top_bottom = 0;
  // Margins are read only for a roll. Otherwise `sides` and `top_bottom` stay 0 and are not
  // written.
  if (form.small_receipt) {
    // Binds each margin's text to its control and its output variable, so both margins go through
    // one check.
    struct Margin {
      const std::string& text;
      const char* control;
      double* value;
    } margins[] = {{form.margin_sides, kSmallMarginSidesControl, &sides},
                   {form.margin_top_bottom, kSmallMarginTopBottomControl, &top_bottom}};
    for (const Margin& margin : margins) {
      // A minus sign is let through to the range check, which names it.
      std::string text = margin.text;
      // Only the first '-' is removed. "-0.5" becomes 0.5, is negated back to -0.5 and fails the
      // range check with the "Invalid Margin" title. "--1" still holds a '-' and fails as not a
      // number.
      bool negative = text.find('-') != std::string::npos;
      if (negative) text.erase(text.find('-'), 1);
      if (!IsNumberText(text, margin.value)) {
        result.error = FieldError{margin.control, "", "The margin must be positive number."};
        return result;
      }
      if (negative) *margin.value = -*margin.value;
      // Both ends are accepted: 0 and 4 pass, while 4.01 fails.
      if (*margin.value < 0 || *margin.value > 4) {
        result.error = FieldError{margin.control, "Invalid Margin",
                                  "The margin must be positive and less than 4."};
        return result;
      }
    }
  }
  Record record;
  record.OpenOrNew(TablePath(folder, kMiscTable), kReceiptRecord);
  record.SetInt(kSmallReceiptKey, form.small_receipt ? 1 : 0);
  record.SetInt(kShowNameKey, form.show_name ? 1 : 0);
  // An out-of-range index falls back to entry 2 (3 inches). The entry's inches are stored, so
  // choosing the last entry stores 8.25.
  int paper = form.paper_width >= 0 && form.paper_width < 7 ? form.paper_width : 2;
  record.SetDouble(kSmallPaperWidthKey, kPaperWidths[paper].inches);
  if (form.small_receipt) {
    record.SetDouble(kSmallMarginSidesKey, sides);
    record.SetDouble(kSmallMarginTopBottomKey, top_bottom);
  }
  record.SetDouble(kLogoHeightKey, logo_height);
  record.SetInt(kPrintToDefaultPrinterKey, form.print_to_default_printer ? 1 : 0);
  // The duplication choice is written only when printing to the default printer.
  if (form.print_to_default_printer) {
    record.SetInt(kReceiptDuplicationKey, form.receipt_duplication ? 1 : 0);
  }
  // A failed flush returns before the options record is touched, with `saved` false and no error.
  if (!record.Flush().ok()) return result;
  Record options(OptionsRecordCipherKey());
  // The deletion happens only when the options record already exists; `saved` is set to true
  // either way.
  if (options.Open(TablePath(folder, kMiscTable), kOptionsRecord)) {
    options.Delete(kMarginAdjustSettingField);
  }
  result.saved = true;
  return result;
}

// True only for button 0, "Continue"; Cancel or any other result gives false.
bool ConfirmPreviewSave(Prompter& prompter) {
  return prompter.Ask("Confirm Save",
                      "In order to preview, the settings must be saved first. Do you want to "
                      "continue?",
                      {"Continue", "Cancel"}, PromptIcon::kQuestion) == 0;
}

}  // namespace zentil
