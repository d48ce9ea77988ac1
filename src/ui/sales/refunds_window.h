// The refunds window: a refund rung up against an earlier sale (its code
// typed or scanned, or browsed for), catalogue, coupon and manual lines,
// adjustments, and "Process Refund" through the payment dialog in refund
// mode; a stored refund is shown read-only. Every command is one call into the RefundScreen engine
// followed by a refresh from it. UI thread.
#ifndef ZENTIL_UI_SALES_REFUNDS_WINDOW_H_
#define ZENTIL_UI_SALES_REFUNDS_WINDOW_H_

#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QTreeWidget>
#include <QWidget>
#include <memory>
#include <string>

#include "money/business.h"
#include "people/privileges.h"
#include "platform/prompter.h"
#include "sales/refund_screen.h"
#include "sales/transaction_list.h"
#include "ui/common/list_window.h"
#include "ui/sales/period_picker.h"

namespace zentil {

class RefundsWindow : public QWidget {
  Q_OBJECT

 public:
  // A new refund. `folder` and `prompter` must outlive the window.
  RefundsWindow(const Business& folder, Prompter& prompter, QWidget* parent = nullptr);

  RefundScreen& screen() { return screen_; }
  // The salesperson the refund is rung up by.
  void SetLoggedOn(const std::string& key);
  // Shows a stored refund read-only. False when there is none.
  bool LoadStored(const std::string& code);
  void Refresh();

  // The commands, as the buttons and the row menu run them.
  void AddTransaction();
  void BrowseTransactions();
  void SelectItems();
  void ManualItemEntry();
  void AdjustQuantity();
  void AdjustUnitValue();
  void DeleteRow();
  void ProcessRefund();
  void ClearRefund();
  void PrintReceipt();
  void ViewReceipt();
  void ShowHelp();

  QLineEdit* code_box() const { return code_box_; }

 signals:
  // A refund was stored under `code`.
  void RefundStored(const QString& code);

 public:
  QTreeWidget* rows_list() const { return rows_; }
  QPushButton* Button(const QString& caption) const { return buttons_.value(caption); }
  QStringList TotalsLines() const;

 protected:
  // Letters and digits typed anywhere else go to the transaction-code field.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPushButton* AddButton(const QString& caption, void (RefundsWindow::*command)(),
                         const QString& tip);
  void RunAdjust(RefundAdjustKind kind);
  int SelectedRow() const;

  const Business& folder_;
  Prompter& prompter_;
  RefundScreen screen_;
  std::string staff_key_;
  QLineEdit* code_box_;
  QTreeWidget* rows_;
  QLabel* salesperson_;
  QLabel* date_;
  QLabel* time_;
  QGridLayout* totals_grid_;
  QWidget* totals_panel_;
  QMap<QString, QPushButton*> buttons_;
};

}  // namespace zentil

#endif  // ZENTIL_UI_SALES_REFUNDS_WINDOW_H_
