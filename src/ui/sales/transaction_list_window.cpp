/*
 * Shows one kind of transaction list for the period chosen in the PeriodPicker, either as a plain
 * window or as the modal drafts picker. Refresh hands ListWindow a loader that runs
 * ListTransactions, turns each TransactionRow into cells and sort keys, and parks the engine list
 * in the shared LoadedList. RowsShown later adopts that list as list_, which RunAction and the
 * status line index through the selected rows' source indices. Actions run only when ListRowMenu
 * offers them for the current selection, and opened sales run in a nested event loop through
 * RunUntilClosed.
 */
#include "ui/sales/transaction_list_window.h"

#include <QEventLoop>
#include <QHBoxLayout>

#include "ui/common/qt_text.h"
#include "ui/sales/receipt_commands.h"
#include "ui/sales/refunds_window.h"
#include "ui/sales/transaction_window.h"

namespace zentil {
namespace {

// The number in a code ("RFD12" -> 12), so codes sort as numbers.
int64_t CodeNumber(const std::string& code) {
  // Scans back over the trailing digits. No digits, or more than 15, gives kSortByText, which also
  // keeps stoll within int64 range. For example, "RFD12" gives 12 and "RFD" gives kSortByText.
  size_t end = code.size();
  size_t begin = end;
  while (begin > 0 && code[begin - 1] >= '0' && code[begin - 1] <= '9') --begin;
  if (begin == end || end - begin > 15) return kSortByText;
  return std::stoll(code.substr(begin));
}

// Packs date and time into one sortable number: the date as YYYYMMDD, times 100000, plus the
// seconds since midnight. The seconds fit in the last five digits because a day has at most
// 86,399. A time that does not parse counts as midnight, and a date that does not parse gives -1,
// which sorts below every parsed date.
int64_t DateNumber(const TransactionRow& row) {
  std::optional<Day> day = ParseDay(row.date);
  if (!day) return -1;
  int64_t seconds = 0;
  int h = 0, m = 0, s = 0;
  if (std::sscanf(row.time.c_str(), "%d:%d:%d", &h, &m, &s) == 3) seconds = h * 3600 + m * 60 + s;
  return (static_cast<int64_t>(day->year) * 10000 + day->month * 100 + day->day) * 100000 + seconds;
}

// The picker is modal and named DraftPicker. Four columns take the first set of widths and any
// other count takes the second. The last column is flagged as the amount, and a column beyond the
// width list gets 10.
ListWindowSetup Setup(TransactionListKind kind, bool picker) {
  ListWindowSetup setup;
  setup.object_name = picker ? "DraftPicker" : "TransactionList";
  setup.title = Q(ListCaption(kind));
  setup.size = QSize(760, 480);
  setup.list_name = "list";
  setup.modal = picker;
  setup.sortable = true;
  setup.status_line = true;
  const std::vector<std::string> titles = ListColumns(kind, picker);
  const std::vector<int> widths =
      titles.size() == 4 ? std::vector<int>{14, 14, 30, 14} : std::vector<int>{12, 12, 22, 22, 12};
  for (size_t i = 0; i < titles.size(); ++i) {
    const bool amount = i + 1 == titles.size();
    setup.columns.push_back({Q(titles[i]), i < widths.size() ? widths[i] : 10, amount});
  }
  return setup;
}

}  // namespace

TransactionListWindow::TransactionListWindow(const Business& folder, TransactionListKind kind,
                                             bool picker, const StaffActor& viewer,
                                             Prompter& prompter, QWidget* parent)
    : ListWindow(Setup(kind, picker), parent),
      folder_(folder),
      kind_(kind),
      picker_(picker),
      viewer_(viewer),
      prompter_(prompter) {
  // The period picker sits above the list, and changing it reloads the rows.
  period_ = new PeriodPicker(folder.path(), this);
  column()->insertWidget(0, period_);
  // Only the picker gets Select and Cancel. Select goes through RunAction like the menu does, and
  // Cancel rejects the dialog.
  if (picker_) {
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    select_ = new QPushButton("Select", this);
    auto* cancel = new QPushButton("Cancel", this);
    buttons->addWidget(select_);
    buttons->addWidget(cancel);
    column()->addLayout(buttons);
    connect(select_, &QPushButton::clicked, this, [this] { RunAction(ListAction::kSelect); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  }
  connect(period_, &PeriodPicker::Changed, this, [this] { Refresh(); });
  Refresh();
}

TransactionListWindow::~TransactionListWindow() = default;

// Runs the picker modally on the stack. A rejected dialog gives an empty code, and an accepted one
// gives the code kSelect stored in picked_.
std::string TransactionListWindow::PickDraft(const Business& folder, const StaffActor& viewer,
                                             Prompter& prompter, QWidget* parent) {
  TransactionListWindow picker(folder, TransactionListKind::kDrafts, true, viewer, prompter,
                               parent);
  picker.list()->setFocus();
  if (picker.exec() != QDialog::Accepted) return "";
  return picker.picked_code();
}

void TransactionListWindow::Refresh() {
  ListQuery query;
  query.kind = kind_;
  query.viewer = viewer_;
  query.range = period_->filter().Range();
  // The drafts picker shows no payment-methods cell, so its rows carry one cell and one sort key
  // fewer.
  const bool with_methods = !(picker_ && kind_ == TransactionListKind::kDrafts);
  // The loader captures copies of what it needs, including the LoadedList shared pointer, so it
  // holds no reference into the window while it runs. It stores the engine list under the mutex
  // for RowsShown to take.
  Loader loader = [folder = folder_, query, with_methods, loaded = loaded_] {
    auto list = std::make_shared<TransactionList>(ListTransactions(folder, query));
    std::vector<ListRow> rows;
    rows.reserve(list->rows.size());
    for (const TransactionRow& row : list->rows) {
      ListRow shown;
      shown.key = row.code;
      shown.cells = {row.code, row.date, row.salesperson};
      // Code and date sort by the numbers above and salesperson by text. Methods also sort by
      // text, and the total by its numeric value.
      shown.sort_numbers = {CodeNumber(row.code), DateNumber(row), kSortByText};
      if (with_methods) {
        shown.cells.push_back(row.payment_methods);
        shown.sort_numbers.push_back(kSortByText);
      }
      shown.cells.push_back(row.total_text);
      shown.sort_numbers.push_back(row.total);
      rows.push_back(std::move(shown));
    }
    std::lock_guard<std::mutex> lock(loaded->mutex);
    loaded->list = std::move(list);
    return rows;
  };
  SetLoader(std::move(loader));
  Refill();
}

// Loads run one at a time, so the list handed over is the one whose rows
// were just shown.
void TransactionListWindow::RowsShown() {
  std::lock_guard<std::mutex> lock(loaded_->mutex);
  list_ = loaded_->list;
}

void TransactionListWindow::SelectionChanged() {
  // Select is enabled only for exactly one selected row. The status line waits until a load has
  // been shown and none is running.
  if (select_ != nullptr) select_->setEnabled(SelectedKeys().size() == 1);
  if (!list_ || loading()) return;
  status_label()->setText(Q(ListStatusLine(folder_, *list_, SelectedSourceIndices())));
}

QMenu* TransactionListWindow::BuildContextMenu(QWidget* parent) {
  auto* menu = new QMenu(parent);
  for (const ListMenuEntry& entry : ListRowMenu(kind_, picker_, SelectedKeys().size(), viewer_)) {
    QAction* action = menu->addAction(Q(entry.label));
    if (entry.is_default) menu->setDefaultAction(action);
    const ListAction what = entry.action;
    connect(action, &QAction::triggered, this, [this, what] { RunAction(what); });
  }
  return menu;
}

void TransactionListWindow::Activate() {
  RunAction(picker_ ? ListAction::kSelect : ListAction::kView);
}

void TransactionListWindow::RunAction(ListAction action) {
  std::vector<std::string> codes;
  // Codes come from list_, the engine list behind the rows now shown, mapped through the source
  // indices. Sorting the view therefore does not change which record an index names.
  if (list_) {
    for (size_t index : SelectedSourceIndices()) codes.push_back(list_->rows[index].code);
  }
  // Only what the menu offers for this selection runs.
  bool offered = false;
  for (const ListMenuEntry& entry : ListRowMenu(kind_, picker_, codes.size(), viewer_)) {
    offered = offered || entry.action == action;
  }
  if (!offered) return;
  const bool refunds = kind_ == TransactionListKind::kRefunds;
  switch (action) {
    case ListAction::kSelect:
      picked_ = codes.front();
      accept();
      return;
    case ListAction::kDelete:
      // The list reloads after a delete either way, but TransactionsChanged goes out only when
      // something was actually deleted.
      if (!DeleteListedTransactions(folder_, kind_, codes, viewer_, prompter_).empty()) {
        emit TransactionsChanged();
      }
      Refresh();
      return;
    case ListAction::kEdit:
      OpenSale(codes.front(), true);
      return;
    case ListAction::kView:
      OpenSale(codes.front(), false);
      return;
    case ListAction::kPrint:
      // The refunds flag tells the receipt commands which kind of stored record the codes name.
      PrintStoredReceipts(this, folder_, codes, refunds);
      return;
    case ListAction::kPreview:
      PreviewStoredReceipt(this, folder_, codes.front(), refunds);
      return;
  }
}

// Refunds open in a RefundsWindow parented to this list, and sales open in a TransactionWindow in
// edit or view mode. Either window is deleted unshown if its code fails to load, and otherwise
// runs until the user closes it.
void TransactionListWindow::OpenSale(const std::string& code, bool edit) {
  if (kind_ == TransactionListKind::kRefunds) {
    auto* window = new RefundsWindow(folder_, prompter_, this);
    window->SetLoggedOn(viewer_.key);
    if (!window->LoadStored(code)) {
      delete window;
      return;
    }
    RunUntilClosed(window);
  } else {
    auto* window = new TransactionWindow(folder_, prompter_,
                                         edit ? SaleScreenMode::kEdit : SaleScreenMode::kView);
    window->SetLoggedOn(viewer_.key);
    if (!window->LoadStored(code)) {
      delete window;
      return;
    }
    RunUntilClosed(window);
  }
  // A saved edit changed the record: the list shows it as it is now.
  if (edit) Refresh();
}

// Delete-on-close makes closing destroy the window, and its destroyed signal ends the local loop.
// So this returns only after the window is gone, and callers must not touch it afterwards. The
// Window flag keeps a parented window top-level.
void RunUntilClosed(QWidget* window) {
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setWindowFlag(Qt::Window);
  QEventLoop loop;
  QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
  window->show();
  window->raise();
  window->activateWindow();
  loop.exec();
}

}  // namespace zentil
