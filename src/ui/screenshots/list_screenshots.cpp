// The set-up windows for review: the items, salespeople and customers lists
// with their dialogs, the three options pages, the adjust dialogs of a sale
// line and the sales screen on a 1024x768 counter screen.
#include <QTabWidget>
#include <memory>

#include "money/business.h"
#include "people/customer.h"
#include "people/mail_sender.h"
#include "people/staff.h"
#include "ui/catalogue/coupon_dialog.h"
#include "ui/catalogue/item_dialog.h"
#include "ui/catalogue/items_window.h"
#include "ui/options/options_dialog.h"
#include "ui/people/customer_dialog.h"
#include "ui/people/customers_window.h"
#include "ui/people/mail_client.h"
#include "ui/people/salespeople_window.h"
#include "ui/people/salesperson_dialog.h"
#include "ui/sales/adjust_dialogs.h"
#include "ui/sales/transaction_window.h"
#include "ui/screenshots/screenshot_camera.h"
#include "ui/screenshots/screenshots.h"

namespace zentil {
namespace {

// Returns the key of the first staff member marked root, or "1" when the folder has none. Both the
// admin actor and the logged-on sales screen use it.
std::string RootKey(const std::string& folder) {
  for (const StaffMember& member : AllStaff(folder)) {
    if (member.root) return member.key;
  }
  return "1";
}

// Shoots the adjust dialog of the given kind for row 0 of the current sale. When BeginAdjust
// yields no values, nothing is shot and the written count stays as it was.
void ShootAdjust(ScreenshotCamera& camera, TransactionWindow& window, AdjustKind kind,
                 const QString& name) {
  std::optional<AdjustValues> values = window.screen().BeginAdjust(kind, 0);
  if (!values) return;
  // The dialog is owned here and deleted on return; it is hidden first, once the shot is taken.
  std::unique_ptr<SaleValueDialog> dialog(
      MakeAdjustDialog(window.screen(), kind, 0, *values, &window));
  camera.Shoot(dialog.get(), name);
  dialog->hide();
}

}  // namespace

int RenderListScreenshots(const QString& folder, const std::string& data_folder) {
  Business business(data_folder);
  FirstButtonPrompter prompter;
  ScreenshotCamera camera(folder);
  const StaffActor admin = CurrentStaff(data_folder, RootKey(data_folder));
  // Two customers: one with every field filled and one with the address and email left empty.
  SaveCustomer(data_folder, "", {"Pat", "Smith", "4 Elm Road", "555 0101", "pat@example.com"});
  SaveCustomer(data_folder, "", {"Lee", "Jones", "", "555 0199", ""});

  {
    // Each window lives in its own block, so it is gone before the next one is built. Dialogs are
    // declared after their parent window, so C++ destroys them first and Qt never deletes a stack
    // object through its parent.
    ItemsWindow items(business, admin, prompter);
    camera.ShootList(&items, "40-items-window");
    items.search_edit()->setText("es");
    camera.Shoot(&items, "41-items-window-search");
    items.hide();
    ItemDialog item(business, "", &items);
    camera.Shoot(&item, "42-item-dialog-new");
    item.hide();
    // Opens item MUG for editing, which relies on the sales part having saved that item earlier in
    // the run.
    ItemDialog edit(business, "MUG", &items);
    camera.Shoot(&edit, "43-item-dialog-edit");
    edit.hide();
    CouponDialog coupon(business, "", &items);
    camera.Shoot(&coupon, "44-coupon-dialog-new");
    coupon.hide();
  }
  // Declared outside the block, so it outlives the salespeople window and the dialog it is handed
  // to.
  DesktopMailSender mail;
  {
    SalespeopleWindow staff(data_folder, admin, prompter, mail, nullptr);
    camera.ShootList(&staff, "45-salespeople-window");
    staff.hide();
    SalespersonDialog add(data_folder, "", admin, prompter, mail, nullptr, &staff);
    camera.Shoot(&add, "46-salesperson-dialog-new");
    add.hide();
  }
  {
    CustomersWindow customers(data_folder, prompter);
    camera.ShootList(&customers, "47-customers-window");
    customers.hide();
    CustomerDialog add(data_folder, "", &customers);
    camera.Shoot(&add, "48-customer-dialog-new");
    add.hide();
  }
  {
    OptionsDialog options(business, prompter);
    // Every page of the dialog, named after its tab.
    for (int page = 0; page < options.tabs()->count(); ++page) {
      options.tabs()->setCurrentIndex(page);
      // File numbers continue from 49: a tab titled "Two Words" at index 1 becomes
      // "50-options-two-words". Three pages take 49 to 51, which leaves 52 for the sales screen.
      QString tab = options.tabs()->tabText(page).toLower().replace(' ', '-');
      camera.Shoot(&options, QString("%1-options-%2").arg(49 + page).arg(tab));
    }
    options.hide();
  }
  {
    // A counter screen of 1024x768: everything, the Pay button and the total
    // included, is in view.
    TransactionWindow window(business, prompter);
    window.SetLoggedOn(RootKey(data_folder));
    // These are the codes of the items the sales part stored, so each one adds a line.
    for (const char* code : {"4011", "ESP250", "MUG"}) {
      window.code_box()->setText(code);
      window.AddItem();
    }
    // Selects the first line, row 0, which is the row ShootAdjust adjusts.
    window.screen().SelectRows({0});
    window.Refresh();
    window.resize(1024, 740);
    camera.Shoot(&window, "52-sales-screen-1024x768");
    ShootAdjust(camera, window, AdjustKind::kQuantity, "53-adjust-quantity");
    ShootAdjust(camera, window, AdjustKind::kPrice, "54-adjust-price");
    // Clears the sale rung up for these shots before the window is hidden.
    window.screen().Void();
    window.hide();
  }
  // Only files whose save succeeded are counted.
  return camera.written();
}

}  // namespace zentil
