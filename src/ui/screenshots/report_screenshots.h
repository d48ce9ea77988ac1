// The report windows, their dialogs and the mail and fax option pages for
// `zentil --screenshots`. UI thread only.
#ifndef ZENTIL_UI_SCREENSHOTS_REPORT_SCREENSHOTS_H_
#define ZENTIL_UI_SCREENSHOTS_REPORT_SCREENSHOTS_H_

#include <QString>
#include <string>

namespace zentil {

// Returns the number of files written.
int RenderReportScreenshots(const QString& folder, const std::string& data_folder);

}  // namespace zentil

#endif  // ZENTIL_UI_SCREENSHOTS_REPORT_SCREENSHOTS_H_
