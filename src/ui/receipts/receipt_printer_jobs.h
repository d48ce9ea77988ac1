// Receipt printer work from the desktop: each job (a receipt, the drawer)
// runs on the printer's own thread, one after another, so no window waits on
// a printer; a failure comes back to the user-interface thread as a message
// box while the window that started the job is still open. UI thread only.
#ifndef ZENTIL_UI_RECEIPTS_RECEIPT_PRINTER_JOBS_H_
#define ZENTIL_UI_RECEIPTS_RECEIPT_PRINTER_JOBS_H_

#include <QWidget>
#include <functional>
#include <string>

#include "printers/escpos_output.h"

namespace zentil {

// Runs `job` off the user-interface thread; tells its failure over `owner`.
void RunPrinterJob(QWidget* owner, std::function<OutputResult()> job);

// After a sale or refund is stored: its receipt on the receipt printer,
// opening the drawer for a cash payment. Nothing when receipts go to a page
// printer.
void PrintAfterSale(QWidget* owner, const std::string& folder, const std::string& code,
                    bool refund);

}  // namespace zentil

#endif  // ZENTIL_UI_RECEIPTS_RECEIPT_PRINTER_JOBS_H_
