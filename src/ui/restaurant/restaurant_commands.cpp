/*
 * Opens and reuses the main window's restaurant windows: the full-screen terminal and the menus,
 * tables, categories and items windows. The last four are held in QPointers and are created on
 * first use with WA_DeleteOnClose. A closed window therefore leaves a null pointer, and the next
 * command builds a new one. Run records the acting staff member in actor_, which the terminal's
 * setup requests reuse. CloseWindows, also called by the destructor, schedules every open window
 * for deletion.
 */
#include "ui/restaurant/restaurant_commands.h"

#include "shell/shell_commands.h"
#include "ui/sales/card_details_dialog.h"

namespace zentil {

const char kRestaurantHelpText[] =
    "Setting up the restaurant:\n"
    "1. View > Restaurant > Tables: add the tables of the dining room.\n"
    "2. View > Restaurant > Menus: add a menu, add categories to it (each with its button "
    "colour) and add the items of each category.\n\n"
    "Taking orders: View > Restaurant > Terminal. Choose a table, then the menu, the "
    "category and the items. The order stays open at the table until it is paid with "
    "\"Cash\", \"Credit\" or \"Check\", or cancelled with \"Void\".";

RestaurantCommands::RestaurantCommands(const Business& folder, Prompter& prompter, QWidget* owner)
    : QObject(owner),
      folder_(folder),
      prompter_(prompter),
      owner_(owner),
      charger_(MakeDesktopCardCharger(folder, prompter)) {}

RestaurantCommands::~RestaurantCommands() { CloseWindows(); }

// Creates the window only when the pointer is null. showNormal restores a minimized window before
// it is raised and activated, so repeated commands bring the same window forward.
template <typename Window>
Window* RestaurantCommands::Show(QPointer<Window>& window) {
  if (window == nullptr) {
    window = new Window(folder_, prompter_, owner_);
    window->setAttribute(Qt::WA_DeleteOnClose);
  }
  window->showNormal();
  window->raise();
  window->activateWindow();
  return window;
}

bool RestaurantCommands::Run(int id, const StaffActor& actor) {
  actor_ = actor;
  switch (id) {
    case kCmdRestaurantTerminal:
      if (terminal_ == nullptr) {
        terminal_ = new TerminalWindow(folder_, prompter_, charger_.get(), owner_);
        terminal_->setAttribute(Qt::WA_DeleteOnClose);
        // The full-screen terminal steps aside for the window that fills it.
        auto set_up = [this](int command) {
          if (terminal_ != nullptr) terminal_->close();
          Run(command, actor_);
        };
        connect(terminal_, &TerminalWindow::SetUpTablesRequested, this,
                [set_up] { set_up(kCmdRestaurantTables); });
        connect(terminal_, &TerminalWindow::SetUpMenusRequested, this,
                [set_up] { set_up(kCmdRestaurantMenus); });
      }
      // Each terminal command logs on the given actor's key and returns to the table view, even
      // when the terminal was already open.
      terminal_->SetLoggedOn(actor.key);
      terminal_->ShowTables();
      terminal_->showFullScreen();
      terminal_->raise();
      terminal_->activateWindow();
      return true;
    case kCmdRestaurantMenus: {
      // The categories and items windows open from the menus window's signals. The connections are
      // made only for a new menus window, so they are never duplicated.
      const bool fresh = menus_ == nullptr;
      MenusWindow* menus = Show(menus_);
      if (fresh) {
        connect(menus, &MenusWindow::OpenCategoriesRequested, this, [this] { Show(categories_); });
        connect(menus, &MenusWindow::OpenItemsRequested, this, [this] { Show(items_); });
      }
      return true;
    }
    case kCmdRestaurantTables:
      Show(tables_);
      return true;
    case kCmdRestaurantHelp:
      prompter_.Tell("Restaurant Help", kRestaurantHelpText, PromptIcon::kInformation);
      return true;
    default:
      return false;
  }
}

// deleteLater defers deletion to the event loop. The pointers are cleared right away, so any Run
// after this builds new windows.
void RestaurantCommands::CloseWindows() {
  for (QWidget* window :
       std::initializer_list<QWidget*>{terminal_, menus_, tables_, categories_, items_}) {
    if (window != nullptr) window->deleteLater();
  }
  terminal_ = nullptr;
  menus_ = nullptr;
  tables_ = nullptr;
  categories_ = nullptr;
  items_ = nullptr;
}

}  // namespace zentil
