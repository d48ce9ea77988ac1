// The restaurant set-up windows and the terminal on a small breakfast menu.
#include "ui/screenshots/restaurant_screenshots.h"

#include "money/business.h"
#include "people/staff.h"
#include "restaurant/menu_forms.h"
#include "restaurant/tables.h"
#include "ui/restaurant/restaurant_dialogs.h"
#include "ui/restaurant/restaurant_windows.h"
#include "ui/restaurant/terminal_window.h"
#include "ui/screenshots/screenshot_camera.h"

namespace zentil {
namespace {

// Saves a category ticked on the Breakfast menu only, then its items, priced by position. Index 0
// gets "4.50", 1 gets "6.50" and 3 gets "10.50". The first two fields of each item are its own
// name.
void AddCategory(const std::string& folder, const std::string& name, Rgb color,
                 const std::vector<std::string>& items) {
  CategoryForm form = NewCategoryForm(folder, color);
  form.name = name;
  form.description = name + " of the house";
  for (auto& [menu, ticked] : form.menus) ticked = menu == "Breakfast";
  SaveCategoryForm(folder, "", form);
  for (size_t i = 0; i < items.size(); ++i) {
    SaveMenuItemForm(folder, "", name, {items[i], items[i], std::to_string(4 + 2 * i) + ".50"},
                     CurrencyFormat());
  }
}

// Returns the key of the first member marked root, or "1" when there is none.
std::string AnyStaffKey(const std::string& folder) {
  for (const StaffMember& member : AllStaff(folder)) {
    if (member.root) return member.key;
  }
  return "1";
}

}  // namespace

int RenderRestaurantScreenshots(const QString& folder, const std::string& data_folder) {
  Business business(data_folder);
  FirstButtonPrompter prompter;
  ScreenshotCamera camera(folder);
  {
    // Shot before any menu or table is saved, so the terminal is empty.
    TerminalWindow terminal(business, prompter, nullptr);
    terminal.resize(1024, 768);
    camera.Shoot(&terminal, "70-restaurant-terminal-no-tables");
    terminal.hide();
  }
  // Menus are saved first, because AddCategory ticks Breakfast among the menus the category form
  // lists.
  SaveMenuForm(data_folder, "", {"Breakfast", "The everyday breakfast menu"});
  SaveMenuForm(data_folder, "", {"Lunch", "Weekday lunches"});
  // Colours 0, 6 and 7 of the default set go to the three categories.
  const CustomColors colors = DefaultCustomColors();
  AddCategory(data_folder, "Eggs", colors[0], {"Benedict", "Omelette", "Scrambled", "Poached"});
  AddCategory(data_folder, "Toast", colors[6], {"Sourdough", "Rye"});
  AddCategory(data_folder, "Drinks", colors[7], {"Coffee", "Tea", "Orange juice"});
  const char* locations[] = {"Window",      "Window",  "Bar", "Beer garden",
                             "Beer garden", "Terrace", "",    ""};
  // Tables 1 to 8. The second field is 6 for tables 3 and 6 and 4 for the rest; tables 7 and 8
  // have no location.
  for (int n = 1; n <= 8; ++n) {
    SaveTableForm(data_folder, "", {n, n % 3 == 0 ? 6 : 4, locations[n - 1], ""});
  }

  {
    // Dialogs are declared after their parent window, so they are destroyed before it.
    MenusWindow menus(business, prompter);
    camera.ShootList(&menus, "71-restaurant-menus-window");
    MenuDialog menu(business, "Breakfast", &menus);
    camera.Shoot(&menu, "72-restaurant-menu-dialog");
    menu.hide();
    CategoryDialog category(business, "", "Breakfast", &menus);
    camera.Shoot(&category, "73-restaurant-category-dialog");
    category.hide();
    MenuItemDialog item(business, "", "Eggs", &menus);
    camera.Shoot(&item, "74-restaurant-menu-item-dialog");
    item.hide();
    menus.hide();
  }
  {
    MenuCategoriesWindow categories(business, prompter);
    camera.ShootList(&categories, "75-restaurant-menu-categories");
    categories.hide();
    MenuItemsWindow items(business, prompter);
    camera.ShootList(&items, "76-restaurant-menu-items");
    items.hide();
    TablesWindow tables(business, prompter);
    camera.ShootList(&tables, "77-restaurant-tables-window");
    TableDialog table(business, "", &tables);
    camera.Shoot(&table, "78-restaurant-table-dialog");
    table.hide();
    tables.hide();
  }
  {
    TerminalWindow terminal(business, prompter, nullptr);
    terminal.SetLoggedOn(AnyStaffKey(data_folder));
    terminal.resize(1024, 768);
    std::vector<TableInfo> tables = ActiveTables(data_folder);
    // Table 3 has an order open; the table choice shows it apart.
    terminal.OpenTable(tables[2].key);
    terminal.AddItem("Coffee");
    terminal.ShowTables();
    camera.Shoot(&terminal, "79-restaurant-terminal-tables");
    // Reopens the same table and adds two more lines, then chooses category 0 before the order
    // shot.
    terminal.OpenTable(tables[2].key);
    terminal.AddItem("Benedict");
    terminal.AddItem("Coffee");
    terminal.ChooseCategory(0);
    camera.Shoot(&terminal, "79-restaurant-terminal-order");
    terminal.hide();
  }
  return camera.written();
}

}  // namespace zentil
