/*
 * Shows a period's sales in a sortable, single-selection list, and below it the lines of the
 * selected sale for picking what to refund. Both the constructor and a change in the period picker
 * run Refresh, which installs a loader listing sales for the viewer and date range, then refills
 * the list. Each selection change reloads browse_ from the one selected sale. RefundSelected hands
 * browse_ and the chosen line positions to the refund screen.
 */
#include "ui/sales/browse_transactions_dialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/common/qt_text.h"
#include "ui/sales/refund_lines.h"

namespace zentil {

namespace {

ListWindowSetup BrowseSetup() {
  ListWindowSetup setup;
  setup.object_name = "BrowseTransactions";
  setup.title = "Browse Transactions";
  setup.size = QSize(820, 600);
  setup.list_name = "list";
  setup.modal = true;
  setup.sortable = true;
  setup.single_selection = true;
  const std::vector<std::string> titles = BrowseSaleColumns();
  // Widths for the first four columns; any further column gets 10. Only the last column has its
  // flag set.
  const int widths[] = {14, 14, 30, 14};
  for (size_t i = 0; i < titles.size(); ++i) {
    setup.columns.push_back({Q(titles[i]), i < 4 ? widths[i] : 10, i + 1 == titles.size()});
  }
  return setup;
}

}  // namespace

BrowseTransactionsDialog::BrowseTransactionsDialog(const Business& folder, const StaffActor& viewer,
                                                   RefundScreen& screen, QWidget* parent)
    : ListWindow(BrowseSetup(), parent), folder_(folder), viewer_(viewer), screen_(screen) {
  period_ = new PeriodPicker(folder.path(), this);
  // The picker goes above the sales list, and the refund lines go below it.
  column()->insertWidget(0, period_);
  lines_ = MakeRefundLinesList(this, "BrowseLines");
  lines_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  column()->addWidget(lines_, 1);
  auto* buttons = new QHBoxLayout;
  auto* select_all = new QPushButton("Select All", this);
  select_all->setToolTip("Select all items from the selected transaction.");
  auto* refund = new QPushButton("Refund Selected", this);
  refund->setToolTip("Refund the selected items.");
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setToolTip("Cancel and return to refunds window.");
  for (QPushButton* button : {select_all, refund, cancel}) button->setAutoDefault(false);
  buttons->addWidget(select_all);
  buttons->addStretch(1);
  buttons->addWidget(refund);
  buttons->addWidget(cancel);
  column()->addLayout(buttons);
  connect(select_all, &QPushButton::clicked, this, &BrowseTransactionsDialog::SelectAllLines);
  connect(refund, &QPushButton::clicked, this, &BrowseTransactionsDialog::RefundSelected);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(period_, &PeriodPicker::Changed, this, [this] { Refresh(); });
  Refresh();
}

void BrowseTransactionsDialog::Refresh() {
  ListQuery query;
  query.kind = TransactionListKind::kSales;
  query.viewer = viewer_;
  query.range = period_->filter().Range();
  // The loader captures its own Business copy and the query, so it reads no dialog member when it
  // runs.
  SetLoader([folder = folder_, query] {
    TransactionList list = ListTransactions(folder, query);
    std::vector<ListRow> rows;
    rows.reserve(list.rows.size());
    for (const TransactionRow& row : list.rows) {
      ListRow shown;
      shown.key = row.code;
      shown.cells = {row.date, row.code, row.salesperson, row.total_text};
      // Date, code and salesperson sort as text; the total column sorts by its numeric amount.
      shown.sort_numbers = {kSortByText, kSortByText, kSortByText, row.total};
      rows.push_back(std::move(shown));
    }
    return rows;
  });
  Refill();
}

void BrowseTransactionsDialog::SelectionChanged() {
  std::vector<std::string> keys = SelectedKeys();
  // browse_ is reset first, so a selection of zero or several sales leaves the line list empty.
  browse_ = BrowseSale();
  if (keys.size() == 1) LoadBrowseSale(folder_, keys.front(), &browse_);
  FillRefundLines(lines_, browse_.rows);
}

void BrowseTransactionsDialog::SelectAllLines() { lines_->selectAll(); }

void BrowseTransactionsDialog::RefundSelected() {
  std::vector<size_t> selected;
  for (int i = 0; i < lines_->topLevelItemCount(); ++i) {
    // Collects the positions of the selected top-level lines in list order. If the refund screen
    // refuses them, the dialog stays open.
    if (lines_->topLevelItem(i)->isSelected()) selected.push_back(static_cast<size_t>(i));
  }
  if (screen_.RefundSelected(browse_, selected)) accept();
}

}  // namespace zentil
