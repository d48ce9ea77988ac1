// The customer display of the dual screen ("Transaction Details"): a second
// window facing the customer that mirrors the rows, totals and payments of
// the sale on the sales screen. Opening it marks CustomerWindow in Options;
// closing it removes the mark. UI thread.
#ifndef ZENTIL_UI_SALES_CUSTOMER_DISPLAY_H_
#define ZENTIL_UI_SALES_CUSTOMER_DISPLAY_H_

#include <QGridLayout>
#include <QLabel>
#include <QTreeWidget>
#include <QWidget>
#include <string>

#include "sales/sale_screen.h"

namespace zentil {

class CustomerDisplay : public QWidget {
  Q_OBJECT

 public:
  CustomerDisplay(std::string folder, QWidget* parent = nullptr);

  // Shows what `screen` shows now; nullptr shows an empty sale.
  void Mirror(const SaleScreen* screen);

  QTreeWidget* rows_list() const { return rows_; }
  // The totals and payments as "caption|amount" lines, for tests.
  QStringList PanelTexts() const;

 signals:
  void Closed();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  std::string folder_;
  QTreeWidget* rows_;
  QWidget* panel_;
  QGridLayout* panel_grid_;
};

}  // namespace zentil

#endif  // ZENTIL_UI_SALES_CUSTOMER_DISPLAY_H_
