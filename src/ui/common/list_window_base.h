// A list window over a Qt item model: rows are loaded once per refill on a
// worker thread (the window stays responsive meanwhile), sorted in memory by
// the clicked column, and shown by a QTreeView with a multi-selection, a row
// menu, double-click and Enter. Windows derive from it and supply the loader,
// the menu and the default action. UI thread, apart from the loader.
#ifndef ZENTIL_UI_COMMON_LIST_WINDOW_BASE_H_
#define ZENTIL_UI_COMMON_LIST_WINDOW_BASE_H_

#include <QAbstractTableModel>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QStringList>
#include <QTreeView>
#include <QVBoxLayout>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace zentil {

// A column without a sort number sorts by its text.
inline constexpr qint64 kSortByText = INT64_MIN;

// One row as the model shows it: the record key, the cell texts, and per
// column a number that sorts the column when it holds amounts or dates
// (kSortByText for a text column).
struct ModelRow {
  std::string key;
  QStringList cells;
  std::vector<qint64> sort_numbers;  // empty, or one per column
  size_t source_index = 0;           // the row's index in the loader's result
};

class ListRowModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit ListRowModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  void SetColumns(const QStringList& titles);
  // Replaces every row, keeping the current sort order.
  void SetRows(std::vector<ModelRow> rows);
  const ModelRow& row(int index) const { return rows_[static_cast<size_t>(index)]; }
  int FindKey(const std::string& key) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  void sort(int column, Qt::SortOrder order) override;

 private:
  void SortRows();

  QStringList titles_;
  std::vector<ModelRow> rows_;
  int sort_column_ = -1;
  Qt::SortOrder sort_order_ = Qt::AscendingOrder;
};

class ListWindowBase : public QDialog {
  Q_OBJECT

 public:
  explicit ListWindowBase(QWidget* parent = nullptr);
  ~ListWindowBase() override;

  QTreeView* view() const { return view_; }
  ListRowModel* model() const { return model_; }
  QLabel* status_label() const { return status_; }
  // The keys and loader indices of the selected rows, in view order.
  std::vector<std::string> SelectedKeys() const;
  std::vector<size_t> SelectedSourceIndices() const;
  // Whether a load is running.
  bool loading() const { return loading_; }
  // Blocks until the running load has been shown (tests and screenshots).
  void WaitForLoad();

 signals:
  void Loaded();

 protected:
  // The layout the derived window fills above and below the list.
  QVBoxLayout* column() const { return column_; }
  void SetColumns(const QStringList& titles, const std::vector<int>& relative_widths);

  // Runs `load` on a worker thread, then `show` with its rows on the UI
  // thread. A refill started while one runs replaces it.
  using Loader = std::function<std::vector<ModelRow>()>;
  void StartLoad(Loader load);

  // Hooks for the derived window.
  virtual void FillRowMenu(QMenu& menu) = 0;
  virtual void RunDefaultAction() = 0;
  virtual void SelectionChanged() {}
  virtual void RowsShown() {}

  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ShowRows(unsigned generation, std::shared_ptr<std::vector<ModelRow>> rows);

  QVBoxLayout* column_;
  QTreeView* view_;
  ListRowModel* model_;
  QLabel* status_;
  std::thread worker_;
  unsigned generation_ = 0;
  bool loading_ = false;
  int previous_row_ = -1;
};

}  // namespace zentil

#endif  // ZENTIL_UI_COMMON_LIST_WINDOW_BASE_H_
