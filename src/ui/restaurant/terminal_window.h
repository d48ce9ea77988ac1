// The restaurant terminal (View > Restaurant > Terminal): a full-screen
// ordering console. First the tables as big buttons under "Select Table";
// then, for the chosen table, the menus, their categories as coloured buttons
// and the categories' items, the table's order with its total, and the
// commands "Void", "Cash", "Credit" and "Check". Every step is the engine's
// RestaurantTerminal; payments run in the sales screen's payment dialog.
// UI thread only.
#ifndef ZENTIL_UI_RESTAURANT_TERMINAL_WINDOW_H_
#define ZENTIL_UI_RESTAURANT_TERMINAL_WINDOW_H_

#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "money/business.h"
#include "platform/prompter.h"
#include "restaurant/terminal.h"
#include "sales/payment.h"

namespace zentil {

class TerminalWindow : public QDialog {
  Q_OBJECT

 public:
  // `folder`, `prompter` and `charger` (may be null) must outlive the window.
  TerminalWindow(const Business& folder, Prompter& prompter, CardCharger* charger,
                 QWidget* parent = nullptr);

  void SetLoggedOn(const std::string& staff_key);
  // Rebuilds the table buttons (the tables changed).
  void ShowTables();

  // The commands, as their buttons run them.
  void OpenTable(const std::string& table_key);
  void ChooseMenu(int index);
  void ChooseCategory(int index);
  void AddItem(const std::string& code);
  void Void();
  void Pay(const std::string& method);
  void BackToTables();

  RestaurantTerminal& terminal() { return terminal_; }
  QLabel* title_label() const { return title_; }
  QLabel* status_label() const { return status_; }
  QLabel* total_label() const { return total_; }
  QTreeWidget* order_list() const { return order_; }
  QStackedWidget* pages() const { return pages_; }
  // The button of the current page with this text, or nullptr.
  QPushButton* FindButton(const QString& text) const;

 signals:
  // "Set Up Tables" / "Set Up Menus" on an empty terminal.
  void SetUpTablesRequested();
  void SetUpMenusRequested();

 public:
 private:
  QWidget* BuildTablePage();
  QWidget* BuildOrderPage();
  void ShowMenus();
  void ShowCategories();
  void ShowItems();
  void ShowOrder();
  void ClearGrid(QGridLayout* grid);
  QPushButton* BigButton(const QString& text, QWidget* parent);

  const Business& folder_;
  Prompter& prompter_;
  CardCharger* charger_;
  RestaurantTerminal terminal_;
  std::vector<MenuTreeMenu> menus_;
  int menu_index_ = 0;
  int category_index_ = 0;

  QLabel* title_;
  QLabel* status_;
  QStackedWidget* pages_;
  QLabel* no_tables_;
  QLabel* setup_text_;
  QPushButton* set_up_tables_;
  QPushButton* set_up_menus_;
  QGridLayout* tables_grid_;
  QHBoxLayout* menu_row_;
  QGridLayout* categories_grid_;
  QGridLayout* items_grid_;
  QTreeWidget* order_;
  QLabel* total_;
  std::vector<QPushButton*> settle_buttons_;
};

}  // namespace zentil

#endif  // ZENTIL_UI_RESTAURANT_TERMINAL_WINDOW_H_
