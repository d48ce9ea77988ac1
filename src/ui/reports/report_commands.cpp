/*
 * Turns a Reports menu command into a report window and gives that window its print, preview and
 * PDF functions. RunReportCommand maps the command to a ReportKind, asks for a period, builds the
 * report on a worker thread behind a progress window, then opens a ReportWindow that deletes
 * itself. Printing and preview share one path. SetReportPage sizes the printer to the business's
 * page format, and DrawReportOn paints through a PainterSurface with the business's margins and
 * company block, so the preview matches the printout.
 */
#include "ui/reports/report_commands.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "log/activity_log.h"
#include "money/business.h"
#include "platform/clock.h"
#include "reports/report_layout.h"
#include "reports/report_pdf.h"
#include "sales/transaction_record.h"
#include "shell/shell_commands.h"
#include "store/record.h"
#include "store/settings_store.h"
#include "store/table.h"
#include "ui/common/painter_surface.h"
#include "ui/receipts/receipt_printing.h"
#include "ui/reports/background_task.h"
#include "ui/reports/mail_dialogs.h"
#include "ui/reports/period_dialog.h"

namespace zentil {

std::optional<ReportKind> ReportKindForCommand(int id) {
  switch (id) {
    case kCmdReportTransactions:
      return ReportKind::kTransactions;
    case kCmdReportSalespeople:
      return ReportKind::kSalespeople;
    case kCmdReportItems:
      return ReportKind::kItems;
    case kCmdReportTaxes:
      return ReportKind::kTaxes;
    case kCmdReportPaymentMethods:
      return ReportKind::kPayments;
    default:
      return std::nullopt;
  }
}

// The business's paper, the whole sheet: the layout keeps its own margins.
void SetReportPage(QPrinter& printer, const std::string& folder) {
  printer.setDocName(kPrintJobName);
  printer.setFullPage(true);
  // The format is given in points. FuzzyMatch lets Qt snap it to a standard paper size when it is
  // close to one. The page layout has zero margins because DrawReport applies LoadReportMargins
  // itself.
  const PdfPageFormat format = ReportPageFormat(folder);
  const QPageSize size(QSizeF(format.width, format.height), QPageSize::Point, QString(),
                       QPageSize::FuzzyMatch);
  printer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF()));
}

namespace {

// Returns false when the surface cannot start on the printer; otherwise returns what Finish
// reports.
bool DrawReportOn(QPrinter& printer, const std::string& folder, const Report& report) {
  PainterSurface surface(printer);
  if (!surface.ok()) return false;
  DrawReport(surface, report, LoadReportMargins(folder), ReportCompanyBlock(folder));
  return surface.Finish();
}

}  // namespace

void ConnectReportPreview(QPrintPreviewDialog& dialog, const std::string& folder,
                          const Report& report) {
  dialog.setObjectName("ReportPreview");
  dialog.setWindowTitle(QString::fromStdString("Print Preview: " + report.title));
  // The lambda holds its own copies of folder and report, so the preview can repaint after the
  // caller's values are gone. Because the dialog is the context object, the connection ends when
  // the dialog is destroyed.
  QObject::connect(
      &dialog, &QPrintPreviewDialog::paintRequested, &dialog,
      [&dialog, folder, report](QPrinter* target) { DrawReportOn(*target, folder, report); });
  dialog.resize(760, 900);
}

ReportOutput DesktopReportOutput(const std::string& folder) {
  ReportOutput output;
  // A failed write is logged with its cause; the caller only receives false.
  output.write_pdf = [folder](const Report& report, const std::string& path) {
    Status cause;
    if (WriteReportPdf(folder, report, path, &cause) == ReportPdfResult::kWritten) return true;
    WriteLog("The report PDF could not be written: " + cause.ToString(), kLogError);
    return false;
  };
  output.print = [folder](QWidget* parent, const Report& report) {
    QPrinter printer(QPrinter::HighResolution);
    SetReportPage(printer, folder);
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName("ReportPrintDialog");
    // Cancelling the print dialog draws nothing.
    if (dialog.exec() != QDialog::Accepted) return;
    DrawReportOn(printer, folder, report);
  };
  output.preview = [folder](QWidget* parent, const Report& report) {
    QPrinter printer(QPrinter::HighResolution);
    SetReportPage(printer, folder);
    QPrintPreviewDialog dialog(&printer, parent);
    ConnectReportPreview(dialog, folder, report);
    dialog.exec();
  };
  return output;
}

// Returns true for every report command, including when the period dialog is cancelled. Returns
// false only for ids that ReportKindForCommand does not map.
bool RunReportCommand(QWidget* parent, const std::string& folder, int id, Prompter& prompter,
                      PeriodMemory& memory) {
  const std::optional<ReportKind> kind = ReportKindForCommand(id);
  if (!kind) return false;
  PeriodDialog period(prompter, memory, parent);
  if (period.exec() != QDialog::Accepted) return true;
  const PeriodChoice choice = period.choice();
  Report report;
  // report is captured by reference and filled on the worker thread. It is read only after
  // RunInBackground returns. The progress argument is not used.
  RunInBackground(parent, "Report", "Building the report...", [&](MailProgress&) {
    report = BuildReport(folder, *kind, choice.period, choice.refunds);
  });
  // The window takes ownership of the moved report and deletes itself on close. The command
  // returns without waiting for it.
  auto* window =
      new ReportWindow(folder, std::move(report), DesktopReportOutput(folder), prompter, parent);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->show();
  return true;
}

}  // namespace zentil
