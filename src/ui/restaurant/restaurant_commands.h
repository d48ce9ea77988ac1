// The main window's restaurant commands (View > Restaurant): the terminal,
// its help, the Menus window (with the Menu Categories and Menu Items lists
// it opens) and the Tables window. The windows stay open beside the main
// window, one of each, and close when the salesperson changes. UI thread.
#ifndef ZENTIL_UI_RESTAURANT_RESTAURANT_COMMANDS_H_
#define ZENTIL_UI_RESTAURANT_RESTAURANT_COMMANDS_H_

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "money/business.h"
#include "people/privileges.h"
#include "platform/prompter.h"
#include "sales/payment.h"
#include "ui/restaurant/restaurant_windows.h"
#include "ui/restaurant/terminal_window.h"

namespace zentil {

// The text of View > Restaurant > Help.
extern const char kRestaurantHelpText[];

class RestaurantCommands : public QObject {
  Q_OBJECT

 public:
  // `folder`, `prompter` and `owner` must outlive this object.
  RestaurantCommands(const Business& folder, Prompter& prompter, QWidget* owner);
  ~RestaurantCommands() override;

  // Runs command `id` for `actor`; false when it is not a restaurant command.
  bool Run(int id, const StaffActor& actor);
  void CloseWindows();

  TerminalWindow* terminal() const { return terminal_; }
  MenusWindow* menus_window() const { return menus_; }
  TablesWindow* tables_window() const { return tables_; }
  MenuCategoriesWindow* categories_window() const { return categories_; }
  MenuItemsWindow* items_window() const { return items_; }

 private:
  template <typename Window>
  Window* Show(QPointer<Window>& window);

  const Business& folder_;
  Prompter& prompter_;
  QWidget* owner_;
  StaffActor actor_;  // who ran the last command
  std::unique_ptr<CardCharger> charger_;
  QPointer<TerminalWindow> terminal_;
  QPointer<MenusWindow> menus_;
  QPointer<TablesWindow> tables_;
  QPointer<MenuCategoriesWindow> categories_;
  QPointer<MenuItemsWindow> items_;
};

}  // namespace zentil

#endif  // ZENTIL_UI_RESTAURANT_RESTAURANT_COMMANDS_H_
