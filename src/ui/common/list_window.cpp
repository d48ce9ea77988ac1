/*
 * Runs the shared list window: a ListModel of engine rows behind a QTreeView, with in-memory
 * search and column sorting, and a loader run on a worker thread. Start stores the loader and
 * wires the search box, then calls Refill. Refill saves the selection, shows the busy bar and runs
 * the loader on worker_; the rows return through a queued call to LoadFinished on the window's
 * thread, which hands them to the model and restores the selection by key. loading_ and
 * reload_again_ keep one load running at a time, and a change in the table folder restarts a 250
 * ms single-shot timer that calls Refill. The model keeps rows_ in sort order and shown_ as the
 * indexes that pass the filter, so every visible row number goes through shown_.
 */
#include "ui/common/list_window.h"

#include <malloc.h>

#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <numeric>

namespace zentil {
namespace {

// Keeps the columns of a list at their relative widths whenever it resizes.
class ColumnKeeper : public QObject {
 public:
  // Parented to the list, so it is destroyed with it; it keeps its own copy of the column shares.
  ColumnKeeper(QTreeView* list, std::vector<ListColumn> columns)
      : QObject(list), list_(list), columns_(std::move(columns)) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    // Only resizes of the viewport count, because the viewport's width is what the columns share;
    // the event is never consumed.
    if (event->type() == QEvent::Resize && watched == list_->viewport()) Apply();
    return false;
  }

  void Apply() {
    int total = 0;
    for (const ListColumn& column : columns_) total += column.relative_width;
    // Shares of 10 and 30 on a 600-pixel viewport give 150 and 450; a viewport narrower than 400
    // is treated as 400.
    const int width = std::max(list_->viewport()->width(), 400);
    // A zero total leaves the widths alone rather than divide by zero.
    if (total <= 0) return;
    for (size_t i = 0; i < columns_.size(); ++i) {
      list_->setColumnWidth(static_cast<int>(i), width * columns_[i].relative_width / total);
    }
  }

 private:
  QTreeView* list_;
  std::vector<ListColumn> columns_;
};

bool IsEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

}  // namespace

void ListModel::SetColumns(std::vector<ListColumn> columns) {
  // The reset makes attached views drop their rows and read the new column count and headers.
  beginResetModel();
  columns_ = std::move(columns);
  endResetModel();
}

void ListModel::SetRows(std::vector<ListRow> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  // Sorted first by the current sort column, so a reload keeps the order the user chose, then
  // filtered by the current needle.
  SortRows();
  Refilter();
  endResetModel();
}

void ListModel::sort(int column, Qt::SortOrder order) {
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  // The selection and current row follow their rows to the new places.
  const QModelIndexList before = persistentIndexList();
  std::vector<size_t> before_rows;
  before_rows.reserve(static_cast<size_t>(before.size()));
  for (const QModelIndex& index : before) {
    before_rows.push_back(shown_[static_cast<size_t>(index.row())]);
  }
  sort_column_ = column;
  sort_order_ = order;
  // new_place maps each old place in rows_ to its new one: rows_ [A, B, C] sorted to [C, A, B]
  // gives [1, 2, 0].
  const std::vector<size_t> new_place = SortRows();
  Refilter();
  // visible maps a place in rows_ to its visible row, or -1 for a row the filter hides.
  std::vector<int> visible(rows_.size(), -1);
  for (size_t r = 0; r < shown_.size(); ++r) visible[shown_[r]] = static_cast<int>(r);
  QModelIndexList after;
  for (int i = 0; i < before.size(); ++i) {
    // With the example above and all rows shown, an index on visible row 2 (C) has before_rows 2,
    // new_place[2] = 0 and visible[0] = 0, so it moves to row 0.
    const int row = visible[new_place[before_rows[static_cast<size_t>(i)]]];
    after.push_back(row < 0 ? QModelIndex() : index(row, before[i].column()));
  }
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

std::vector<size_t> ListModel::SortRows() {
  std::vector<size_t> order(rows_.size());
  std::iota(order.begin(), order.end(), size_t{0});
  // A column of -1 (no sort chosen) or past the columns leaves rows_ untouched and returns the
  // identity, so each row keeps its place.
  if (sort_column_ < 0 || static_cast<size_t>(sort_column_) >= columns_.size()) return order;
  const auto c = static_cast<size_t>(sort_column_);
  const bool ascending = sort_order_ == Qt::AscendingOrder;
  // Amounts, dates and codes sort by their number; text by its characters,
  // ignoring case. Stable, so equal rows keep their order.
  std::stable_sort(order.begin(), order.end(), [this, c, ascending](size_t i, size_t j) {
    const ListRow& a = rows_[i];
    const ListRow& b = rows_[j];
    int sign = 0;
    // Numbers are compared only when both rows have one for this column; otherwise both compare by
    // cell text, a missing cell counting as empty.
    if (c < a.sort_numbers.size() && c < b.sort_numbers.size() &&
        a.sort_numbers[c] != kSortByText && b.sort_numbers[c] != kSortByText) {
      // sign is -1, 0 or 1. Descending order flips the test on sign instead of reversing the
      // result, so equal rows keep the loader's order either way.
      sign = a.sort_numbers[c] < b.sort_numbers[c] ? -1 : a.sort_numbers[c] > b.sort_numbers[c];
    } else {
      const QString left = c < a.cells.size() ? QString::fromStdString(a.cells[c]) : QString();
      const QString right = c < b.cells.size() ? QString::fromStdString(b.cells[c]) : QString();
      sign = QString::compare(left, right, Qt::CaseInsensitive);
    }
    return ascending ? sign < 0 : sign > 0;
  });
  std::vector<ListRow> sorted;
  sorted.reserve(rows_.size());
  std::vector<size_t> new_place(rows_.size());
  for (size_t k = 0; k < order.size(); ++k) {
    // order[k] is the old place of the row that now sits at k; new_place is its inverse.
    new_place[order[k]] = k;
    sorted.push_back(std::move(rows_[order[k]]));
  }
  rows_ = std::move(sorted);
  return new_place;
}

void ListModel::SetFilter(std::string needle) {
  // An unchanged needle skips the reset, which would also clear the view's selection.
  if (needle == needle_) return;
  beginResetModel();
  needle_ = std::move(needle);
  Refilter();
  endResetModel();
}

namespace {

// Whether `text`, A to Z taken in lower case, contains `lowered`.
bool ContainsLowered(std::string_view text, std::string_view lowered) {
  if (lowered.size() > text.size()) return false;
  // Only `text` is lowered, and only A to Z, by setting the 0x20 bit; `lowered` must already be
  // lower case.
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c; };
  // Example: "Apple" and "pl" give last = 3, and the scan tries starts 0 to 3 and matches at 2.
  const size_t last = text.size() - lowered.size();
  for (size_t at = 0; at <= last; ++at) {
    size_t i = 0;
    while (i < lowered.size() && lower(text[at + i]) == lowered[i]) ++i;
    if (i == lowered.size()) return true;
  }
  return false;
}

}  // namespace

void ListModel::Refilter() {
  shown_.clear();
  shown_.reserve(rows_.size());
  for (size_t i = 0; i < rows_.size(); ++i) {
    const ListRow& row = rows_[i];
    // A row with a search key is matched only against that key, as an exact substring; an empty
    // needle shows every row.
    bool found = needle_.empty() || row.search_key.find(needle_) != std::string::npos;
    // Only a row without a search key falls back to the listed cells; if no search cells are set,
    // such a row is hidden by any non-empty needle.
    if (!found && row.search_key.empty()) {
      for (size_t cell : search_cells_) {
        if (cell < row.cells.size() && ContainsLowered(row.cells[cell], needle_)) {
          found = true;
          break;
        }
      }
    }
    if (found) shown_.push_back(i);
  }
}

int ListModel::RowOfKey(const std::string& key) const {
  // A linear scan of visible rows only, so a key hidden by the search gives -1; when keys repeat,
  // the first visible row wins.
  for (size_t i = 0; i < shown_.size(); ++i) {
    if (rows_[shown_[i]].key == key) return static_cast<int>(i);
  }
  return -1;
}

int ListModel::rowCount(const QModelIndex& parent) const {
  // A flat table: no item has children.
  return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int ListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
  // rowCount() is the visible count; roles other than the three below give an empty variant.
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const ListRow& row = RowAt(index.row());
  const auto column = static_cast<size_t>(index.column());
  switch (role) {
    case Qt::DisplayRole:
      return column < row.cells.size() ? QString::fromStdString(row.cells[column]) : QString();
    case Qt::TextAlignmentRole:
      if (column < columns_.size() && columns_[column].right_aligned) {
        return static_cast<int>(Qt::AlignRight | Qt::AlignVCenter);
      }
      return {};
    // The row's key, which callers read back to identify the row.
    case Qt::UserRole:
      return QString::fromStdString(row.key);
    default:
      return {};
  }
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 ||
      static_cast<size_t>(section) >= columns_.size()) {
    return {};
  }
  if (role == Qt::DisplayRole) return columns_[static_cast<size_t>(section)].title;
  if (role == Qt::TextAlignmentRole && columns_[static_cast<size_t>(section)].right_aligned) {
    return static_cast<int>(Qt::AlignRight | Qt::AlignVCenter);
  }
  return {};
}

ListWindow::ListWindow(const ListWindowSetup& setup, QWidget* parent) : QDialog(parent) {
  setObjectName(setup.object_name);
  setWindowTitle(setup.title);
  setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
  setModal(setup.modal);
  resize(setup.size);

  column_ = new QVBoxLayout(this);
  QVBoxLayout* column = column_;
  if (!setup.find_label.isEmpty()) {
    auto* search_row = new QHBoxLayout;
    auto* label = new QLabel(setup.find_label, this);
    search_ = new QLineEdit(this);
    search_->setObjectName(setup.search_name);
    search_->setMaxLength(259);
    label->setBuddy(search_);
    clear_ = new QPushButton("Clear", this);
    clear_->setAutoDefault(false);
    clear_->setEnabled(false);
    search_row->addWidget(label);
    search_row->addWidget(search_, 1);
    search_row->addWidget(clear_);
    column->addLayout(search_row);
    connect(clear_, &QPushButton::clicked, search_, &QLineEdit::clear);
  }

  model_ = new ListModel(this);
  model_->SetColumns(setup.columns);
  list_ = new QTreeView(this);
  list_->setObjectName(setup.list_name);
  list_->setModel(model_);
  list_->setSelectionMode(setup.single_selection ? QAbstractItemView::SingleSelection
                                                 : QAbstractItemView::ExtendedSelection);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  list_->setAlternatingRowColors(true);
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);
  list_->setItemsExpandable(false);
  list_->header()->setStretchLastSection(true);
  if (setup.sortable) {
    // No column is sorted until the user clicks one: rows keep the loader's order.
    list_->header()->setSortIndicator(-1, Qt::AscendingOrder);
    list_->setSortingEnabled(true);
    list_->header()->setSortIndicatorShown(true);
  }
  // The keeper watches the viewport rather than the view; Apply runs once now for the starting
  // size.
  auto* keeper = new ColumnKeeper(list_, setup.columns);
  list_->viewport()->installEventFilter(keeper);
  keeper->Apply();
  column->addWidget(list_, 1);

  progress_ = new QProgressBar(this);
  progress_->setObjectName("ListProgress");
  progress_->setRange(0, 0);  // busy until the rows are in
  progress_->setTextVisible(false);
  progress_->setMaximumHeight(8);
  progress_->hide();
  column->addWidget(progress_);
  if (setup.status_line) {
    status_ = new QLabel(this);
    status_->setObjectName("status");
    column->addWidget(status_);
  }

  connect(list_, &QTreeView::doubleClicked, this, [this] { Activate(); });
  connect(list_, &QTreeView::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu* menu = BuildContextMenu(this);
    if (menu == nullptr) return;
    // An empty menu is freed at once instead of shown; a shown menu deletes itself when it closes.
    if (menu->isEmpty()) {
      delete menu;
      return;
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(list_->viewport()->mapToGlobal(at));
  });
  // selectionModel() exists only after setModel, so this connection must come after it.
  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { SelectionChanged(); });

  // Saves by this or another till replace files in the table folder; a burst
  // of them reloads once.
  reload_timer_ = new QTimer(this);
  reload_timer_->setSingleShot(true);
  reload_timer_->setInterval(250);
  connect(reload_timer_, &QTimer::timeout, this, &ListWindow::Refill);
  if (!setup.table_folder.empty()) {
    const QString table = QString::fromStdString(setup.table_folder);
    // The folder is created first so the watcher has a path to watch.
    QDir().mkpath(table);
    // Each directoryChanged restarts the single-shot timer, so changes less than 250 ms apart end
    // in one Refill after the last of them.
    watcher_ = new QFileSystemWatcher(QStringList{table}, this);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, reload_timer_,
            qOverload<>(&QTimer::start));
  }
}

ListWindow::~ListWindow() {
  // The loader thread is joined before the window goes; destroying a joinable std::thread ends the
  // program.
  if (worker_.joinable()) worker_.join();
}

void ListWindow::Start(Loader loader, std::function<std::string(const QString&)> search_text) {
  loader_ = std::move(loader);
  search_text_ = std::move(search_text);
  if (search_ != nullptr) {
    // The selection is read by key before SetFilter resets the model, then applied again with no
    // fallback row, so rows the search hides leave the selection.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& typed) {
      // Without search_text the typed text is used as it stands.
      std::string needle = search_text_ ? search_text_(typed) : typed.toStdString();
      clear_->setEnabled(!needle.empty());
      const std::vector<std::string> keys = SelectedKeys();
      model_->SetFilter(std::move(needle));
      ApplySelection(keys, -1);
    });
  }
  Refill();
}

void ListWindow::Refill() {
  if (!loader_) return;
  // A Refill during a load only marks one more load, which LoadFinished starts, so one loader runs
  // at a time and requests made meanwhile merge into one.
  if (loading_) {
    reload_again_ = true;
    return;
  }
  // The previous thread has already posted its rows but may still be exiting; it is joined before
  // worker_ is reused, since assigning to a joinable std::thread ends the program.
  if (worker_.joinable()) worker_.join();
  loading_ = true;
  keep_keys_ = SelectedKeys();
  keep_row_ = list_->currentIndex().isValid() ? list_->currentIndex().row() : -1;
  progress_->show();
  if (status_ != nullptr) status_->setText("Loading...");
  // The lambda captures a copy of loader_, so a SetLoader during the load affects only the next
  // one.
  worker_ = std::thread([this, loader = loader_] {
    std::vector<ListRow> rows = loader();
    // The rows travel to the window's thread by a queued call; the model and widgets are touched
    // only there.
    QMetaObject::invokeMethod(
        this, [this, rows = std::move(rows)]() mutable { LoadFinished(std::move(rows)); },
        Qt::QueuedConnection);
  });
}

void ListWindow::LoadFinished(std::vector<ListRow> rows) {
  loading_ = false;
  progress_->hide();
  if (status_ != nullptr) status_->clear();
  // A selection the user made during the load wins over the one saved when the load started.
  const std::vector<std::string> keep = SelectedKeys().empty() ? keep_keys_ : SelectedKeys();
  // source_index records each row's place in the loader's result before sorting moves it.
  for (size_t i = 0; i < rows.size(); ++i) rows[i].source_index = i;
  model_->SetRows(std::move(rows));
  RowsShown();
  // A SelectKey that arrived during the load replaces the saved selection.
  if (!pending_key_.empty()) {
    ApplySelection({pending_key_}, -1);
    pending_key_.clear();
  } else {
    ApplySelection(keep, keep_row_);
  }
  // Reading a large table leaves its passing copies freed but held by the
  // allocator (the loader's and the old rows); they go back to the system
  // rather than stay with the window.
  malloc_trim(0);
  emit RowsLoaded();
  // The queued reload starts only after RowsLoaded, so listeners see every load's rows.
  if (reload_again_) {
    reload_again_ = false;
    Refill();
  }
}

void ListWindow::ApplySelection(const std::vector<std::string>& keys, int fallback_row) {
  QItemSelectionModel* selection = list_->selectionModel();
  // The selection is rebuilt from empty; keys with no visible row are skipped.
  selection->clearSelection();
  QModelIndex first;
  for (const std::string& key : keys) {
    const int row = model_->RowOfKey(key);
    if (row < 0) continue;
    const QModelIndex index = model_->index(row, 0);
    selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    if (!first.isValid()) first = index;
  }
  // The fallback row is used only when no key matched, clamped to the last row: a fallback of 7 in
  // a 5-row list selects row 4.
  if (!first.isValid() && fallback_row >= 0 && model_->rowCount() > 0) {
    first = model_->index(std::min(fallback_row, model_->rowCount() - 1), 0);
    selection->select(first, QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  if (first.isValid()) {
    // NoUpdate moves the current row without changing the selection just made.
    selection->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    list_->scrollTo(first);
  }
  // Called once at the end, even when nothing ended up selected.
  SelectionChanged();
}

void ListWindow::SelectKey(const std::string& key) {
  // During a load the key waits for LoadFinished because the shown rows are about to be replaced;
  // a later SelectKey overwrites an earlier one.
  if (loading_) {
    pending_key_ = key;
    return;
  }
  ApplySelection({key}, -1);
}

std::vector<std::string> ListWindow::SelectedKeys() const {
  // Sorting by row puts the keys in list order whatever order the rows were picked in.
  QModelIndexList rows = list_->selectionModel()->selectedRows();
  std::sort(rows.begin(), rows.end(),
            [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  std::vector<std::string> keys;
  for (const QModelIndex& index : rows) keys.push_back(model_->RowAt(index.row()).key);
  return keys;
}

std::vector<size_t> ListWindow::SelectedSourceIndices() const {
  QModelIndexList rows = list_->selectionModel()->selectedRows();
  std::sort(rows.begin(), rows.end(),
            [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  std::vector<size_t> indexes;
  for (const QModelIndex& index : rows) indexes.push_back(model_->RowAt(index.row()).source_index);
  return indexes;
}

void ListWindow::WaitForLoad() {
  // Events are processed so the queued LoadFinished can run; the loop also waits out a reload that
  // LoadFinished starts.
  while (loading_ || reload_again_) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
}

QString ListWindow::CellText(int row, int column) const {
  // Row and column are visible positions; outside them the index is invalid and the text is empty.
  return model_->data(model_->index(row, column), Qt::DisplayRole).toString();
}

void ListWindow::SelectRows(const std::vector<int>& rows) {
  std::vector<std::string> keys;
  for (int row : rows) {
    // Row numbers outside the visible rows are dropped; the rest become keys and are selected as
    // SelectKey would.
    if (row >= 0 && row < model_->rowCount()) keys.push_back(model_->RowAt(row).key);
  }
  ApplySelection(keys, -1);
}

void ListWindow::keyPressEvent(QKeyEvent* event) {
  // True when focus is in any line edit, the search box included.
  const bool typing = qobject_cast<QLineEdit*>(focusWidget()) != nullptr;
  if (IsEnter(event->key())) {
    // Enter chooses the selected row; when the search leaves one row, that one.
    if (SelectedKeys().empty() && model_->rowCount() == 1) SelectRows({0});
    if (!SelectedKeys().empty()) Activate();
    return;
  }
  // Delete while a line edit has focus is passed on to QDialog instead of deleting rows.
  if (event->key() == Qt::Key_Delete && !typing) {
    DeleteSelected();
    return;
  }
  // Other keys go to QDialog, which handles Escape and the default button.
  QDialog::keyPressEvent(event);
}

}  // namespace zentil
