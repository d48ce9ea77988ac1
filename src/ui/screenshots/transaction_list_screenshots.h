// Renders the transaction lists, the drafts picker, the refunds window and
// the browse window to PNG files for review (`zentil --screenshots DIR`), on
// sample sales written into `data_folder`, a throwaway business. UI thread.
#ifndef ZENTIL_UI_SCREENSHOTS_TRANSACTION_LIST_SCREENSHOTS_H_
#define ZENTIL_UI_SCREENSHOTS_TRANSACTION_LIST_SCREENSHOTS_H_

#include <QString>
#include <string>

namespace zentil {

// Returns how many files were written into `folder`.
int RenderTransactionListScreenshots(const QString& folder, const std::string& data_folder);

}  // namespace zentil

#endif  // ZENTIL_UI_SCREENSHOTS_TRANSACTION_LIST_SCREENSHOTS_H_
