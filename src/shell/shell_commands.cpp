/*
 * Describes the desktop's menus, list pop-up, explorer topics and tray menu as static tables built
 * once on first use, and decides which command identifiers a staff actor may use. The tables are
 * assembled from the Item and Separator helpers, with ViewLists shared so the View menu and the
 * list pop-up show the same seven lists. CommandFollowsLogon sets aside the commands that stay
 * enabled whatever the logon state; CommandEnabled maps each remaining identifier to a MayPerform
 * privilege check, an administrator test or a plain logon test.
 */
#include "shell/shell_commands.h"

namespace zentil {
namespace {

// Leaves submenu_title empty, so an entry with a nonzero id is a command and never a separator.
MenuEntry Item(int id, const char* label, bool checkable = false) {
  MenuEntry entry;
  entry.id = id;
  entry.label = label;
  entry.checkable = checkable;
  return entry;
}

// A default entry has id 0 and no submenu title, which is exactly what MenuEntry::separator()
// tests.
MenuEntry Separator() { return MenuEntry(); }

// Returned by value so each caller gets its own copy; MainMenu appends further entries to it for
// View.
std::vector<MenuEntry> ViewLists() {
  return {Item(kCmdViewTransactions, "&Transactions"),
          Item(kCmdViewRefunds, "&Refunds"),
          Item(kCmdViewDrafts, "&Drafts"),
          Item(kCmdViewItems, "&Items"),
          Item(kCmdViewSalespeople, "Sales&people"),
          Item(kCmdViewCustomers, "&Customers"),
          Item(kCmdSecurityLog, "Security Log")};
}

}  // namespace

const std::vector<Menu>& MainMenu() {
  // The lambda runs once, at the first call; later calls return the same vector, and C++ makes
  // that first initialization thread-safe.
  static const std::vector<Menu> menus = [] {
    std::vector<Menu> all;
    all.push_back(
        {"&Zentil",
         {Item(kCmdLogOn, "Log On ..."), Item(kCmdMultipleBusinesses, "Multiple &Businesses...")}});
    all.push_back(
        {"&Reports",
         {Item(kCmdReportTransactions, "&Transactions"),
          Item(kCmdReportSalespeople, "&Salespeople"), Item(kCmdReportItems, "&Items"),
          Item(kCmdReportTaxes, "Ta&xes"), Item(kCmdReportPaymentMethods, "&Payment Methods")}});
    Menu view{"&View", ViewLists()};
    view.entries.push_back(Separator());
    view.entries.push_back(Item(kCmdDualScreen, "Dual Screen", true));
    view.entries.push_back(Item(kCmdExplorerBar, "Explorer Bar", true));
    view.entries.push_back(Separator());
    // The sub-menu entry keeps id 0 but sets submenu_title, so separator() is false for it.
    MenuEntry restaurant;
    restaurant.submenu_title = "Restaurant";
    restaurant.submenu = {Item(kCmdRestaurantTerminal, "Terminal"),
                          Item(kCmdRestaurantHelp, "Help"), Item(kCmdRestaurantMenus, "Menus"),
                          Item(kCmdRestaurantTables, "Tables")};
    view.entries.push_back(restaurant);
    all.push_back(view);
    all.push_back(
        {"&Tools",
         {Item(kCmdBackUpData, "&Back Up Data..."), Item(kCmdRestoreData, "&Restore Data..."),
          Item(kCmdRefunds, "Refunds"), Item(kCmdOpenDrawer, "Open &Drawer"),
          Item(kCmdCloseDay, "&Close Day..."), Item(kCmdOptions, "&Options...")}});
    return all;
  }();
  return menus;
}

const std::vector<MenuEntry>& ListPopupMenu() {
  // Same entries as the first seven of the View menu, without its separators, checkable items or
  // sub-menu.
  static const std::vector<MenuEntry> entries = ViewLists();
  return entries;
}

const std::vector<MenuEntry>& TrayMenu() {
  static const std::vector<MenuEntry> entries = {
      Item(kCmdTrayOpen, "&Open Zentil Point of Sale Software"), Separator(),
      Item(kCmdTrayExitToTray, "Exit (Close to Tray)"),
      Item(kCmdTrayExitTurnOff, "Exit (Turn Off)")};
  return entries;
}

const std::vector<ExplorerTopic>& ExplorerTopics() {
  static const std::vector<ExplorerTopic> topics = {
      {"Transactions",
       {{kCmdViewTransactions, "Open Transactions List", ""},
        {kCmdViewRefunds, "Open Refunds List", "Open Refunded transactions List"}}},
      {"Items",
       {{kCmdAddNewItem, "Add New Item", ""},
        {kCmdAddNewCoupon, "Add New Coupon", ""},
        {kCmdViewItems, "Open Items List", ""}}},
      {"Salespeople",
       {{kCmdAddNewSalesperson, "Add New Salesperson", ""},
        {kCmdViewSalespeople, "Open Salespeople List", ""},
        {kCmdViewCustomers, "Open Customers List", ""}}},
      {"Reports",
       {{kCmdReportTransactions, "Transactions", "Create Transactions Report"},
        {kCmdReportSalespeople, "Salespeople", "Create Salespeople Report"},
        {kCmdReportItems, "Items", "Create Items Report"},
        {kCmdReportTaxes, "Taxes", "Create Taxes Report"},
        {kCmdReportPaymentMethods, "Payment Methods", "Create Report for Payment Methods"}}},
      // Last, so the links above never move when a to-do task comes or goes.
      {"To-Do",
       {{kCmdTodoLogOn, "Log On", ""},
        {kCmdTodoCreateItem, "Create an Item", "Create an item"},
        {kCmdTodoAddSalesperson, "Add a Salesperson", "Add a salesperson"},
        {kCmdTodoConfigureOptions, "Configure Options", "Browse through the configuration options"},
        {kCmdTodoBackUpData, "Back Up Data", "Run the backup tool to back up files"},
        {kCmdTodoUpdateCardComponents, "Update Credit Card Components",
         "Get the latest versions of the credit card components"}}},
  };
  return topics;
}

// Depends on To-Do being the last topic in ExplorerTopics.
const ExplorerTopic& TodoTopic() { return ExplorerTopics().back(); }

// The logged-off label matches the Log On entry in MainMenu.
std::string LogOnLabel(bool logged_on) { return logged_on ? "Log Off" : "Log On ..."; }

// Six identifiers are exempt: the two log-on commands, the Explorer Bar toggle and the three tray
// commands, so the user can always log on, hide the bar or leave.
bool CommandFollowsLogon(int id) {
  switch (id) {
    case kCmdLogOn:
    case kCmdTodoLogOn:
    case kCmdExplorerBar:
    case kCmdTrayOpen:
    case kCmdTrayExitToTray:
    case kCmdTrayExitTurnOff:
      return false;
    default:
      return true;
  }
}

bool CommandEnabled(int id, const StaffActor& actor) {
  // Exempt commands return true before the switch, so the cases below only see identifiers the
  // logon state governs.
  if (!CommandFollowsLogon(id)) return true;
  switch (id) {
    // Any salesperson.
    case kCmdToolbarTransaction:
    case kCmdRefunds:
    case kCmdViewTransactions:
    case kCmdViewRefunds:
    case kCmdViewDrafts:
    case kCmdViewItems:
    case kCmdViewSalespeople:
    case kCmdViewCustomers:
    case kCmdDualScreen:
    case kCmdRestaurantTerminal:
    case kCmdRestaurantMenus:
    case kCmdRestaurantTables:
    case kCmdRestaurantHelp:
    case kCmdSalesScreen:
      return MayPerform(actor, StaffAction::kViewLists);
    // Administrators.
    case kCmdToolbarAdministration:
    case kCmdOpenDrawer:
    case kCmdCloseDay:
      return actor.administrator();
    case kCmdReportTransactions:
    case kCmdReportSalespeople:
    case kCmdReportItems:
    case kCmdReportTaxes:
    case kCmdReportPaymentMethods:
      return MayPerform(actor, StaffAction::kReports);
    case kCmdSecurityLog:
      return MayPerform(actor, StaffAction::kSecurityLog);
    case kCmdMultipleBusinesses:
      return MayPerform(actor, StaffAction::kMultipleBusinesses);
    case kCmdOptions:
    case kCmdTodoConfigureOptions:
      return MayPerform(actor, StaffAction::kOptions);
    case kCmdBackUpData:
    case kCmdRestoreData:
    case kCmdTodoBackUpData:
      return MayPerform(actor, StaffAction::kBackupRestore);
    case kCmdAddNewSalesperson:
    case kCmdTodoAddSalesperson:
      return MayPerform(actor, StaffAction::kAddSalesperson);
    // The remaining explorer tasks need someone logged on.
    default:
      // Reached by Add New Item, Add New Coupon, Create an Item, Update Credit Card Components and
      // any identifier not listed above.
      return actor.logged_on();
  }
}

}  // namespace zentil
