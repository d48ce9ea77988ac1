#include "ui/reports/report_commands.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "app/shell_commands.h"
#include "documents/report_layout.h"
#include "documents/report_pdf.h"
#include "money/data_folder.h"
#include "platform/clock.h"
#include "sales/transaction_record.h"
#include "store/record.h"
#include "store/settings_store.h"
#include "store/table.h"
#include "ui/app/options_dialog.h"
#include "ui/documents/painter_surface.h"
#include "ui/documents/receipt_printing.h"
#include "ui/reports/background_task.h"
#include "ui/reports/mail_dialogs.h"
#include "ui/reports/period_dialog.h"
#include "ui/screenshots/screenshot_camera.h"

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

namespace {

// The business's paper, the whole sheet: the layout keeps its own margins.
void SetReportPage(QPrinter& printer, const std::string& folder) {
  printer.setDocName(kPrintJobName);
  printer.setFullPage(true);
  const PdfPageFormat format = ReportPageFormat(folder);
  const QPageSize size(QSizeF(format.width, format.height), QPageSize::Point, QString(),
                       QPageSize::FuzzyMatch);
  printer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF()));
}

bool DrawReportOn(QPrinter& printer, const std::string& folder, const Report& report) {
  PainterSurface surface(printer);
  if (!surface.ok()) return false;
  DrawReport(surface, report, LoadReportMargins(folder), ReportCompanyBlock(folder));
  return surface.Finish();
}

void ConnectPreview(QPrintPreviewDialog& dialog, const std::string& folder, const Report& report) {
  dialog.setObjectName("ReportPreview");
  dialog.setWindowTitle(QString::fromStdString("Print Preview: " + report.title));
  QObject::connect(
      &dialog, &QPrintPreviewDialog::paintRequested, &dialog,
      [&dialog, folder, report](QPrinter* target) { DrawReportOn(*target, folder, report); });
  dialog.resize(760, 900);
}

}  // namespace

ReportOutput DesktopReportOutput(const std::string& folder) {
  ReportOutput output;
  output.write_pdf = [folder](const Report& report, const std::string& path) {
    return WriteReportPdf(folder, report, path) == ReportPdfResult::kWritten;
  };
  output.print = [folder](QWidget* parent, const Report& report) {
    QPrinter printer(QPrinter::HighResolution);
    SetReportPage(printer, folder);
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName("ReportPrintDialog");
    if (dialog.exec() != QDialog::Accepted) return;
    DrawReportOn(printer, folder, report);
  };
  output.preview = [folder](QWidget* parent, const Report& report) {
    QPrinter printer(QPrinter::HighResolution);
    SetReportPage(printer, folder);
    QPrintPreviewDialog dialog(&printer, parent);
    ConnectPreview(dialog, folder, report);
    dialog.exec();
  };
  return output;
}

bool RunReportCommand(QWidget* parent, const std::string& folder, int id, Prompter& prompter) {
  const std::optional<ReportKind> kind = ReportKindForCommand(id);
  if (!kind) return false;
  PeriodDialog period(prompter, parent);
  if (period.exec() != QDialog::Accepted) return true;
  const PeriodChoice choice = period.choice();
  Report report;
  RunInBackground(parent, "Report", "Building the report...", [&](MailProgress&) {
    report = BuildReport(folder, *kind, choice.period, choice.refunds);
  });
  auto* window =
      new ReportWindow(folder, std::move(report), DesktopReportOutput(folder), prompter, parent);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->show();
  return true;
}

int RenderReportScreenshots(const QString& folder, const std::string& data_folder) {
  ScreenshotCamera shooter(folder);
  FirstButtonPrompter canned;
  {
    PeriodDialog period(canned);
    shooter.Shoot(&period, "40-report-period");
  }
  // A few sales of this month to show.
  const ReportDay today = ReportDayOf(CurrentClock().Now());
  const char* people[] = {"Ann Lee", "Bob Roe", "Ann Lee"};
  const char* methods[] = {"Cash", "Card", "Cash"};
  for (int i = 0; i < 3; ++i) {
    Record r;
    r.NewWithKey(TablePath(data_folder, kTransactionsTable), "SHOT" + std::to_string(i));
    r.SetText(kDateField, ReportDay{today.year, today.month, 1}.Text());
    r.SetText(kSalesPersonField, people[i]);
    SetTotal(r, 1250 * (i + 1));
    r.SetInt(kPayCountField, 1);
    SetPaymentMethod(r, 0, methods[i]);
    SetAmountTendered(r, 0, 1250 * (i + 1));
    if (!r.Flush()) break;  // the shots show the sales that could be stored
  }
  const ReportPeriod month = PresetPeriod(PeriodPreset::kThisMonth, today, {});
  {
    ReportWindow window(data_folder,
                        BuildReport(data_folder, ReportKind::kSalespeople, month, false),
                        DesktopReportOutput(data_folder), canned);
    shooter.Shoot(&window, "41-report-salespeople");
  }
  {
    ReportWindow window(data_folder,
                        BuildReport(data_folder, ReportKind::kTransactions, month, false),
                        DesktopReportOutput(data_folder), canned);
    shooter.Shoot(&window, "42-report-transactions");
  }
  {
    const Report report = BuildReport(data_folder, ReportKind::kSalespeople, month, false);
    QPrinter printer(QPrinter::HighResolution);
    SetReportPage(printer, data_folder);
    QPrintPreviewDialog preview(&printer);
    ConnectPreview(preview, data_folder, report);
    shooter.Shoot(&preview, "42-report-preview");
    preview.hide();
  }
  for (int i = 0; i < 3; ++i) {
    Record::Remove(TablePath(data_folder, kTransactionsTable), "SHOT" + std::to_string(i));
  }
  {
    EmailPromptDialog prompt("accounts@example.com");
    shooter.Shoot(&prompt, "43-report-email-prompt");
  }
  {
    MailSettingsDialog settings(UserSettings(), canned);
    shooter.Shoot(&settings, "44-email-settings");
  }
  {
    DataFolder business(data_folder);
    OptionsDialog options(business, canned);
    AddMailOptionPages(options);
    options.tabs()->setCurrentIndex(options.tabs()->count() - 2);
    shooter.Shoot(&options, "44-options-email");
    options.tabs()->setCurrentIndex(options.tabs()->count() - 1);
    shooter.Shoot(&options, "44-options-fax");
    options.hide();
  }
  return shooter.written();
}

}  // namespace zentil
