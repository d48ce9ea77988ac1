/*
 * Builds and fills the tree widget that shows refund or sale lines. MakeRefundLinesList sets up
 * the columns, titles and widths once. FillRefundLines replaces all items with one row per
 * SaleRow.
 */
#include "ui/sales/refund_lines.h"

#include <QHeaderView>
#include <QStringList>

#include "ui/common/qt_text.h"

namespace zentil {

void FillRefundLines(QTreeWidget* list, const std::vector<SaleRow>& rows) {
  list->clear();
  for (const SaleRow& row : rows) {
    auto* item = new QTreeWidgetItem(list);
    // Copies row.columns in order into columns 0 to kRowColumnCount - 1, as text.
    for (int c = 0; c < kRowColumnCount; ++c) item->setText(c, Q(row.columns[c]));
    // Only the four numeric columns are right-aligned; the text columns keep the default
    // alignment.
    for (int c : {kQuantityColumn, kUnitValueColumn, kDiscountColumn, kLineTotalColumn}) {
      item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
  }
}

QTreeWidget* MakeRefundLinesList(QWidget* parent, const QString& name) {
  auto* list = new QTreeWidget(parent);
  list->setObjectName(name);
  list->setRootIsDecorated(false);
  list->setUniformRowHeights(true);
  list->setAlternatingRowColors(true);
  QStringList titles;
  for (const std::string& title : RefundLineColumns()) titles << Q(title);
  list->setHeaderLabels(titles);
  // widths has eight entries and is indexed up to kRowColumnCount, so the column count must not go
  // above eight.
  const int widths[] = {8, 45, 80, 220, 80, 70, 80, 80};
  for (int c = 0; c < kRowColumnCount; ++c) list->setColumnWidth(c, widths[c]);
  // The last column takes up any extra width, so the fixed widths only set a minimum for the other
  // columns.
  list->header()->setStretchLastSection(true);
  return list;
}

}  // namespace zentil
