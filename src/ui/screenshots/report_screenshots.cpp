/*
 * Renders the report period dialog, two report windows and a print preview over three sales stored
 * for these shots. It then renders the email prompt, the mail settings dialog and the email and
 * fax option pages. The sales are written before the reports are built and removed right after the
 * preview, so only those three shots include them. Each window sits in its own block and is
 * destroyed before the next one is made.
 */
#include "ui/screenshots/report_screenshots.h"

#include <QPrintPreviewDialog>
#include <QPrinter>

#include "money/business.h"
#include "platform/clock.h"
#include "reports/report.h"
#include "reports/report_period.h"
#include "sales/transaction_record.h"
#include "store/record.h"
#include "store/settings_store.h"
#include "store/table.h"
#include "ui/options/options_dialog.h"
#include "ui/reports/mail_dialogs.h"
#include "ui/reports/period_dialog.h"
#include "ui/reports/report_commands.h"
#include "ui/reports/report_window.h"
#include "ui/screenshots/screenshot_camera.h"

namespace zentil {

int RenderReportScreenshots(const QString& folder, const std::string& data_folder) {
  ScreenshotCamera shooter(folder);
  FirstButtonPrompter canned;
  {
    PeriodMemory memory;
    PeriodDialog period(canned, memory);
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
    // Totals step by 1250, giving 1250, 2500 and 3750. Each is paid with one tendered amount of
    // the same size.
    SetTotal(r, 1250 * (i + 1));
    r.SetInt(kPayCountField, 1);
    SetPaymentMethod(r, 0, methods[i]);
    SetAmountTendered(r, 0, 1250 * (i + 1));
    if (!r.Flush().ok()) break;  // the shots show the sales that could be stored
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
    ConnectReportPreview(preview, data_folder, report);
    shooter.Shoot(&preview, "42-report-preview");
    preview.hide();
  }
  // Removes the records keyed SHOT0 to SHOT2, so the later parts of the run do not find them.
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
    Business business(data_folder);
    OptionsDialog options(business, canned);
    AddMailOptionPages(options);
    // Pages are picked by position from the end: the second-last for email and the last for fax.
    // This takes AddMailOptionPages to have appended them in that order.
    options.tabs()->setCurrentIndex(options.tabs()->count() - 2);
    shooter.Shoot(&options, "44-options-email");
    options.tabs()->setCurrentIndex(options.tabs()->count() - 1);
    shooter.Shoot(&options, "44-options-fax");
    options.hide();
  }
  return shooter.written();
}

}  // namespace zentil
