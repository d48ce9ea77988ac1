#include "ui/common/list_window.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

namespace zentil {
namespace {

// Keeps the columns of a list at their relative widths whenever it resizes.
class ColumnKeeper : public QObject {
 public:
  ColumnKeeper(QTreeView* list, std::vector<ListColumn> columns)
      : QObject(list), list_(list), columns_(std::move(columns)) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize && watched == list_->viewport()) Apply();
    return false;
  }

  void Apply() {
    int total = 0;
    for (const ListColumn& column : columns_) total += column.relative_width;
    const int width = std::max(list_->viewport()->width(), 400);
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
  beginResetModel();
  columns_ = std::move(columns);
  endResetModel();
}

void ListModel::SetRows(std::vector<ListRow> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  Refilter();
  endResetModel();
}

void ListModel::SetFilter(std::string needle) {
  if (needle == needle_) return;
  beginResetModel();
  needle_ = std::move(needle);
  Refilter();
  endResetModel();
}

void ListModel::Refilter() {
  shown_.clear();
  shown_.reserve(rows_.size());
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (needle_.empty() || rows_[i].search_key.find(needle_) != std::string::npos) {
      shown_.push_back(i);
    }
  }
}

int ListModel::RowOfKey(const std::string& key) const {
  for (size_t i = 0; i < shown_.size(); ++i) {
    if (rows_[shown_[i]].key == key) return static_cast<int>(i);
  }
  return -1;
}

int ListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int ListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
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

  auto* column = new QVBoxLayout(this);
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
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  list_->setAlternatingRowColors(true);
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);
  list_->setItemsExpandable(false);
  list_->header()->setStretchLastSection(true);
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

  connect(list_, &QTreeView::doubleClicked, this, [this] { Activate(); });
  connect(list_, &QTreeView::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu* menu = BuildContextMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(list_->viewport()->mapToGlobal(at));
  });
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
    QDir().mkpath(table);
    watcher_ = new QFileSystemWatcher(QStringList{table}, this);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, reload_timer_,
            qOverload<>(&QTimer::start));
  }
}

ListWindow::~ListWindow() {
  if (worker_.joinable()) worker_.join();
}

void ListWindow::Start(Loader loader, std::function<std::string(const QString&)> search_text) {
  loader_ = std::move(loader);
  search_text_ = std::move(search_text);
  if (search_ != nullptr) {
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& typed) {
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
  if (loading_) {
    reload_again_ = true;
    return;
  }
  if (worker_.joinable()) worker_.join();
  loading_ = true;
  keep_keys_ = SelectedKeys();
  keep_row_ = list_->currentIndex().isValid() ? list_->currentIndex().row() : -1;
  progress_->show();
  worker_ = std::thread([this, loader = loader_] {
    std::vector<ListRow> rows = loader();
    QMetaObject::invokeMethod(
        this, [this, rows = std::move(rows)]() mutable { LoadFinished(std::move(rows)); },
        Qt::QueuedConnection);
  });
}

void ListWindow::LoadFinished(std::vector<ListRow> rows) {
  loading_ = false;
  progress_->hide();
  const std::vector<std::string> keep = SelectedKeys().empty() ? keep_keys_ : SelectedKeys();
  model_->SetRows(std::move(rows));
  if (!pending_key_.empty()) {
    ApplySelection({pending_key_}, -1);
    pending_key_.clear();
  } else {
    ApplySelection(keep, keep_row_);
  }
  emit RowsLoaded();
  if (reload_again_) {
    reload_again_ = false;
    Refill();
  }
}

void ListWindow::ApplySelection(const std::vector<std::string>& keys, int fallback_row) {
  QItemSelectionModel* selection = list_->selectionModel();
  selection->clearSelection();
  QModelIndex first;
  for (const std::string& key : keys) {
    const int row = model_->RowOfKey(key);
    if (row < 0) continue;
    const QModelIndex index = model_->index(row, 0);
    selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    if (!first.isValid()) first = index;
  }
  if (!first.isValid() && fallback_row >= 0 && model_->rowCount() > 0) {
    first = model_->index(std::min(fallback_row, model_->rowCount() - 1), 0);
    selection->select(first, QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  if (first.isValid()) {
    selection->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    list_->scrollTo(first);
  }
  SelectionChanged();
}

void ListWindow::SelectKey(const std::string& key) {
  if (loading_) {
    pending_key_ = key;
    return;
  }
  ApplySelection({key}, -1);
}

std::vector<std::string> ListWindow::SelectedKeys() const {
  QModelIndexList rows = list_->selectionModel()->selectedRows();
  std::sort(rows.begin(), rows.end(),
            [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  std::vector<std::string> keys;
  for (const QModelIndex& index : rows) keys.push_back(model_->RowAt(index.row()).key);
  return keys;
}

QString ListWindow::CellText(int row, int column) const {
  return model_->data(model_->index(row, column), Qt::DisplayRole).toString();
}

void ListWindow::SelectRows(const std::vector<int>& rows) {
  std::vector<std::string> keys;
  for (int row : rows) {
    if (row >= 0 && row < model_->rowCount()) keys.push_back(model_->RowAt(row).key);
  }
  ApplySelection(keys, -1);
}

void ListWindow::keyPressEvent(QKeyEvent* event) {
  const bool typing = qobject_cast<QLineEdit*>(focusWidget()) != nullptr;
  if (IsEnter(event->key())) {
    // Enter chooses the selected row; when the search leaves one row, that one.
    if (SelectedKeys().empty() && model_->rowCount() == 1) SelectRows({0});
    if (!SelectedKeys().empty()) Activate();
    return;
  }
  if (event->key() == Qt::Key_Delete && !typing) {
    DeleteSelected();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace zentil
