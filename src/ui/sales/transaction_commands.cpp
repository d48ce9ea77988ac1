/*
 * Maps the main window's transaction command ids to windows. The three list commands open a
 * TransactionListWindow of the matching kind, the refunds command opens a RefundsWindow, and any
 * other id returns false so the caller can try elsewhere. The windows delete themselves on close,
 * and the caller's callbacks are copied into the connections with parent as their context.
 * ImportTransactionFile drives the import and, for each recorded sale it reports, blocks in
 * RunUntilClosed until the user closes that sale's read-only window.
 */
#include "ui/sales/transaction_commands.h"

#include "import/transaction_import.h"
#include "shell/shell_commands.h"
#include "ui/sales/refunds_window.h"
#include "ui/sales/transaction_list_window.h"
#include "ui/sales/transaction_window.h"

namespace zentil {

bool RunTransactionCommand(int id, const Business& folder, const StaffActor& actor,
                           Prompter& prompter, QWidget* parent,
                           const std::function<void()>& changed,
                           const std::function<void(const std::string&)>& refund_stored) {
  TransactionListKind kind;
  switch (id) {
    case kCmdViewTransactions:
      kind = TransactionListKind::kSales;
      break;
    case kCmdViewDrafts:
      kind = TransactionListKind::kDrafts;
      break;
    case kCmdViewRefunds:
      kind = TransactionListKind::kRefunds;
      break;
    case kCmdRefunds: {
      // With nobody logged on, the command still counts as handled but opens nothing.
      if (!actor.logged_on()) return true;
      auto* window = new RefundsWindow(folder, prompter);
      window->setAttribute(Qt::WA_DeleteOnClose);
      window->SetLoggedOn(actor.key);
      // changed runs once the refunds window is destroyed after the user closes it, whatever was
      // done inside it.
      if (changed) QObject::connect(window, &QObject::destroyed, parent, [changed] { changed(); });
      if (refund_stored) {
        QObject::connect(
            window, &RefundsWindow::RefundStored, parent,
            [refund_stored](const QString& code) { refund_stored(code.toStdString()); });
      }
      window->show();
      return true;
    }
    default:
      return false;
  }
  // A plain list, not a picker, parented to parent.
  auto* list = new TransactionListWindow(folder, kind, false, actor, prompter, parent);
  list->setAttribute(Qt::WA_DeleteOnClose);
  if (changed) {
    QObject::connect(list, &TransactionListWindow::TransactionsChanged, parent,
                     [changed] { changed(); });
  }
  list->show();
  return true;
}

void ImportTransactionFile(const Business& folder, const std::string& path, const StaffActor& actor,
                           Prompter& prompter) {
  // The callback runs once per recorded code, and the import does not continue until it returns.
  ImportTransactions(folder, path, &prompter, [&](const std::string& code) {
    auto* window = new TransactionWindow(folder, prompter, SaleScreenMode::kView);
    window->SetLoggedOn(actor.key);
    // A sale that fails to load is deleted unshown, and the import goes on with the next one.
    if (!window->LoadStored(code)) {
      delete window;
      return;
    }
    RunUntilClosed(window);
  });
}

}  // namespace zentil
