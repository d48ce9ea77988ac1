// The main window's commands for setting up a shop: the items list, new item
// and coupon, the salespeople list, new salesperson, the customers list and
// the options dialog, with their explorer-bar and to-do tasks. The windows
// stay open beside the main window; one of each. UI thread only.
#ifndef ZENTIL_UI_OPTIONS_SETUP_COMMANDS_H_
#define ZENTIL_UI_OPTIONS_SETUP_COMMANDS_H_

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "money/business.h"
#include "people/mail_sender.h"
#include "people/privileges.h"
#include "platform/prompter.h"
#include "ui/catalogue/items_window.h"
#include "ui/people/customers_window.h"
#include "ui/people/salespeople_window.h"

namespace zentil {

class SetupCommands : public QObject {
  Q_OBJECT

 public:
  // `folder`, `prompter` and `owner` must outlive this object (the main
  // window owns all of them).
  SetupCommands(Business& folder, Prompter& prompter, QWidget* owner);
  ~SetupCommands() override;

  // Runs command `id` for `actor`; false when `id` is not a set-up command.
  // The caller has already checked that the command is enabled.
  bool Run(int id, const StaffActor& actor);

  // The open lists are closed (a business switch or log-off).
  void CloseWindows();

  ItemsWindow* items_window() const { return items_; }
  SalespeopleWindow* salespeople_window() const { return salespeople_; }
  CustomersWindow* customers_window() const { return customers_; }

 signals:
  // The options dialog saved its pages; services that follow the settings restart.
  void OptionsSaved();
  // The logged-on salesperson's level changed through the salespeople window.
  void ActorChanged();
  // Something the to-do list counts changed (items, salespeople, options).
  void TodoChanged();

 private:
  void OpenItems(const StaffActor& actor);
  void OpenSalespeople(const StaffActor& actor);
  void OpenCustomers();
  void NewItem(bool coupon);
  void NewSalesperson(const StaffActor& actor);
  void Options();
  void RefreshLists();

  Business& folder_;
  Prompter& prompter_;
  QWidget* owner_;
  std::unique_ptr<MailClientLauncher> mail_;
  std::unique_ptr<PhoneDialer> dialer_;
  QPointer<ItemsWindow> items_;
  QPointer<SalespeopleWindow> salespeople_;
  QPointer<CustomersWindow> customers_;
};

}  // namespace zentil

#endif  // ZENTIL_UI_OPTIONS_SETUP_COMMANDS_H_
