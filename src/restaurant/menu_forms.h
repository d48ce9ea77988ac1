// The engine side of the restaurant set-up windows: the menu, category and
// menu item dialogs as forms with their checks, messages and saves; deleting;
// assigning categories to menus and items to categories; and the rows of the
// Menus tree and the Menu Categories and Menu Items lists. One thread at a time.
#ifndef ZENTIL_RESTAURANT_MENU_FORMS_H_
#define ZENTIL_RESTAURANT_MENU_FORMS_H_

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "money/currency_format.h"
#include "money/money.h"
#include "platform/field_error.h"
#include "platform/prompter.h"
#include "restaurant/restaurant_records.h"

namespace zentil {

// Field identifiers the forms report errors against.
inline constexpr char kRestaurantNameField[] = "Name";
inline constexpr char kRestaurantDescriptionFormField[] = "Description";
inline constexpr char kMenuItemValueField[] = "Value";

// "Add Menu" / "Edit Menu".
struct MenuForm {
  std::string name;
  std::string description;
};
MenuForm LoadMenuForm(const std::string& folder, const std::string& name);
// Checks, then writes the menu. A renamed menu keeps its categories and the
// categories that named it are pointed at the new name. `original_name` is ""
// for a new menu.
std::optional<FieldError> SaveMenuForm(const std::string& folder, const std::string& original_name,
                                       const MenuForm& form);

// "Add Category" / "Edit Category", with the check list of the menus not
// deleted (ticked when the menu lists the category).
struct CategoryForm {
  std::string name;
  std::string description;
  Rgb color;
  std::vector<std::pair<std::string, bool>> menus;
};
// A new category's form: the offered colour and every menu unticked.
CategoryForm NewCategoryForm(const std::string& folder, Rgb offered_color);
CategoryForm LoadCategoryForm(const std::string& folder, const std::string& name);
// Checks, then writes the category, moves a renamed category's entry in every
// menu to the new name, and adds it to the ticked menus and removes it from
// the unticked ones.
std::optional<FieldError> SaveCategoryForm(const std::string& folder,
                                           const std::string& original_name,
                                           const CategoryForm& form);

// "Add Item" / "Edit Item" of a menu item.
struct MenuItemForm {
  std::string name;
  std::string description;
  std::string value_text;
};
MenuItemForm LoadMenuItemForm(const std::string& folder, const std::string& code,
                              const CurrencyFormat& format);
// Checks, then writes the item. A new item records `category` in Category and
// is added to that category's items; a renamed item is renamed in every
// category that lists it.
std::optional<FieldError> SaveMenuItemForm(const std::string& folder,
                                           const std::string& original_code,
                                           const std::string& category, const MenuItemForm& form,
                                           const CurrencyFormat& format);

// Deleting, after the question. Menus and categories get Deleted; menu items
// are removed for good (record, log line, every category's list). Each returns
// whether anything was deleted.
bool DeleteMenus(const std::string& folder, const std::vector<std::string>& names,
                 Prompter& prompter);
bool DeleteCategories(const std::string& folder, const std::vector<std::string>& names,
                      Prompter& prompter);
bool DeleteMenuItems(const std::string& folder, const std::vector<std::string>& codes,
                     Prompter& prompter);

// "Assign Category to this Menu" and "Assign Item to this Category". False
// when a record is missing or the entry was there already.
bool AssignCategoryToMenu(const std::string& folder, const std::string& menu,
                          const std::string& category);
bool AssignItemToCategory(const std::string& folder, const std::string& category,
                          const std::string& code);
// What those commands offer: categories not deleted and not on the menu, and
// menu items not in the category.
std::vector<std::string> CategoriesToAssign(const std::string& folder, const std::string& menu);
std::vector<std::string> ItemsToAssign(const std::string& folder, const std::string& category);

// The Menus tree: menus not deleted, their categories not deleted in position
// order, and the categories' items that exist.
struct MenuTreeItem {
  std::string code;
  std::string description;
  Money value = 0;
};
struct MenuTreeCategory {
  std::string name;
  std::string description;
  Rgb color;
  std::vector<MenuTreeItem> items;
};
struct MenuTreeMenu {
  std::string name;
  std::string description;
  std::vector<MenuTreeCategory> categories;
};
std::vector<MenuTreeMenu> BuildMenuTree(const std::string& folder);

// Rows of the Menu Categories list (name, description, items, menus) and the
// Menu Items list (name, description, value, category): key and cell texts.
struct RestaurantListRow {
  std::string key;
  std::vector<std::string> cells;
};
std::vector<RestaurantListRow> CategoryListRows(const std::string& folder);
// Every catalogue item that is not a coupon.
std::vector<RestaurantListRow> MenuItemListRows(const std::string& folder,
                                                const CurrencyFormat& format);

}  // namespace zentil

#endif  // ZENTIL_RESTAURANT_MENU_FORMS_H_
