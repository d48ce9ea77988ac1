#include "ui/reports/report_commands.h"

#include "app/shell_commands.h"
#include "platform/clock.h"
#include "sales/transaction_record.h"
#include "store/record.h"
#include "store/settings_store.h"
#include "store/table.h"
#include "ui/screenshots/screenshot_camera.h"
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

ReportOutput DesktopReportOutput(const std::string&) { return ReportOutput{}; }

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
    r.Flush();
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
  for (int i = 0; i < 3; ++i) {
    Record::Remove(TablePath(data_folder, kTransactionsTable), "SHOT" + std::to_string(i));
  }
  {
    EmailPromptDialog prompt("accounts@example.com");
    shooter.Shoot(&prompt, "43-report-email-prompt");
  }
  {
    MailSettingsDialog settings(UserSettings());
    shooter.Shoot(&settings, "44-email-settings");
  }
  return shooter.written();
}

}  // namespace zentil
