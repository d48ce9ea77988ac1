// The list of a refund's lines (or of the sale it refunds), as the refunds
// window and "Browse Transactions" show them. UI thread.
#ifndef ZENTIL_UI_SALES_REFUND_LINES_H_
#define ZENTIL_UI_SALES_REFUND_LINES_H_

#include <QString>
#include <QTreeWidget>
#include <QWidget>
#include <vector>

#include "sales/refund_screen.h"

namespace zentil {

// An empty list named `name` with the refund line columns.
QTreeWidget* MakeRefundLinesList(QWidget* parent, const QString& name);
// Replaces the list's items by `rows`.
void FillRefundLines(QTreeWidget* list, const std::vector<SaleRow>& rows);

}  // namespace zentil

#endif  // ZENTIL_UI_SALES_REFUND_LINES_H_
