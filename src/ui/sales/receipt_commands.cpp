#include "ui/sales/receipt_commands.h"

#include <QMessageBox>

namespace zentil {
namespace {

// Receipts are laid out and printed by the documents code; until this build
// has it, the commands say so instead of doing nothing.
void NotAvailable(QWidget* parent) {
  QMessageBox::information(parent, "Print Receipt",
                           "Receipt printing is not available in this version yet.");
}

}  // namespace

void PrintStoredReceipts(QWidget* parent, const DataFolder&, const std::vector<std::string>& codes,
                         bool) {
  if (!codes.empty()) NotAvailable(parent);
}

void PreviewStoredReceipt(QWidget* parent, const DataFolder&, const std::string& code, bool) {
  if (!code.empty()) NotAvailable(parent);
}

}  // namespace zentil
