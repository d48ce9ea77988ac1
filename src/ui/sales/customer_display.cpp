/*
 * Builds the second, customer-facing window and refills it from a SaleScreen on each Mirror call.
 * The sale rows go into a five-column list, and the totals and payments go into a grid below it.
 * Showing the window reports it open for the folder through MarkCustomerWindowOpen. Closing it
 * reports it closed and emits Closed.
 */
#include "ui/sales/customer_display.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QVBoxLayout>

#include "sales/customer_display.h"
#include "ui/common/qt_text.h"
#include "ui/sales/sale_panels.h"

namespace zentil {
namespace {

// The columns the customer sees, as row columns of the sales screen.
constexpr int kShownColumns[] = {kQuantityColumn, kDescriptionColumn, kUnitValueColumn,
                                 kDiscountColumn, kLineTotalColumn};

}  // namespace

// Qt::Window keeps this a separate top-level window even though it has a parent.
CustomerDisplay::CustomerDisplay(std::string folder, QWidget* parent)
    : QWidget(parent, Qt::Window), folder_(std::move(folder)) {
  setObjectName("CustomerDisplay");
  setWindowTitle(kCustomerDisplayTitle);
  rows_ = new QTreeWidget(this);
  rows_->setObjectName("CustomerRows");
  rows_->setRootIsDecorated(false);
  rows_->setSelectionMode(QAbstractItemView::NoSelection);
  rows_->setFocusPolicy(Qt::NoFocus);
  rows_->setHeaderLabels({"Qty", "Description", "Price", "Discount", "Amount"});
  QFont font = rows_->font();
  font.setPointSizeF(font.pointSizeF() * 1.5);
  rows_->setFont(font);
  rows_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // Only the description column takes the spare width. With the last-section stretch turned off,
  // the amount column stays at its content width.
  rows_->header()->setSectionResizeMode(1, QHeaderView::Stretch);
  rows_->header()->setStretchLastSection(false);

  panel_ = new QWidget(this);
  panel_->setObjectName("CustomerTotals");
  panel_grid_ = new QGridLayout(panel_);
  panel_grid_->setColumnStretch(0, 1);

  auto* column = new QVBoxLayout(this);
  column->addWidget(rows_, 1);
  column->addWidget(panel_);
  resize(720, 520);
  // Fills the totals panel for an empty sale, so the panel has content before the first real
  // Mirror call.
  Mirror(nullptr);
}

void CustomerDisplay::Mirror(const SaleScreen* screen) {
  rows_->clear();
  if (screen != nullptr) {
    for (const SaleRow& row : screen->Rows()) {
      QStringList cells;
      // Takes the columns in kShownColumns order, so cell 0 is the quantity and cell 4 the line
      // total, matching the header labels.
      for (int column : kShownColumns) cells << Q(row.columns[column]);
      auto* item = new QTreeWidgetItem(cells);
      // Right-aligns every numeric cell, which is all but the description in cell 1.
      for (int i : {0, 2, 3, 4}) item->setTextAlignment(i, Qt::AlignRight | Qt::AlignVCenter);
      rows_->addTopLevelItem(item);
    }
    if (rows_->topLevelItemCount() > 0) {
      // Keeps the last row, the newest line of the sale, in view as lines are added.
      rows_->scrollToItem(rows_->topLevelItem(rows_->topLevelItemCount() - 1));
    }
  }
  std::vector<PanelRow> totals = screen ? screen->TotalsRows() : std::vector<PanelRow>{};
  std::vector<PanelRow> payments = screen ? screen->PaymentRows() : std::vector<PanelRow>{};
  FillPanel(panel_grid_, totals, payments, 1.6);
}

QStringList CustomerDisplay::PanelTexts() const { return PanelLines(panel_grid_); }

void CustomerDisplay::showEvent(QShowEvent* event) {
  MarkCustomerWindowOpen(folder_, true);
  QWidget::showEvent(event);
}

void CustomerDisplay::closeEvent(QCloseEvent* event) {
  MarkCustomerWindowOpen(folder_, false);
  // The mark is removed before Closed is emitted, so a listener sees the window already reported
  // as closed.
  event->accept();
  emit Closed();
}

}  // namespace zentil
