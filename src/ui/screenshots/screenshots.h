// `zentil --screenshots DIR`: every window and dialog of the program rendered
// offscreen to PNG files for review, on a throw-away data folder under DIR.
// UI thread.
#ifndef ZENTIL_UI_SCREENSHOTS_SCREENSHOTS_H_
#define ZENTIL_UI_SCREENSHOTS_SCREENSHOTS_H_

#include <QString>
#include <string>

namespace zentil {

// Renders everything into `folder`; returns the number of files written.
int RenderScreenshots(const QString& folder);

// The parts of the run, each on the business in `data_folder` (which the
// shell part sets up first); each returns the number of files written.
int RenderShellScreenshots(const QString& folder, const std::string& data_folder);
int RenderListScreenshots(const QString& folder, const std::string& data_folder);
int RenderTodayScreenshots(const QString& folder, const std::string& data_folder);

class MainWindow;
// Lets the main window's "Today" panel show its figures before a shot.
void WaitForTodayPanel(MainWindow& window);
int RenderCsvImportScreenshots(const QString& folder, const std::string& data_folder);
int RenderClosingScreenshots(const QString& folder, const std::string& data_folder);

}  // namespace zentil

#endif  // ZENTIL_UI_SCREENSHOTS_SCREENSHOTS_H_
