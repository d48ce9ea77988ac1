/*
 * Prints and previews receipts with Qt's printing classes. SetPage fits the printer to the receipt
 * (a custom-sized roll page or a standard sheet), and PrintReceiptOn draws the receipt onto any
 * printer through a painter surface. PrintReceipt chooses the route: a background job on the
 * receipt printer, the default printer (with an optional store copy), or the print dialog. Both
 * previews go through Preview, whose dialog redraws the receipt with PrintReceiptOn whenever it
 * repaints.
 */
#include "ui/receipts/receipt_printing.h"

#include <QPageSize>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinterInfo>
#include <memory>

#include "printers/escpos_print.h"
#include "receipts/receipt_pdf.h"
#include "ui/common/painter_surface.h"
#include "ui/receipts/receipt_printer_jobs.h"

namespace zentil {
namespace {

void SetPage(QPrinter& printer, const ReceiptContext& context, const Record& transaction,
             const ReceiptOptions& options) {
  printer.setDocName(kPrintJobName);
  printer.setFullPage(true);
  QPageSize size;
  if (context.settings.small_receipt) {
    // A roll page is the configured paper width wide and exactly as tall as this receipt;
    // ExactMatch keeps that custom size from being rounded to a standard one.
    double height = RollReceiptHeight(context, transaction, options);
    size = QPageSize(QSizeF(context.settings.small_paper_width, height), QPageSize::Inch,
                     "Receipt roll", QPageSize::ExactMatch);
  } else {
    // `paper_size` 1 picks Letter, 2 picks Legal, and any other value picks A4.
    size = QPageSize(context.paper_size == 1   ? QPageSize::Letter
                     : context.paper_size == 2 ? QPageSize::Legal
                                               : QPageSize::A4);
  }
  // Zero margins, with the full-page setting above, let the receipt layout place everything
  // itself.
  printer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF()));
}

void Preview(QWidget* parent, const ReceiptContext& context, const Record& transaction,
             const ReceiptOptions& options) {
  QPrinter printer(QPrinter::HighResolution);
  SetPage(printer, context, transaction, options);
  QPrintPreviewDialog dialog(&printer, parent);
  dialog.setObjectName("ReceiptPreview");
  dialog.setWindowTitle("Receipt Preview");
  // The preview asks for a fresh drawing whenever it repaints; the captures by reference stay
  // valid because exec blocks until the dialog closes.
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter* target) {
    PrintReceiptOn(*target, context, transaction, options);
  });
  dialog.resize(760, 900);
  dialog.exec();
}

}  // namespace

bool PrintReceiptOn(QPrinter& printer, const ReceiptContext& context, const Record& transaction,
                    const ReceiptOptions& options) {
  // The page is set again here, so it fits the receipt even when the printer came from the print
  // dialog.
  SetPage(printer, context, transaction, options);
  PainterSurface surface(printer);
  if (!surface.ok()) return false;
  DrawReceipt(surface, context, transaction, options);
  return surface.Finish();
}

bool PrintReceipt(QWidget* parent, const std::string& folder, const std::string& code,
                  bool refund) {
  Record transaction;
  if (!OpenReceiptTransaction(folder, code, refund, &transaction)) return false;
  // For the receipt printer the job runs in the background and true is returned at once; a failure
  // arrives later as a message box.
  if (LoadReceiptPrinterSettings(folder).CommandPrinter()) {
    // A reprint: the receipt printer, without the drawer.
    RunPrinterJob(parent, [folder, code, refund] {
      return PrintStoredReceiptTo(folder, code, refund, false);
    });
    return true;
  }
  ReceiptContext context = LoadReceiptContext(folder);
  ReceiptOptions options{.refund = refund, .store_copy = false};
  if (context.settings.print_to_default_printer) {
    QPrinterInfo default_printer = QPrinterInfo::defaultPrinter();
    // With no default printer installed, nothing is printed and false is returned.
    if (default_printer.isNull()) return false;
    QPrinter printer(default_printer, QPrinter::HighResolution);
    if (!PrintReceiptOn(printer, context, transaction, options)) return false;
    if (context.settings.receipt_duplication) {
      QPrinter copy(default_printer, QPrinter::HighResolution);
      options.store_copy = true;
      // The store copy's result is ignored: once the first copy started, the receipt counts as
      // printed.
      PrintReceiptOn(copy, context, transaction, options);
    }
    return true;
  }
  QPrinter printer(QPrinter::HighResolution);
  // The page is set before the dialog opens so the dialog starts with the receipt's page size.
  SetPage(printer, context, transaction, options);
  QPrintDialog dialog(&printer, parent);
  dialog.setObjectName("ReceiptPrintDialog");
  if (dialog.exec() != QDialog::Accepted) return false;
  return PrintReceiptOn(printer, context, transaction, options);
}

void PreviewReceipt(QWidget* parent, const std::string& folder, const std::string& code,
                    bool refund) {
  Record transaction;
  if (!OpenReceiptTransaction(folder, code, refund, &transaction)) return;
  Preview(parent, LoadReceiptContext(folder), transaction, {.refund = refund});
}

void PreviewSampleReceipt(QWidget* parent, const std::string& folder) {
  Record transaction;
  MakeSampleReceipt(transaction);
  Preview(parent, LoadReceiptContext(folder), transaction, {});
}

}  // namespace zentil
