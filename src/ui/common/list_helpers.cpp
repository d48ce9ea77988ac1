#include "ui/common/list_helpers.h"

#include <QHeaderView>

namespace zentil {

void SetListColumns(QTreeWidget* list, const std::vector<ListColumn>& columns) {
  QStringList titles;
  int total = 0;
  for (const ListColumn& column : columns) {
    titles << column.title;
    total += column.relative_width;
  }
  list->setColumnCount(static_cast<int>(columns.size()));
  list->setHeaderLabels(titles);
  list->setRootIsDecorated(false);
  list->setUniformRowHeights(true);
  const int width = std::max(list->viewport()->width(), 400);
  for (size_t i = 0; i < columns.size() && total > 0; ++i) {
    list->setColumnWidth(static_cast<int>(i), width * columns[i].relative_width / total);
  }
}

void FillList(QTreeWidget* list, const std::vector<ListRow>& rows) {
  std::vector<std::string> selected = SelectedKeys(list);
  list->clear();
  for (const ListRow& row : rows) {
    auto* item = new QTreeWidgetItem(list);
    for (size_t i = 0; i < row.cells.size(); ++i) {
      item->setText(static_cast<int>(i), QString::fromStdString(row.cells[i]));
    }
    const QString key = QString::fromStdString(row.key);
    item->setData(0, Qt::UserRole, key);
    for (const std::string& was : selected) {
      if (was == row.key) item->setSelected(true);
    }
  }
}

std::vector<std::string> SelectedKeys(const QTreeWidget* list) {
  std::vector<std::string> keys;
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = list->topLevelItem(i);
    if (item->isSelected()) keys.push_back(item->data(0, Qt::UserRole).toString().toStdString());
  }
  return keys;
}

}  // namespace zentil
