/*
 * Runs the print and preview commands for stored sales or refunds by passing the business folder
 * path, the codes and the refund flag on to the receipt printing functions.
 */
#include "ui/sales/receipt_commands.h"

#include "ui/receipts/receipt_printing.h"

namespace zentil {

void PrintStoredReceipts(QWidget* parent, const Business& folder,
                         const std::vector<std::string>& codes, bool refund) {
  for (const std::string& code : codes) {
    // The first false stops the loop, so no codes after a cancelled or failed print are printed.
    if (!PrintReceipt(parent, folder.path(), code, refund)) return;  // cancelled or failed
  }
}

void PreviewStoredReceipt(QWidget* parent, const Business& folder, const std::string& code,
                          bool refund) {
  // An empty code does nothing and opens no window.
  if (!code.empty()) PreviewReceipt(parent, folder.path(), code, refund);
}

}  // namespace zentil
