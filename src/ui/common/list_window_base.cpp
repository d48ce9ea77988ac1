/*
 * Holds loader rows in a table model that sorts them in memory, and builds a dialog around a tree
 * view that shows them. StartLoad runs a loader on a worker thread and posts its rows back to the
 * UI thread. There ShowRows numbers the rows by loader position, hands them to the model, restores
 * the previous row and calls the derived window's hooks. A generation counter shared by StartLoad
 * and ShowRows discards results from a load that a later one superseded. The model keeps the last
 * clicked column and order, so each new row set is sorted the same way before it is shown.
 */
#include "ui/common/list_window_base.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QThread>
#include <algorithm>

namespace zentil {

// --- The model ---

void ListRowModel::SetColumns(const QStringList& titles) {
  beginResetModel();
  titles_ = titles;
  endResetModel();
}

void ListRowModel::SetRows(std::vector<ModelRow> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  // Sorting inside the reset keeps the column the user picked; with no column picked (sort_column_
  // of -1) SortRows leaves the loader's order.
  SortRows();
  endResetModel();
}

int ListRowModel::FindKey(const std::string& key) const {
  // Linear scan: the first row with the key wins, and -1 means no row has it.
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].key == key) return static_cast<int>(i);
  }
  return -1;
}

int ListRowModel::rowCount(const QModelIndex& parent) const {
  // A flat table: only the invisible root has children, so any valid parent gets 0.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ListRowModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(titles_.size());
}

QVariant ListRowModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || role != Qt::DisplayRole) return {};
  const ModelRow& row = rows_[static_cast<size_t>(index.row())];
  // A row with fewer cells than there are columns shows empty text in the remaining columns.
  return index.column() < row.cells.size() ? row.cells[index.column()] : QString();
}

QVariant ListRowModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section >= titles_.size()) {
    return {};
  }
  return titles_[section];
}

void ListRowModel::sort(int column, Qt::SortOrder order) {
  // Column and order are stored first, so later SetRows calls sort the same way.
  sort_column_ = column;
  sort_order_ = order;
  emit layoutAboutToBeChanged();
  SortRows();
  emit layoutChanged();
}

void ListRowModel::SortRows() {
  // Out of range covers -1 (no header clicked yet) and a column beyond the titles; both leave the
  // rows where they are.
  if (sort_column_ < 0 || sort_column_ >= titles_.size()) return;
  const int c = sort_column_;
  const bool ascending = sort_order_ == Qt::AscendingOrder;
  // Amounts and dates sort by their number; text by its characters. The
  // loader's order breaks ties, so equal rows keep their places.
  std::stable_sort(
      rows_.begin(), rows_.end(), [c, ascending](const ModelRow& a, const ModelRow& b) {
        int order = 0;
        const size_t i = static_cast<size_t>(c);
        // Numbers decide only when both rows carry a number for this column and neither is
        // kSortByText. Otherwise both compare as case-insensitive text, with value() giving empty
        // text for a missing cell.
        if (i < a.sort_numbers.size() && i < b.sort_numbers.size() &&
            a.sort_numbers[i] != kSortByText && b.sort_numbers[i] != kSortByText) {
          // Yields -1, 0 or 1, the last through the bool's conversion.
          order =
              a.sort_numbers[i] < b.sort_numbers[i] ? -1 : a.sort_numbers[i] > b.sort_numbers[i];
        } else {
          order = QString::compare(a.cells.value(c), b.cells.value(c), Qt::CaseInsensitive);
        }
        // Ties keep loader order in both directions: equal amounts at loader positions 3 and 5
        // stay 3 then 5 even when sorted descending.
        if (order == 0) return a.source_index < b.source_index;
        return ascending ? order < 0 : order > 0;
      });
}

// --- The window ---

ListWindowBase::ListWindowBase(QWidget* parent) : QDialog(parent) {
  setWindowFlag(Qt::WindowMaximizeButtonHint);
  column_ = new QVBoxLayout(this);
  model_ = new ListRowModel(this);
  view_ = new QTreeView(this);
  view_->setObjectName("list");
  view_->setModel(model_);
  view_->setRootIsDecorated(false);
  view_->setUniformRowHeights(true);
  view_->setAlternatingRowColors(true);
  // No column is sorted until the user clicks one: rows keep the loader's order.
  view_->header()->setSortIndicator(-1, Qt::AscendingOrder);
  // Enabling sorting makes the view call sort with the header's column -1, which SortRows ignores.
  view_->setSortingEnabled(true);
  view_->header()->setSortIndicatorShown(true);
  view_->header()->setStretchLastSection(true);
  view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setContextMenuPolicy(Qt::CustomContextMenu);
  column_->addWidget(view_, 1);
  status_ = new QLabel(this);
  status_->setObjectName("status");
  column_->addWidget(status_);

  // The menu is built afresh for each right-click and opened only when the derived window put
  // something in it.
  connect(view_, &QTreeView::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu menu(this);
    FillRowMenu(menu);
    if (!menu.isEmpty()) menu.exec(view_->viewport()->mapToGlobal(at));
  });
  connect(view_, &QTreeView::doubleClicked, this,
          [this](const QModelIndex&) { RunDefaultAction(); });
  connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { SelectionChanged(); });
}

ListWindowBase::~ListWindowBase() {
  // The worker touches only files and its own rows; it is waited for so it
  // never outlives what it reads.
  if (worker_.joinable()) worker_.join();
}

void ListWindowBase::SetColumns(const QStringList& titles, const std::vector<int>& widths) {
  model_->SetColumns(titles);
  int total = 0;
  for (int width : widths) total += width;
  // Before the window is shown the viewport may be narrow, so at least 560 units are shared out.
  // Widths {2, 1, 1} with a 400-wide viewport share 560 as 280, 140 and 140; an empty or all-zero
  // list sets no widths.
  const int available = std::max(view_->viewport()->width(), 560);
  for (size_t i = 0; i < widths.size() && total > 0; ++i) {
    view_->setColumnWidth(static_cast<int>(i), available * widths[i] / total);
  }
}

void ListWindowBase::StartLoad(Loader load) {
  // A running loader is waited for before the next starts, so the UI thread blocks until it
  // returns; its result still arrives and is dropped by the generation check.
  if (worker_.joinable()) worker_.join();
  const unsigned generation = ++generation_;
  loading_ = true;
  QModelIndex current = view_->currentIndex();
  // Remembered only when a row is current; otherwise the last remembered row stays.
  if (current.isValid()) previous_row_ = current.row();
  status_->setText("Loading...");
  QPointer<ListWindowBase> self(this);
  worker_ = std::thread([self, generation, load = std::move(load)] {
    // Held in a shared_ptr so the rows travel to the UI thread inside the copyable lambda.
    auto rows = std::make_shared<std::vector<ModelRow>>(load());
    // Delivered on the UI thread; dropped if the window has gone.
    QMetaObject::invokeMethod(
        qApp,
        [self, generation, rows] {
          if (self) self->ShowRows(generation, rows);
        },
        Qt::QueuedConnection);
  });
}

void ListWindowBase::ShowRows(unsigned generation, std::shared_ptr<std::vector<ModelRow>> rows) {
  if (generation != generation_) return;  // a later refill replaces this one
  // Loader positions are stored before sorting, so sort ties and SelectedSourceIndices refer to
  // the loader's result.
  for (size_t i = 0; i < rows->size(); ++i) (*rows)[i].source_index = i;
  model_->SetRows(std::move(*rows));
  loading_ = false;
  status_->clear();
  // The previous selection index is selected again.
  const int count = model_->rowCount();
  if (count > 0 && previous_row_ >= 0) {
    // Clamped when the new rows are fewer: a previous row 7 with 5 rows selects row 4.
    const int row = std::min(previous_row_, count - 1);
    view_->setCurrentIndex(model_->index(row, 0));
    view_->selectionModel()->select(
        model_->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
  // The hooks run once rows and selection are in place, and SelectionChanged is called even when
  // no selection signal fired.
  RowsShown();
  SelectionChanged();
  emit Loaded();
}

void ListWindowBase::WaitForLoad() {
  while (loading_) {
    // Joining guarantees the result is queued; the events processed next run ShowRows, which
    // clears loading_ once the current generation arrives.
    if (worker_.joinable()) worker_.join();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
}

std::vector<std::string> ListWindowBase::SelectedKeys() const {
  std::vector<std::string> keys;
  // Keys come in the order the selection model lists the rows.
  for (const QModelIndex& index : view_->selectionModel()->selectedRows()) {
    keys.push_back(model_->row(index.row()).key);
  }
  return keys;
}

std::vector<size_t> ListWindowBase::SelectedSourceIndices() const {
  QModelIndexList rows = view_->selectionModel()->selectedRows();
  // Sorted by view row, so indices follow what the user sees after any column sort.
  std::sort(rows.begin(), rows.end(),
            [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  std::vector<size_t> indices;
  for (const QModelIndex& index : rows) indices.push_back(model_->row(index.row()).source_index);
  return indices;
}

void ListWindowBase::keyPressEvent(QKeyEvent* event) {
  // Enter runs the default action only while the list has focus; otherwise the dialog handles the
  // key as usual.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && view_->hasFocus()) {
    RunDefaultAction();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace zentil
