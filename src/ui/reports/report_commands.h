// The Reports commands of the main window: the period dialog, the report
// built off the user-interface thread with a progress window, then the report
// window. UI thread only.
#ifndef ZENTIL_UI_REPORTS_REPORT_COMMANDS_H_
#define ZENTIL_UI_REPORTS_REPORT_COMMANDS_H_

#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QWidget>
#include <optional>
#include <string>

#include "platform/prompter.h"
#include "reports/report.h"
#include "ui/reports/report_window.h"

namespace zentil {

// The report kind of a Reports command, nullopt for other commands.
std::optional<ReportKind> ReportKindForCommand(int id);

// What the report window prints, previews and writes PDFs with.
ReportOutput DesktopReportOutput(const std::string& folder);

// Runs the Reports command `id` on the business at `folder`; false when `id`
// is not a Reports command.
// The period dialog offers what `memory` remembers and remembers the choice.
bool RunReportCommand(QWidget* parent, const std::string& folder, int id, Prompter& prompter,
                      PeriodMemory& memory);

// Sets `printer` to the business's paper, the whole sheet (the layout keeps
// its own margins).
void SetReportPage(QPrinter& printer, const std::string& folder);
// Makes `dialog` preview `report` as it prints.
void ConnectReportPreview(QPrintPreviewDialog& dialog, const std::string& folder,
                          const Report& report);

}  // namespace zentil

#endif  // ZENTIL_UI_REPORTS_REPORT_COMMANDS_H_
