// Engine forms of the options dialog's two receipt pages: "Receipt"
// (captions, notes, footer) and "Receipt Printing" (roll paper, margins, logo,
// printing choices). The dialog copies its controls into a form, calls Save*
// and shows the FieldError that comes back. UI thread.
#ifndef ZENTIL_RECEIPTS_RECEIPT_OPTIONS_H_
#define ZENTIL_RECEIPTS_RECEIPT_OPTIONS_H_

#include <array>
#include <string>

#include "money/options_pages.h"
#include "platform/prompter.h"
#include "receipts/receipt_settings.h"

namespace zentil {

// Control identifiers used in FieldError::field; a caption's control is its key.
inline constexpr char kNotesControl[] = "NotesText";
inline constexpr char kFooterControl[] = "FooterText";
inline constexpr char kLogoHeightControl[] = "LogoHeight";
inline constexpr char kSmallMarginSidesControl[] = "SmallReceiptMarginSides";
inline constexpr char kSmallMarginTopBottomControl[] = "SmallReceiptMarginTopBottom";

// Longest notes and footer texts kept, in characters.
inline constexpr size_t kMaxNotesLength = 1000;
inline constexpr size_t kMaxFooterLength = 1000;

struct ReceiptPageForm {
  std::array<std::string, kCaptionCount> captions;  // in the order of kCaptions
  std::string notes_text;
  int notes_align = kAlignCenter;
  int notes_font_size = kFontSizeNormal;
  std::string footer_text;
  int footer_align = kAlignCenter;
  int footer_font_size = kFontSizeNormal;
};

ReceiptPageForm OpenReceiptPage(const std::string& folder);
// Checks the notes, the footer and every caption, then stores the page.
PageSaveResult SaveReceiptPage(const std::string& folder, const ReceiptPageForm& form);

struct ReceiptPrintingPageForm {
  bool small_receipt = false;
  bool show_name = false;
  int paper_width = 2;       // index into kPaperWidths
  std::string margin_sides;  // as typed, shown with "%.2f"
  std::string margin_top_bottom;
  std::string logo_height;
  bool print_to_default_printer = false;
  bool receipt_duplication = false;
};

ReceiptPrintingPageForm OpenReceiptPrintingPage(const std::string& folder);
// Checks the logo height and, for a roll, its margins, then stores the page;
// the store copy choice is stored only while printing goes to the default
// printer. A successful save deletes MarginAdjustSetting from Misc/Options.
PageSaveResult SaveReceiptPrintingPage(const std::string& folder,
                                       const ReceiptPrintingPageForm& form);

// The preview buttons save first: "Confirm Save" with "Continue" and
// "Cancel". True to go on.
bool ConfirmPreviewSave(Prompter& prompter);

}  // namespace zentil

#endif  // ZENTIL_RECEIPTS_RECEIPT_OPTIONS_H_
