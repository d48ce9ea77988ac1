// Printing and previewing receipts in the desktop program: the print dialog
// or the default printer, the store copy, and the print preview. The
// transaction lists and the sales screen call these. UI thread only.
#ifndef ZENTIL_UI_RECEIPTS_RECEIPT_PRINTING_H_
#define ZENTIL_UI_RECEIPTS_RECEIPT_PRINTING_H_

#include <QPrinter>
#include <QWidget>
#include <string>

#include "receipts/receipt_layout.h"
#include "store/record.h"

namespace zentil {

inline constexpr char kPrintJobName[] = "Zentil Point of Sale Software Printing";

// Sets the job name and the page (a roll as long as the receipt, else the
// business's paper size) and draws the receipt. False when the job could not
// start.
bool PrintReceiptOn(QPrinter& printer, const ReceiptContext& context, const Record& transaction,
                    const ReceiptOptions& options);

// "Print Receipt": prints the stored sale (or refund) `code` of the data
// folder `folder`. With PrintToDefaultPrinter it goes to the default printer
// at once, followed by a store copy when ReceiptDuplication is on and the
// first job started; otherwise the print dialog chooses, and one copy is
// printed. False when nothing was printed.
bool PrintReceipt(QWidget* parent, const std::string& folder, const std::string& code, bool refund);

// "View Receipt": the print preview of the same receipt.
void PreviewReceipt(QWidget* parent, const std::string& folder, const std::string& code,
                    bool refund);

// The option pages' preview: a sample sale of one line.
void PreviewSampleReceipt(QWidget* parent, const std::string& folder);

}  // namespace zentil

#endif  // ZENTIL_UI_RECEIPTS_RECEIPT_PRINTING_H_
