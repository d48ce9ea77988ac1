// What the main window needs of the sales screen: opening it (one at a time)
// for the logged-on salesperson, following logons both ways, the dual screen
// (the customer display, "Dual Screen" in the View menu), the pole display
// when one is set up, and closing the screen before the program ends. UI
// thread.
#ifndef ZENTIL_UI_SALES_SALES_SCREEN_HOST_H_
#define ZENTIL_UI_SALES_SALES_SCREEN_HOST_H_

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "money/business.h"
#include "platform/prompter.h"
#include "printers/escpos_pole_display.h"
#include "ui/sales/customer_display.h"
#include "ui/sales/transaction_window.h"

namespace zentil {

class SalesScreenHost : public QObject {
  Q_OBJECT

 public:
  // `folder` and `prompter` must outlive the host; `owner` parents the windows.
  SalesScreenHost(const Business& folder, Prompter& prompter, QWidget* owner);

  // Shows the sales screen (a new one with `staff_key` logged on, or the one
  // already open) and brings it to the front.
  TransactionWindow* OpenSalesScreen(const std::string& staff_key);
  // Follows a logon or logoff made in the main window.
  void SetLoggedOn(const std::string& key);
  // Asks the open sales screen to close. False when the user kept the sale.
  bool CloseSalesScreen();

  // "Dual Screen": opens or closes the customer display.
  void SetDualScreen(bool open);
  bool dual_screen_open() const { return display_ != nullptr; }

  TransactionWindow* sales_screen() const { return window_; }
  CustomerDisplay* customer_display() const { return display_; }

 signals:
  // The sales screen logged someone on ("" off) through its own button.
  void SalespersonChanged(const QString& key);
  void DualScreenChanged(bool open);
  // The sales screen stored a paid sale under `code`.
  void SaleStored(const QString& code);

 private:
  void Mirror();
  void SalesScreenLeft();
  // The pole display follows the same sale as the customer display.
  void OpenPoleDisplay();
  void ShowOnPole();

  const Business& folder_;
  Prompter& prompter_;
  QWidget* owner_;
  std::unique_ptr<CardCharger> charger_;  // the payment component, through the card dialog
  QPointer<TransactionWindow> window_;
  QPointer<CustomerDisplay> display_;
  PoleDisplay pole_;
  std::string pole_welcome_;
};

}  // namespace zentil

#endif  // ZENTIL_UI_SALES_SALES_SCREEN_HOST_H_
