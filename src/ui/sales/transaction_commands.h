// The main window's transaction commands: the sales, drafts and refunds
// lists, the refunds window, and the desktop side of the transaction import
// (each recorded sale shown in the transaction window in turn). UI thread.
#ifndef ZENTIL_UI_SALES_TRANSACTION_COMMANDS_H_
#define ZENTIL_UI_SALES_TRANSACTION_COMMANDS_H_

#include <QWidget>
#include <functional>
#include <string>

#include "money/business.h"
#include "people/privileges.h"
#include "platform/prompter.h"

namespace zentil {

// Runs "&Transactions", "&Drafts", "&Refunds" (the lists) and the refunds
// window. False for any other command. `changed` runs after transactions
// were deleted or a refund was processed; `refund_stored`, when given, with
// the code of each refund as it is stored.
bool RunTransactionCommand(int id, const Business& folder, const StaffActor& actor,
                           Prompter& prompter, QWidget* parent,
                           const std::function<void()>& changed,
                           const std::function<void(const std::string&)>& refund_stored = {});

// Imports `path` into the business, showing each recorded sale read-only
// until the user closes it; errors come up in the one error box.
void ImportTransactionFile(const Business& folder, const std::string& path, const StaffActor& actor,
                           Prompter& prompter);

}  // namespace zentil

#endif  // ZENTIL_UI_SALES_TRANSACTION_COMMANDS_H_
