// The receipt settings of a business (Misc/Receipt): every caption printed on
// a receipt, the notes and footer, the roll paper and the printing choices,
// each with its default, plus what else the receipt layout reads (company,
// full-page margins and paper, tax names, number formats). Loaded on any
// thread; the values are plain data.
#ifndef ZENTIL_RECEIPTS_RECEIPT_SETTINGS_H_
#define ZENTIL_RECEIPTS_RECEIPT_SETTINGS_H_

#include <array>
#include <string>

#include "money/currency_format.h"
#include "pdf/company_block.h"

namespace zentil {

// The captions in the order the option page lists them.
enum class Caption {
  kReceiptTitle,
  kQuantityCol,
  kItemCodeCol,
  kDescriptionCol,
  kUnitPriceCol,
  kDiscountCol,
  kLineTotalCol,
  kTransactionNumber,
  kIssueDate,
  kIssueTime,
  kSalesperson,
  kSubtotal,
  kShipping,
  kCouponSavings,
  kTotalAmount,
  kAmountTendered,
  kRounding,
  kChange,
  kRefundNumber,
  kTransactionReference,
  kStoreCopy,
};
inline constexpr int kCaptionCount = 21;

struct CaptionInfo {
  const char* key;           // field of Misc/Receipt
  const char* default_text;  // printed when the field is absent
  const char* label;         // shown on the option page
};
inline constexpr CaptionInfo kCaptions[kCaptionCount] = {
    {"ReceiptTitle", "Receipt", "Receipt Title"},
    {"QuantityColTitle", "Qty", "Quantity Column"},
    {"ItemCodeColTitle", "Item Code", "Item Code Column"},
    {"DescriptionColTitle", "Description", "Description Column"},
    {"UnitPriceColTitle", "Unit Price", "Unit Price Column"},
    {"DiscountColTitle", "Discount", "Discount Column"},
    {"LineTotalColTitle", "Total", "Line Total Column"},
    {"TransactionNumberTitle", "Transaction", "Transaction Number"},
    {"IssueDateTitle", "Issue Date", "Issue Date"},
    {"IssueTimeTitle", "Time", "Issue Time"},
    {"SalespersonTitle", "Salesperson", "Salesperson"},
    {"SubtotalTitle", "Subtotal", "Subtotal"},
    {"ShippingTitle", "Shipping", "Shipping"},
    {"CouponSavingsTitle", "Coupon Savings", "Coupon Savings"},
    {"TotalAmountTitle", "Total Amount", "Total Amount"},
    {"AmountTenderedTitle", "Amount Tendered", "Amount Tendered"},
    {"RoundingTitle", "Rounding", "Rounding"},
    {"ChangeTitle", "Change", "Change"},
    {"RefundNumberTitle", "Refund Number", "Refund Number"},
    {"TransactionReferenceTitle", "Transaction Ref", "Transaction Reference"},
    {"StoreCopyTitle", "STORE COPY", "Store Copy"},
};

// Other fields of Misc/Receipt.
inline constexpr char kNotesTextKey[] = "NotesText";
inline constexpr char kNotesAlignKey[] = "NotesAlign";
inline constexpr char kNotesFontSizeKey[] = "NotesFontSize";
inline constexpr char kFooterTextKey[] = "FooterText";
inline constexpr char kFooterAlignKey[] = "FooterAlign";
inline constexpr char kFooterFontSizeKey[] = "FooterFontSize";
inline constexpr char kSmallReceiptKey[] = "SmallReceipt";
inline constexpr char kShowNameKey[] = "ShowName";
inline constexpr char kSmallPaperWidthKey[] = "SmallPaperWidth";
inline constexpr char kSmallMarginSidesKey[] = "SmallReceiptMarginSides";
inline constexpr char kSmallMarginTopBottomKey[] = "SmallReceiptMarginTopBottom";
inline constexpr char kLogoHeightKey[] = "LogoHeight";
inline constexpr char kPrintToDefaultPrinterKey[] = "PrintToDefaultPrinter";
inline constexpr char kReceiptDuplicationKey[] = "ReceiptDuplication";

inline constexpr char kDefaultNotesText[] =
    "Please contact us for more information about this receipt.";
inline constexpr char kDefaultFooterText[] = "Thank you for your business.";

// Alignments of the notes and footer, and their two sizes.
inline constexpr int kAlignLeft = 0;
inline constexpr int kAlignCenter = 1;
inline constexpr int kAlignRight = 2;
inline constexpr int kFontSizeNormal = 0;
inline constexpr int kFontSizeSmall = 1;

// The roll widths offered, in this order; the stored value of the last is
// 8.25, not 8.5.
struct PaperWidthChoice {
  const char* label;
  double inches;
};
inline constexpr PaperWidthChoice kPaperWidths[7] = {
    {"2  1/4  inches  (57 mm)", 2.25}, {"2  3/4  inches  (70 mm)", 2.75},
    {"3  inches  (76 mm)", 3.0},       {"3  1/4  inches  (83 mm)", 3.25},
    {"4  inches  (102 mm)", 4.0},      {"4  1/2  inches  (114 mm)", 4.5},
    {"8  1/2  inches  (216 mm)", 8.25}};
// The entry a stored width selects: the first whose width x 100 equals the
// stored one x 100 (both truncated); the 3-inch entry when none does.
int FindPaperWidthChoice(double stored_inches);

struct ReceiptSettings {
  std::array<std::string, kCaptionCount> captions;
  std::string notes_text = kDefaultNotesText;
  int notes_align = kAlignCenter;
  int notes_font_size = kFontSizeNormal;
  std::string footer_text = kDefaultFooterText;
  int footer_align = kAlignCenter;
  int footer_font_size = kFontSizeNormal;
  bool small_receipt = false;
  bool show_name = false;
  double small_paper_width = 3.0;
  double small_margin_sides = 0.25;
  double small_margin_top_bottom = 0.1;
  double logo_height = 0.75;
  bool print_to_default_printer = false;
  bool receipt_duplication = false;

  ReceiptSettings();
  const std::string& caption(Caption which) const { return captions[static_cast<size_t>(which)]; }
};

ReceiptSettings LoadReceiptSettings(const std::string& folder);

// Everything a receipt is drawn from besides the transaction.
struct ReceiptContext {
  ReceiptSettings settings;
  CompanyInfo company;
  CurrencyFormat currency;
  std::array<std::string, 3> tax_names = {"Sales Tax", "Sales Tax 2", "Sales Tax 3"};
  double margin_sides = 0.75;  // full-page margins, inches (Misc/Options)
  double margin_top_bottom = 0.75;
  int paper_size = 0;  // 0 A4, 1 Letter, 2 Legal
};

ReceiptContext LoadReceiptContext(const std::string& folder);

}  // namespace zentil

#endif  // ZENTIL_RECEIPTS_RECEIPT_SETTINGS_H_
