// "Browse Transactions" of the refunds window: the sales of a period, the
// lines of the selected sale, and "Refund Selected" into the refund. UI thread.
#ifndef ZENTIL_UI_SALES_BROWSE_TRANSACTIONS_DIALOG_H_
#define ZENTIL_UI_SALES_BROWSE_TRANSACTIONS_DIALOG_H_

#include <QTreeWidget>
#include <QWidget>

#include "money/business.h"
#include "people/privileges.h"
#include "sales/refund_screen.h"
#include "ui/common/list_window.h"
#include "ui/sales/period_picker.h"

namespace zentil {

// "Browse Transactions": the sales of a period above, the lines of the
// selected sale below, and "Refund Selected" into the refund.
class BrowseTransactionsDialog : public ListWindow {
  Q_OBJECT

 public:
  BrowseTransactionsDialog(const Business& folder, const StaffActor& viewer, RefundScreen& screen,
                           QWidget* parent = nullptr);

  void Refresh();
  void SelectAllLines();
  void RefundSelected();
  QTreeWidget* lines_list() const { return lines_; }
  PeriodPicker* period_picker() const { return period_; }

 protected:
  void Activate() override {}
  void SelectionChanged() override;

 private:
  const Business& folder_;
  StaffActor viewer_;
  RefundScreen& screen_;
  PeriodPicker* period_;
  QTreeWidget* lines_;
  BrowseSale browse_;
};

}  // namespace zentil

#endif  // ZENTIL_UI_SALES_BROWSE_TRANSACTIONS_DIALOG_H_
