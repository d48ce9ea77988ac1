// The layout of a receipt: one stored sale or refund drawn page by page onto
// a Surface, as a full page or as a roll (small) receipt. Layout code on one
// thread; it reads nothing but its arguments.
#ifndef ZENTIL_RECEIPTS_RECEIPT_LAYOUT_H_
#define ZENTIL_RECEIPTS_RECEIPT_LAYOUT_H_

#include <string>
#include <vector>

#include "pdf/surface.h"
#include "receipts/receipt_settings.h"
#include "store/record.h"

namespace zentil {

// The item table's column sets.
enum class ReceiptColumns {
  kFullWithDiscount,  // Qty, Item Code, Description, Unit Price, Discount, Total
  kFull,              // the same without Discount
  kRoll,              // Qty, Description, Unit Price, Total (3-inch rolls and wider)
  kRollLargeTotals,   // Qty, "%s @%s" description, Total (a line total above 99999)
  kRollNarrow,        // "%s %s @(%s)" description, Total (rolls under 3 inches)
};
ReceiptColumns ChooseReceiptColumns(const ReceiptSettings& settings, const Record& transaction);

struct ReceiptOptions {
  bool refund = false;      // `transaction` is a refund record
  bool store_copy = false;  // the shop's copy: "STORE COPY" instead of notes and footer
};

// The receipt's rows as text, shared by the page layout below and the
// receipt printer's character layout, so both print the same words.
enum class CellAlign { kLeft, kRight, kCentre };

struct ReceiptColumn {
  Caption caption;
  double nominal;  // width in 10/144 inch on a page
  CellAlign align;
};
std::vector<ReceiptColumn> ReceiptColumnsOf(ReceiptColumns set);

struct ReceiptItemRows {
  std::vector<std::vector<std::string>> cells;  // one row per line, one cell per column
  std::string coupon_name;                      // the coupon's name, "Multiple Coupons" or empty
};
ReceiptItemRows BuildReceiptItemRows(const ReceiptContext& context, const Record& transaction,
                                     ReceiptColumns set);

struct ReceiptTotalsRow {
  std::string caption;
  std::string amount;
  bool summary = false;  // the total: bold, with a rule above
};
// Subtotal, shipping, coupons, taxes, the total and, for a paid sale, the
// rounding, the payments and the change.
std::vector<ReceiptTotalsRow> BuildReceiptTotalsRows(const ReceiptContext& context,
                                                     const Record& transaction,
                                                     const std::string& coupon_name);

// The details under the company block of a roll receipt. The number and the
// reference come in a long form and a short one for when the long one does
// not fit half the width; the *_fits flags say whether the long form fits
// half the roll in the PDF's metrics, so other renderings can choose alike.
struct ReceiptRollDetails {
  std::string salesperson;  // empty unless the settings show the name
  std::string number, number_short;
  std::string reference, reference_short;  // empty unless a refund
  std::string date, time;
  bool number_fits = true;
  bool reference_fits = true;
};
ReceiptRollDetails BuildReceiptRollDetails(const ReceiptContext& context, const Record& transaction,
                                           const ReceiptOptions& options);

// Draws the receipt, closing each page with EndPage. Returns the y below the
// last thing drawn on the last page (for sizing a roll).
double DrawReceipt(Surface& surface, const ReceiptContext& context, const Record& transaction,
                   const ReceiptOptions& options);

// The height in inches a roll receipt needs on an endless page.
double RollReceiptHeight(const ReceiptContext& context, const Record& transaction,
                         const ReceiptOptions& options);

// A paid sale of one line "Item Description" (code "1234"), drawn by the
// option pages' preview.
void MakeSampleReceipt(Record& transaction);

}  // namespace zentil

#endif  // ZENTIL_RECEIPTS_RECEIPT_LAYOUT_H_
