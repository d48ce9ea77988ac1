/*
 * Finds a stored sale or refund and writes its receipt to a PDF file. WriteReceiptPdf opens the
 * transaction and loads the context, then picks the page format. It then passes the writer to
 * DrawReceipt as its Surface and finishes the file. Each failure leaves `ok` false and gives a
 * message naming the code or the path.
 */
#include "receipts/receipt_pdf.h"

#include "money/option_fields.h"
#include "pdf/pdf_writer.h"
#include "store/table.h"

namespace zentil {

bool OpenReceiptTransaction(const std::string& folder, const std::string& code, bool refund,
                            Record* transaction) {
  // An invalid key fails before any table is opened.
  if (!IsValidKey(code)) return false;
  if (refund) return transaction->Open(TablePath(folder, kRefundsTable), code);
  // Paid transactions are searched first; a draft is opened only when no paid transaction has the
  // code.
  return transaction->Open(TablePath(folder, kTransactionsTable), code) ||
         transaction->Open(TablePath(folder, kDraftsTable), code);
}

ReceiptPdfResult WriteReceiptPdf(const std::string& folder, const std::string& code,
                                 const ReceiptOptions& options, const std::string& path) {
  ReceiptPdfResult result;
  Record transaction;
  if (!OpenReceiptTransaction(folder, code, options.refund, &transaction)) {
    result.message = (options.refund ? "no refund \"" : "no transaction \"") + code + "\"";
    return result;
  }
  ReceiptContext context = LoadReceiptContext(folder);
  PdfPageFormat format;
  // The roll page's height comes from RollReceiptHeight, given the same context, transaction and
  // options as DrawReceipt, so one page holds the whole receipt.
  if (context.settings.small_receipt) {
    format = PdfFormatInches(context.settings.small_paper_width,
                             RollReceiptHeight(context, transaction, options));
  } else {
    // A paper_size of 1 gives Letter and 2 gives Legal; 0 or any other value gives A4.
    format = context.paper_size == kPaperLetter  ? PdfFormatLetter()
             : context.paper_size == kPaperLegal ? PdfFormatLegal()
                                                 : PdfFormatA4();
  }
  PdfWriter pdf(path, format);
  if (!pdf.ok()) {
    result.message = "cannot write \"" + path + "\"";
    return result;
  }
  // The returned y is not needed here because the roll height was measured beforehand.
  DrawReceipt(pdf, context, transaction, options);
  if (!pdf.Finish()) {
    result.message = "could not finish writing \"" + path + "\"";
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace zentil
