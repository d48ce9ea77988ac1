// The transaction lists: paid sales, drafts and refunds of the chosen period,
// and the drafts picker of "Open Draft". Rows come from the engine's
// ListTransactions on a worker thread; the row menu offers selecting,
// deleting, editing, viewing and the receipts. UI thread.
#ifndef ZENTIL_UI_SALES_TRANSACTION_LIST_WINDOW_H_
#define ZENTIL_UI_SALES_TRANSACTION_LIST_WINDOW_H_

#include <QPushButton>
#include <memory>
#include <mutex>
#include <string>

#include "money/business.h"
#include "people/privileges.h"
#include "platform/prompter.h"
#include "sales/transaction_list.h"
#include "ui/common/list_window.h"
#include "ui/sales/period_picker.h"

namespace zentil {

class TransactionListWindow : public ListWindow {
  Q_OBJECT

 public:
  // `folder` and `prompter` must outlive the window. The first load starts at once.
  TransactionListWindow(const Business& folder, TransactionListKind kind, bool picker,
                        const StaffActor& viewer, Prompter& prompter, QWidget* parent = nullptr);
  ~TransactionListWindow() override;

  // The drafts picker: the chosen draft's code, "" when it was closed.
  static std::string PickDraft(const Business& folder, const StaffActor& viewer, Prompter& prompter,
                               QWidget* parent);

  // Refills the rows and the status line.
  void Refresh();
  // The row menu's commands on the selected rows.
  void RunAction(ListAction action);
  const std::string& picked_code() const { return picked_; }
  PeriodPicker* period_picker() const { return period_; }
  TransactionListKind kind() const { return kind_; }

 signals:
  // Transactions were deleted: the main window refreshes its lists.
  void TransactionsChanged();

 protected:
  QMenu* BuildContextMenu(QWidget* parent) override;
  void Activate() override;
  void DeleteSelected() override { RunAction(ListAction::kDelete); }
  void SelectionChanged() override;
  void RowsShown() override;

 private:
  // The engine list behind the rows of the last load, handed from the
  // loader's thread to the window.
  struct LoadedList {
    std::mutex mutex;
    std::shared_ptr<const TransactionList> list;
  };

  void OpenSale(const std::string& code, bool edit);

  const Business& folder_;
  TransactionListKind kind_;
  bool picker_;
  StaffActor viewer_;
  Prompter& prompter_;
  PeriodPicker* period_;
  QPushButton* select_ = nullptr;
  std::string picked_;
  std::shared_ptr<LoadedList> loaded_ = std::make_shared<LoadedList>();
  std::shared_ptr<const TransactionList> list_;  // what the rows show
};

// Runs a window modelessly on top of the program until it is closed (the
// import shows each recorded sale this way before it goes on).
void RunUntilClosed(QWidget* window);

}  // namespace zentil

#endif  // ZENTIL_UI_SALES_TRANSACTION_LIST_WINDOW_H_
