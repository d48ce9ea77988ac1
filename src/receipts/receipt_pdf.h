// A stored receipt written as a PDF file with the program's own writer, for
// e-mailing and for checks (zentilctl receipt). Any one thread.
#ifndef ZENTIL_RECEIPTS_RECEIPT_PDF_H_
#define ZENTIL_RECEIPTS_RECEIPT_PDF_H_

#include <string>

#include "receipts/receipt_layout.h"
#include "store/record.h"

namespace zentil {

// Opens the stored transaction `code`: a refund from TransactionsRefunds,
// otherwise a paid sale from Transactions or else a draft. False when none.
bool OpenReceiptTransaction(const std::string& folder, const std::string& code, bool refund,
                            Record* transaction);

struct ReceiptPdfResult {
  bool ok = false;
  std::string message;  // why it failed
};

// Writes the receipt of `code` to `path`: a full page of the business's paper
// size, or one roll page as long as the receipt.
ReceiptPdfResult WriteReceiptPdf(const std::string& folder, const std::string& code,
                                 const ReceiptOptions& options, const std::string& path);

}  // namespace zentil

#endif  // ZENTIL_RECEIPTS_RECEIPT_PDF_H_
