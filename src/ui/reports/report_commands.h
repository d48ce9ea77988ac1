// The Reports commands of the main window: the period dialog, the report
// built off the user-interface thread with a progress window, then the report
// window. UI thread only.
#ifndef ZENTIL_UI_REPORTS_REPORT_COMMANDS_H_
#define ZENTIL_UI_REPORTS_REPORT_COMMANDS_H_

#include <QWidget>
#include <optional>
#include <string>

#include "documents/report.h"
#include "platform/prompter.h"
#include "ui/reports/report_window.h"

namespace zentil {

// The report kind of a Reports command, nullopt for other commands.
std::optional<ReportKind> ReportKindForCommand(int id);

// What the report window prints, previews and writes PDFs with.
ReportOutput DesktopReportOutput(const std::string& folder);

// Runs the Reports command `id` on the business at `folder`; false when `id`
// is not a Reports command.
bool RunReportCommand(QWidget* parent, const std::string& folder, int id, Prompter& prompter);

// Renders the report windows for `zentil --screenshots`; returns the count.
int RenderReportScreenshots(const QString& folder, const std::string& data_folder);

}  // namespace zentil

#endif  // ZENTIL_UI_REPORTS_REPORT_COMMANDS_H_
