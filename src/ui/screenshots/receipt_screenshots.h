// Renders the receipt windows (print previews of a full-page and a roll
// receipt, the two receipt option pages) to PNG files for review, as part of
// `zentil --screenshots DIR`. UI thread only.
#ifndef ZENTIL_UI_SCREENSHOTS_RECEIPT_SCREENSHOTS_H_
#define ZENTIL_UI_SCREENSHOTS_RECEIPT_SCREENSHOTS_H_

#include <QString>
#include <string>

namespace zentil {

// Adds a sample sale to `data_folder` and returns the number of files written.
int RenderReceiptScreenshots(const QString& folder, const std::string& data_folder);

}  // namespace zentil

#endif  // ZENTIL_UI_SCREENSHOTS_RECEIPT_SCREENSHOTS_H_
