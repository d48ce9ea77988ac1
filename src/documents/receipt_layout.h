// The layout of a receipt: one stored sale or refund drawn page by page onto
// a Surface, as a full page or as a roll (small) receipt. Layout code on one
// thread; it reads nothing but its arguments.
#ifndef ZENTIL_DOCUMENTS_RECEIPT_LAYOUT_H_
#define ZENTIL_DOCUMENTS_RECEIPT_LAYOUT_H_

#include <string>

#include "documents/receipt_settings.h"
#include "documents/surface.h"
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

#endif  // ZENTIL_DOCUMENTS_RECEIPT_LAYOUT_H_
