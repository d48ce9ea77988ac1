/*
 * Keeps a list's columns at fixed proportions: KeepProportionalColumns sets them once, then hangs
 * a ColumnKeeper on the list's viewport that recomputes every width from the viewport width after
 * each resize.
 */
#include "ui/app/proportional_columns.h"

#include <QEvent>
#include <QHeaderView>
#include <QObject>

namespace zentil {
namespace {

class ColumnKeeper : public QObject {
 public:
  ColumnKeeper(QTreeWidget* list, std::vector<ListColumn> columns)
      : QObject(list), list_(list), columns_(std::move(columns)) {}

  // Returning false lets the resize still reach the viewport; only the viewport's own resizes
  // trigger Apply.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize && watched == list_->viewport()) Apply();
    return false;
  }

  void Apply() {
    int total = 0;
    for (const ListColumn& column : columns_) total += column.relative_width;
    const int width = list_->viewport()->width();
    if (total <= 0 || width <= 0) return;
    for (size_t i = 0; i < columns_.size(); ++i) {
      // Integer shares: a 600-pixel viewport with widths 2, 1 and 1 gives 300, 150 and 150; pixels
      // lost to rounding go to the stretched last section.
      list_->setColumnWidth(static_cast<int>(i), width * columns_[i].relative_width / total);
    }
  }

 private:
  QTreeWidget* list_;
  std::vector<ListColumn> columns_;
};

}  // namespace

void KeepProportionalColumns(QTreeWidget* list, std::vector<ListColumn> columns) {
  SetListColumns(list, columns);
  list->header()->setStretchLastSection(true);
  // Parented to the list, so Qt deletes the keeper together with the list.
  auto* keeper = new ColumnKeeper(list, std::move(columns));
  list->viewport()->installEventFilter(keeper);
}

}  // namespace zentil
