// Renders the sales screen, its dialogs, the payment dialog and the customer
// display to PNG files for review (`zentil --screenshots DIR`), on sample
// data written into `data_folder`, a throwaway business. UI thread.
#ifndef ZENTIL_UI_SCREENSHOTS_SALES_SCREENSHOTS_H_
#define ZENTIL_UI_SCREENSHOTS_SALES_SCREENSHOTS_H_

#include <QString>
#include <string>

namespace zentil {

// Returns how many files were written into `folder`.
int RenderSalesScreenshots(const QString& folder, const std::string& data_folder);

}  // namespace zentil

#endif  // ZENTIL_UI_SCREENSHOTS_SALES_SCREENSHOTS_H_
