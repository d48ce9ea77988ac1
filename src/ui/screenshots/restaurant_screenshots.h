// Renders the restaurant windows, dialogs and the terminal to PNG files for
// review (`zentil --screenshots DIR`), on sample menus and tables written
// into `data_folder`, a throwaway business. UI thread.
#ifndef ZENTIL_UI_SCREENSHOTS_RESTAURANT_SCREENSHOTS_H_
#define ZENTIL_UI_SCREENSHOTS_RESTAURANT_SCREENSHOTS_H_

#include <QString>
#include <string>

namespace zentil {

// Returns how many files were written into `folder`.
int RenderRestaurantScreenshots(const QString& folder, const std::string& data_folder);

}  // namespace zentil

#endif  // ZENTIL_UI_SCREENSHOTS_RESTAURANT_SCREENSHOTS_H_
