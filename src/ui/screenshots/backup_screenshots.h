// Renders the backup, restore and businesses windows and their questions to
// PNG files for review (`zentil --screenshots DIR`). UI thread only.
#ifndef ZENTIL_UI_SCREENSHOTS_BACKUP_SCREENSHOTS_H_
#define ZENTIL_UI_SCREENSHOTS_BACKUP_SCREENSHOTS_H_

#include <QString>
#include <string>

namespace zentil {

// Returns the number of files written. `primary` is a throw-away primary data
// folder with a named business.
int RenderBackupScreenshots(const QString& folder, const std::string& primary);

}  // namespace zentil

#endif  // ZENTIL_UI_SCREENSHOTS_BACKUP_SCREENSHOTS_H_
