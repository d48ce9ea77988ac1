// The one skeleton of every list window (items, salespeople, customers, the
// transaction lists, menus and tables): an optional search row, a model/view
// list of engine rows, a busy bar while the rows load, an optional status
// line, sorting by a clicked column, the row menu, double-click and Enter to
// choose, Delete to delete, and a reload whenever the table folder changes on
// disk.
//
// Rows are read once per reload on a worker thread (the window's loader, which
// must not touch the window) and kept in a ListModel; the search filters and
// the column header sorts the kept rows in memory. Everything else runs on the
// user-interface thread.
#ifndef ZENTIL_UI_COMMON_LIST_WINDOW_H_
#define ZENTIL_UI_COMMON_LIST_WINDOW_H_

#include <QAbstractTableModel>
#include <QDialog>
#include <QFileSystemWatcher>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace zentil {

struct ListColumn {
  QString title;
  int relative_width = 10;     // share of the list's width
  bool right_aligned = false;  // amounts and quantities
};

// One engine row: its key, its cell texts and the lowered text the search
// looks in (empty: the row matches every search).
// A column without a sort number sorts by its text.
inline constexpr int64_t kSortByText = INT64_MIN;

struct ListRow {
  std::string key;
  std::vector<std::string> cells;
  std::string search_key;
  int tag = 0;  // the window's own mark for the row (the root salesperson, ...)
  // Per column, the number a sortable list sorts it by (amounts, dates,
  // codes), or kSortByText; empty: every column sorts by its text.
  std::vector<int64_t> sort_numbers;
  size_t source_index = 0;  // the row's place in the loader's result
};

// A row of `cells` under `key`, searched by its cells, sorted by its text.
inline ListRow MakeListRow(std::string key, std::vector<std::string> cells, int tag = 0) {
  ListRow row;
  row.key = std::move(key);
  row.cells = std::move(cells);
  row.tag = tag;
  return row;
}

// The rows of a list window, with the search applied in memory. The model
// keeps the engine's strings and converts only the cells a view asks for.
class ListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit ListModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  void SetColumns(std::vector<ListColumn> columns);
  // Replaces every row; the current search stays applied.
  void SetRows(std::vector<ListRow> rows);
  // Shows only the rows whose search key contains `needle` (all when empty).
  void SetFilter(std::string needle);
  // A row without a search key is searched in these cells instead, A to Z
  // taken in lower case (as a search key holds them), so a large list keeps
  // no second copy of its text.
  void SetSearchCells(std::vector<size_t> cells) { search_cells_ = std::move(cells); }
  // Orders the rows by a column (the header's click); a later SetRows keeps
  // the order. Equal rows keep the loader's order.
  void sort(int column, Qt::SortOrder order) override;

  // The visible row `row` (0 <= row < rowCount()).
  const ListRow& RowAt(int row) const { return rows_[shown_[static_cast<size_t>(row)]]; }
  // The visible row with this key, or -1.
  int RowOfKey(const std::string& key) const;
  size_t loaded_rows() const { return rows_.size(); }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  void Refilter();
  // Puts rows_ in the sort order; returns each old row's new place.
  std::vector<size_t> SortRows();

  std::vector<ListColumn> columns_;
  std::vector<ListRow> rows_;
  std::vector<size_t> shown_;  // indexes into rows_, in row order
  std::string needle_;
  std::vector<size_t> search_cells_;
  int sort_column_ = -1;  // -1: the loader's order
  Qt::SortOrder sort_order_ = Qt::AscendingOrder;
};

struct ListWindowSetup {
  QString object_name;  // the window's; tests find windows by it
  QString title;
  QSize size;
  QString find_label;   // empty: no search row
  QString search_name;  // object name of the search box
  QString list_name;    // object name of the list
  std::vector<ListColumn> columns;
  std::string table_folder;  // reloaded when it changes; empty: not watched
  bool modal = false;        // pickers run modal
  bool sortable = false;     // a click on a column header sorts by it
  bool status_line = false;  // a line under the list (`status_label()`)
  bool single_selection = false;
};

class ListWindow : public QDialog {
  Q_OBJECT

 public:
  using Loader = std::function<std::vector<ListRow>()>;

  ~ListWindow() override;

  // Reads the rows again on the worker thread. The selection is kept by key.
  void Refill();
  // Selects the row with this key (after the running load, if any).
  void SelectKey(const std::string& key);
  // The keys of the selected rows, in list order.
  std::vector<std::string> SelectedKeys() const;
  // The loader's indexes of the selected rows, in list order.
  std::vector<size_t> SelectedSourceIndices() const;
  // The number of visible rows and the text of one cell.
  int RowCount() const { return model_->rowCount(); }
  QString CellText(int row, int column) const;
  void SelectRows(const std::vector<int>& rows);
  bool loading() const { return loading_; }
  // Returns once the running load (and any reload it queued) is shown: for
  // tests and screenshots.
  void WaitForLoad();

  // The row menu for the current selection; nullptr: no menu.
  virtual QMenu* BuildContextMenu(QWidget* /*parent*/) { return nullptr; }

  QTreeView* list() const { return list_; }
  ListModel* model() const { return model_; }
  QLineEdit* search_edit() const { return search_; }
  QPushButton* clear_button() const { return clear_; }
  QProgressBar* progress_bar() const { return progress_; }
  QLabel* status_label() const { return status_; }

 signals:
  // A load finished and its rows are in the list.
  void RowsLoaded();

 protected:
  explicit ListWindow(const ListWindowSetup& setup, QWidget* parent = nullptr);

  // Called once from the subclass's constructor, after its members are set:
  // `loader` runs on the worker thread, so it holds copies of what it needs.
  // `search_text` turns typed text into the kept search text.
  void Start(Loader loader, std::function<std::string(const QString&)> search_text = {});
  // Replaces the loader (what it reads changed); the next Refill uses it.
  void SetLoader(Loader loader) { loader_ = std::move(loader); }
  // The window's column of widgets: search row, list, busy bar, status line.
  // Subclasses insert their own rows (period choice, buttons) into it.
  QVBoxLayout* column() const { return column_; }

  // Double-click or Enter on a row: choose it in a picker, edit it otherwise.
  virtual void Activate() = 0;
  // The Delete key outside an edit box.
  virtual void DeleteSelected() {}
  // The selection changed (also after a reload).
  virtual void SelectionChanged() {}
  // A load's rows are in the model, before the selection is restored.
  virtual void RowsShown() {}

  void keyPressEvent(QKeyEvent* event) override;

 private:
  void LoadFinished(std::vector<ListRow> rows);
  void ApplySelection(const std::vector<std::string>& keys, int fallback_row);

  QVBoxLayout* column_;
  ListModel* model_;
  QTreeView* list_;
  QLabel* status_ = nullptr;
  QLineEdit* search_ = nullptr;
  QPushButton* clear_ = nullptr;
  QProgressBar* progress_;
  QFileSystemWatcher* watcher_ = nullptr;
  QTimer* reload_timer_;
  Loader loader_;
  std::function<std::string(const QString&)> search_text_;
  std::thread worker_;
  bool loading_ = false;
  bool reload_again_ = false;
  std::vector<std::string> keep_keys_;  // selected when the load started
  int keep_row_ = -1;
  std::string pending_key_;
};

}  // namespace zentil

#endif  // ZENTIL_UI_COMMON_LIST_WINDOW_H_
