/*
 * Builds the widget body of a list window and fills a QTreeWidget with engine rows, one top-level
 * item per row. Each item carries its row's key as user data in column 0; SelectedKeys reads those
 * keys back, and FillList calls it before clearing, so a refill re-selects rows by key rather than
 * by position. SetListColumns splits the width only when it is called.
 */
#include "ui/common/list_helpers.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

namespace zentil {

ListWindowBody BuildListWindowBody(QWidget* window, const QString& find_label,
                                   const QString& search_name, const QString& list_name) {
  ListWindowBody body;
  // The layout takes `window` as its parent and becomes its layout; the search row and the list
  // stack in it, and the list takes the spare height.
  auto* column = new QVBoxLayout(window);
  if (!find_label.isEmpty()) {
    auto* search_row = new QHBoxLayout;
    auto* label = new QLabel(find_label, window);
    body.search = new QLineEdit(window);
    body.search->setObjectName(search_name);
    body.search->setMaxLength(259);
    label->setBuddy(body.search);
    body.clear = new QPushButton("Clear", window);
    // Not auto-default, so focusing it does not make it the button Enter presses. It starts
    // disabled and is left for the caller to enable.
    body.clear->setAutoDefault(false);
    body.clear->setEnabled(false);
    search_row->addWidget(label);
    search_row->addWidget(body.search, 1);
    search_row->addWidget(body.clear);
    column->addLayout(search_row);
  }
  body.list = new QTreeWidget(window);
  body.list->setObjectName(list_name);
  body.list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  body.list->setContextMenuPolicy(Qt::CustomContextMenu);
  body.list->setAlternatingRowColors(true);
  body.list->header()->setStretchLastSection(true);
  column->addWidget(body.list, 1);
  return body;
}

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
  // Widths come from the viewport at call time, with a floor of 400: columns of 10 and 30 on a
  // 300-pixel viewport split 400 into 100 and 300.
  const int width = std::max(list->viewport()->width(), 400);
  // A zero total (no columns, or all shares zero) sets no widths rather than divide by zero.
  for (size_t i = 0; i < columns.size() && total > 0; ++i) {
    list->setColumnWidth(static_cast<int>(i), width * columns[i].relative_width / total);
  }
}

void FillList(QTreeWidget* list, const std::vector<ListRow>& rows) {
  // Read before clear(), which deletes the items and their selection with them.
  std::vector<std::string> selected = SelectedKeys(list);
  list->clear();
  for (const ListRow& row : rows) {
    auto* item = new QTreeWidgetItem(list);
    for (size_t i = 0; i < row.cells.size(); ++i) {
      item->setText(static_cast<int>(i), QString::fromStdString(row.cells[i]));
    }
    const QString key = QString::fromStdString(row.key);
    item->setData(0, Qt::UserRole, key);
    // Every new row whose key was selected is selected again, so rows sharing a key all come back
    // selected.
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
