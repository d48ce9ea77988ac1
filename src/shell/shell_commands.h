// The main window's commands as data: identifiers, the main menu, the list
// pop-up, the explorer bar's topics and tasks, the tray menu, and which
// commands the logged-on salesperson may use. The desktop renders these and
// asks CommandEnabled after every logon change. Pure; any thread.
#ifndef ZENTIL_SHELL_SHELL_COMMANDS_H_
#define ZENTIL_SHELL_SHELL_COMMANDS_H_

#include <string>
#include <vector>

#include "people/privileges.h"

namespace zentil {

// Command identifiers.
enum Command : int {
  kCmdTrayOpen = 200,
  kCmdTrayExitTurnOff = 801,
  kCmdTrayExitToTray = 802,
  // Explorer bar to-do and add tasks.
  kCmdTodoConfigureOptions = 101,
  kCmdTodoBackUpData = 102,
  kCmdAddNewItem = 103,
  kCmdAddNewSalesperson = 104,
  kCmdTodoCreateItem = 105,
  kCmdTodoAddSalesperson = 106,
  kCmdTodoLogOn = 107,
  kCmdAddNewCoupon = 108,
  kCmdTodoUpdateCardComponents = 109,
  // Menus.
  kCmdOptions = 1002,
  kCmdViewTransactions = 1003,
  kCmdViewDrafts = 1005,
  kCmdLogOn = 1006,
  kCmdDualScreen = 1008,
  kCmdViewRefunds = 1009,
  kCmdViewSalespeople = 2001,
  kCmdViewItems = 2002,
  kCmdViewCustomers = 2004,
  kCmdRestaurantTerminal = 2010,
  kCmdRestaurantMenus = 2011,
  kCmdRestaurantTables = 2012,
  kCmdRestaurantHelp = 2013,
  kCmdMultipleBusinesses = 4002,
  kCmdSecurityLog = 4006,
  kCmdReportTransactions = 5001,
  kCmdReportSalespeople = 5002,
  kCmdReportItems = 5003,
  kCmdReportTaxes = 5005,
  kCmdReportPaymentMethods = 5006,
  kCmdSalesScreen = 6001,
  kCmdBackUpData = 6002,
  kCmdRestoreData = 6003,
  kCmdExplorerBar = 6004,
  kCmdOpenDrawer = 6005,
  kCmdCloseDay = 6006,
  kCmdToolbarAdministration = 7001,
  kCmdToolbarTransaction = 7002,
  kCmdRefunds = 7003,
};

// One entry of a menu: a command, a separator (id 0, no label) or a sub-menu.
struct MenuEntry {
  int id = 0;
  std::string label;
  bool checkable = false;
  std::string submenu_title;       // set for a sub-menu
  std::vector<MenuEntry> submenu;  // its entries
  bool separator() const { return id == 0 && submenu_title.empty(); }
};

struct Menu {
  std::string title;
  std::vector<MenuEntry> entries;
};

// "&Zentil", "&Reports", "&View", "&Tools" with their entries in order.
const std::vector<Menu>& MainMenu();
// The seven View lists, also the pop-up of the toolbar's list button.
const std::vector<MenuEntry>& ListPopupMenu();
// "&Open Zentil Point of Sale Software" (default), separator, the two exits.
const std::vector<MenuEntry>& TrayMenu();

struct ExplorerTask {
  int id = 0;
  std::string label;
  std::string tip;  // "" when the task has none
};

struct ExplorerTopic {
  std::string title;
  std::vector<ExplorerTask> tasks;
};

// "Transactions", "Items", "Salespeople", "Reports", "To-Do".
const std::vector<ExplorerTopic>& ExplorerTopics();
// The "To-Do" topic, whose tasks come and go.
const ExplorerTopic& TodoTopic();

// The logon command's label, which follows the state: "Log On ..." while no
// one is logged on, "Log Off" while someone is (the command then logs off).
std::string LogOnLabel(bool logged_on);

// Whether `id` is usable for the logged-on salesperson. Commands the logon
// state does not govern (Log On, Explorer Bar, the tray) are always enabled.
bool CommandEnabled(int id, const StaffActor& actor);

// Whether the logon state governs `id` at all.
bool CommandFollowsLogon(int id);

}  // namespace zentil

#endif  // ZENTIL_SHELL_SHELL_COMMANDS_H_
