// "Print Receipt..." and "Print Preview" of stored sales and refunds, as the
// transaction lists and the refunds window offer them. The one place where
// those windows reach the receipt printing code. UI thread.
#ifndef ZENTIL_UI_SALES_RECEIPT_COMMANDS_H_
#define ZENTIL_UI_SALES_RECEIPT_COMMANDS_H_

#include <QWidget>
#include <string>
#include <vector>

#include "money/business.h"

namespace zentil {

// Prints the receipt of each code in turn (refunds from TransactionsRefunds).
void PrintStoredReceipts(QWidget* parent, const Business& folder,
                         const std::vector<std::string>& codes, bool refund);
// Shows the receipt of one code in the preview window.
void PreviewStoredReceipt(QWidget* parent, const Business& folder, const std::string& code,
                          bool refund);

}  // namespace zentil

#endif  // ZENTIL_UI_SALES_RECEIPT_COMMANDS_H_
