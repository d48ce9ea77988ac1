/*
 * Fills a two-column grid with caption and amount labels for a sale's totals and payments, and
 * reads them back as text. FillPanel empties the grid and rebuilds it on every call, so callers
 * pass the full set of rows each time. PanelLines walks the same grid row by row and returns one
 * "caption|amount" line for each row that holds a label pair.
 */
#include "ui/sales/sale_panels.h"

#include <QFrame>
#include <QLabel>
#include <QLayoutItem>

#include "ui/common/qt_text.h"

namespace zentil {
namespace {

// The total row: the one figure every cashier and customer looks for.
bool IsTotal(const PanelRow& row) { return row.caption == "Total: "; }

void AddRow(QGridLayout* grid, int line, const PanelRow& row, double scale, bool emphasis) {
  QWidget* owner = grid->parentWidget();
  auto* caption = new QLabel(Q(row.caption), owner);
  auto* amount = new QLabel(Q(row.amount), owner);
  caption->setProperty("panelCaption", true);
  amount->setProperty("panelAmount", true);
  amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  for (QLabel* label : {caption, amount}) {
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * (emphasis ? scale * 1.6 : scale));
    font.setBold(emphasis);
    label->setFont(font);
  }
  grid->addWidget(caption, line, 0);
  grid->addWidget(amount, line, 1);
}

}  // namespace

// takeAt(0) shifts the remaining items down, so the loop runs until the grid is empty. Each old
// widget is hidden at once, but deleteLater waits for the event loop to delete it. The delete
// frees only the layout item. After that come the totals, then a sunken rule across both columns
// (only when there are payments), then the payments, with the Change Given row emphasised.
void FillPanel(QGridLayout* grid, const std::vector<PanelRow>& totals,
               const std::vector<PanelRow>& payments, double scale) {
  while (QLayoutItem* item = grid->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      widget->hide();
      widget->deleteLater();
    }
    delete item;
  }
  int line = 0;
  for (const PanelRow& row : totals) AddRow(grid, line++, row, scale, IsTotal(row));
  if (!payments.empty()) {
    auto* rule = new QFrame(grid->parentWidget());
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    grid->addWidget(rule, line++, 0, 1, 2);
  }
  for (const PanelRow& row : payments) {
    AddRow(grid, line++, row, scale, row.caption == "Change Given");
  }
}

// A row without a label in both columns, such as the rule's row, is skipped. So two totals, a rule
// and one payment give three lines.
QStringList PanelLines(const QGridLayout* grid) {
  QStringList lines;
  for (int row = 0; row < grid->rowCount(); ++row) {
    QLayoutItem* caption = grid->itemAtPosition(row, 0);
    QLayoutItem* amount = grid->itemAtPosition(row, 1);
    auto* caption_label = caption ? qobject_cast<QLabel*>(caption->widget()) : nullptr;
    auto* amount_label = amount ? qobject_cast<QLabel*>(amount->widget()) : nullptr;
    if (caption_label == nullptr || amount_label == nullptr) continue;
    lines << caption_label->text() + "|" + amount_label->text();
  }
  return lines;
}

}  // namespace zentil
