#include "ui/options/setup_commands.h"

#include "people/desktop_contact.h"
#include "shell/shell_commands.h"
#include "shell/todo_tasks.h"
#include "ui/catalogue/coupon_dialog.h"
#include "ui/catalogue/item_dialog.h"
#include "ui/catalogue/items_window.h"
#include "ui/import/csv_import_wizard.h"
#include "ui/options/options_dialog.h"
#include "ui/people/customers_window.h"
#include "ui/people/salespeople_window.h"
#include "ui/people/salesperson_dialog.h"
#include "ui/receipts/receipt_option_pages.h"
#include "ui/reports/mail_dialogs.h"

namespace zentil {
namespace {

// Brings an open window to the front.
void Raise(QWidget* window) {
  // showNormal comes first so that a minimized window is restored before it is raised and
  // activated.
  window->showNormal();
  window->raise();
  window->activateWindow();
}

}  // namespace

// The mail launcher and phone dialer are created once here and handed to the salespeople window
// and the salesperson dialog.
SetupCommands::SetupCommands(Business& folder, Prompter& prompter, QWidget* owner)
    : QObject(owner),
      folder_(folder),
      prompter_(prompter),
      owner_(owner),
      mail_(std::make_unique<XdgMailClientLauncher>()),
      dialer_(std::make_unique<XdgPhoneDialer>()) {}

// Destruction only schedules the open list windows for deletion through CloseWindows.
SetupCommands::~SetupCommands() { CloseWindows(); }

// The to-do variants of a command share the menu command's handler.
bool SetupCommands::Run(int id, const StaffActor& actor) {
  switch (id) {
    case kCmdViewItems:
      OpenItems(actor);
      return true;
    case kCmdAddNewItem:
    case kCmdTodoCreateItem:
      NewItem(false);
      return true;
    case kCmdAddNewCoupon:
      NewItem(true);
      return true;
    case kCmdViewSalespeople:
      OpenSalespeople(actor);
      return true;
    case kCmdAddNewSalesperson:
    case kCmdTodoAddSalesperson:
      NewSalesperson(actor);
      return true;
    case kCmdViewCustomers:
      OpenCustomers();
      return true;
    case kCmdOptions:
    case kCmdTodoConfigureOptions:
      Options();
      return true;
    default:
      return false;
  }
}

// deleteLater defers the actual deletion to the event loop. The fields are cleared at once, so the
// next Open call builds fresh windows.
void SetupCommands::CloseWindows() {
  for (QWidget* window : std::initializer_list<QWidget*>{items_, salespeople_, customers_}) {
    if (window != nullptr) window->deleteLater();
  }
  items_ = nullptr;
  salespeople_ = nullptr;
  customers_ = nullptr;
}

// A list window opened by another salesperson (or before a level change)
// is replaced, so it always shows what the current one may see.
void SetupCommands::OpenItems(const StaffActor& actor) {
  // The actor key is stored as a dynamic property at creation, and only the key is compared here.
  if (items_ != nullptr && items_->property("actor").toString().toStdString() != actor.key) {
    items_->deleteLater();
    items_ = nullptr;
  }
  if (items_ == nullptr) {
    items_ = new ItemsWindow(folder_, actor, prompter_, ItemsWindow::Mode::kMaintain, owner_);
    items_->setProperty("actor", QString::fromStdString(actor.key));
    items_->setAttribute(Qt::WA_DeleteOnClose);
    connect(items_, &ItemsWindow::CatalogueChanged, this, &SetupCommands::TodoChanged);
    items_->SetItemImporter(
        [this](QWidget* parent) { return RunItemCsvImport(folder_, prompter_, parent); });
  }
  Raise(items_);
}

void SetupCommands::OpenSalespeople(const StaffActor& actor) {
  if (salespeople_ != nullptr &&
      (salespeople_->actor().key != actor.key || salespeople_->actor().level != actor.level)) {
    salespeople_->deleteLater();
    salespeople_ = nullptr;
  }
  if (salespeople_ == nullptr) {
    salespeople_ = new SalespeopleWindow(folder_.path(), actor, prompter_, *mail_, dialer_.get(),
                                         SalespeopleWindow::Mode::kMaintain, owner_);
    salespeople_->setAttribute(Qt::WA_DeleteOnClose);
    connect(salespeople_, &SalespeopleWindow::ActorChanged, this, &SetupCommands::ActorChanged);
    connect(salespeople_, &SalespeopleWindow::SalespersonAdded, this, [this] {
      // Adding a salesperson completes the staff task before the to-do list is told.
      CompleteStaffTask(folder_.path());
      emit TodoChanged();
    });
    salespeople_->SetImporter([this](QWidget* parent) {
      // A failed or cancelled import returns false without touching the staff task.
      if (!RunStaffCsvImport(folder_.path(), prompter_, parent)) return false;
      CompleteStaffTask(folder_.path());
      emit TodoChanged();
      return true;
    });
  }
  Raise(salespeople_);
}

void SetupCommands::OpenCustomers() {
  // Customers do not depend on the actor, so an open window is simply reused.
  if (customers_ == nullptr) {
    customers_ =
        new CustomersWindow(folder_.path(), prompter_, CustomersWindow::Mode::kMaintain, owner_);
    customers_->setAttribute(Qt::WA_DeleteOnClose);
  }
  Raise(customers_);
}

void SetupCommands::NewItem(bool coupon) {
  bool saved = false;
  if (coupon) {
    CouponDialog dialog(folder_, "", owner_);
    saved = dialog.exec() == QDialog::Accepted;
  } else {
    ItemDialog dialog(folder_, "", owner_);
    saved = dialog.exec() == QDialog::Accepted;
  }
  // Only an accepted dialog refills an open items list and updates the to-do count.
  if (!saved) return;
  if (items_ != nullptr) items_->Refill();
  emit TodoChanged();
}

void SetupCommands::NewSalesperson(const StaffActor& actor) {
  SalespersonDialog dialog(folder_.path(), "", actor, prompter_, *mail_, dialer_.get(), owner_);
  // Only an accepted dialog completes the staff task, refills an open salespeople list and signals
  // the to-do list.
  if (dialog.exec() != QDialog::Accepted) return;
  CompleteStaffTask(folder_.path());
  if (salespeople_ != nullptr) salespeople_->Refill();
  emit TodoChanged();
}

void SetupCommands::Options() {
  OptionsDialog dialog(folder_, prompter_, owner_);
  // The receipt and mail pages are appended after the built-in pages, before exec starts.
  AddReceiptOptionPages(dialog, folder_, prompter_);
  AddMailOptionPages(dialog);
  // The dialog reloads the settings as it closes; open lists redraw with them.
  connect(&dialog, &OptionsDialog::SettingsReloaded, this, &SetupCommands::RefreshLists);
  // The lists are refreshed on reload even after a cancel. Saving the options signal, the options
  // task and the to-do update need an accepted dialog.
  if (dialog.exec() != QDialog::Accepted) return;
  emit OptionsSaved();
  CompleteOptionsTask(folder_.path());
  emit TodoChanged();
}

// The QPointer checks skip windows that are closed or already deleted.
void SetupCommands::RefreshLists() {
  if (items_ != nullptr) items_->Refill();
  if (salespeople_ != nullptr) salespeople_->Refill();
  if (customers_ != nullptr) customers_->Refill();
}

}  // namespace zentil
