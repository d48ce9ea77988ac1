// The restaurant's records: menus (`Menus`), menu categories
// (`MenuCategories`) and tables (`Tables`), with their field names, the
// numbered lists that link menus, categories and menu items, the button
// colours of categories and the custom colours of the colour chooser. Menu
// items are ordinary catalogue items. Pure functions apart from the loaders;
// one thread at a time.
#ifndef ZENTIL_RESTAURANT_RESTAURANT_RECORDS_H_
#define ZENTIL_RESTAURANT_RESTAURANT_RECORDS_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/record.h"
#include "store/settings_store.h"

namespace zentil {

// Fields shared by menus, categories and tables.
inline constexpr char kRestaurantDescriptionField[] = "Description";
inline constexpr char kRestaurantDeletedField[] = "Deleted";

// Menu record (key = the menu name).
inline constexpr char kMenuCategoriesCountField[] = "CategoriesCount";
inline constexpr char kMenuCategoryFormat[] = "Category%d";
inline constexpr char kMenuCategoryPosFormat[] = "Category%dPos";

// Category record (key = the category name).
inline constexpr char kCategoryColorField[] = "ColorRGB";
inline constexpr char kCategoryItemsCountField[] = "ItemsCount";
inline constexpr char kCategoryItemFormat[] = "Item%d";
inline constexpr char kCategoryMenusCountField[] = "MenusCount";
inline constexpr char kCategoryMenuFormat[] = "Menu%d";

// The catalogue field a menu item carries: the category it was created in.
inline constexpr char kMenuItemCategoryField[] = "Category";

// Table record (key chosen by the store when the table is created).
inline constexpr char kTableNumberField[] = "TableNumber";
inline constexpr char kTableSeatsField[] = "NumberSeats";
inline constexpr char kTableLocationField[] = "Location";
inline constexpr char kTableNotesField[] = "Notes";
inline constexpr char kTableCurrentOrderField[] = "CurrentOrder";

// A list kept inside a record: a count field and entries numbered from 1,
// optionally each with a companion position field.
struct NumberedList {
  const char* count_field;
  const char* entry_format;
  const char* position_format;  // nullptr: the list has no positions
};
inline constexpr NumberedList kMenuCategoryList{kMenuCategoriesCountField, kMenuCategoryFormat,
                                                kMenuCategoryPosFormat};
inline constexpr NumberedList kCategoryItemList{kCategoryItemsCountField, kCategoryItemFormat,
                                                nullptr};
inline constexpr NumberedList kCategoryMenuList{kCategoryMenusCountField, kCategoryMenuFormat,
                                                nullptr};

// The field name of entry `number` ("Category3").
std::string ListFieldName(const char* format, int number);
// The entries 1..count in order.
std::vector<std::string> ListEntries(const Record& record, const NumberedList& list);
// Appends at count + 1 (with `position` when the list has positions) and
// raises the count. Returns the new entry's number.
int AppendToList(Record& record, const NumberedList& list, std::string_view value,
                 int position = 0);
// The number of the first entry equal to `value` without regard to ASCII
// letter case; an empty value is never found.
std::optional<int> FindInList(const Record& record, const NumberedList& list,
                              std::string_view value);
// Removes entry `number`: later entries (and positions) move one place down,
// the last place is blanked (empty text, position 0) and the count drops.
// False when there is no such entry.
bool RemoveFromList(Record& record, const NumberedList& list, int number);

// The list operations the windows and the terminal use. Adding a category to
// a menu gives nullopt when the menu lists it already (letter case ignored);
// a new category's position is its place on the menu.
std::optional<int> AddCategoryToMenu(Record& menu, std::string_view category);
std::optional<int> FindCategoryInMenu(const Record& menu, std::string_view category);
bool RemoveCategoryAt(Record& menu, int number);
int AddItemToCategory(Record& category, std::string_view code);
bool RemoveItemAt(Record& category, int number);
int AddMenuToCategory(Record& category, std::string_view menu);

// A colour as red, green and blue components of 0 to 255.
struct Rgb {
  int red = 0;
  int green = 0;
  int blue = 0;

  bool operator==(const Rgb&) const = default;
};
// ColorRGB: red * 65536 + green * 256 + blue, and back.
int32_t ColorRgbValue(Rgb color);
Rgb RgbFromValue(int32_t value);
// The lighter shade a pressed or highlighted category button takes: each
// component times 1.25, truncated, at most 255.
Rgb HighlightShade(Rgb color);
// The colour chooser's stored form, 0x00BBGGRR, and back.
uint32_t WindowsColorValue(Rgb color);
Rgb RgbFromWindowsColor(uint32_t value);

// The fifteen custom colours of the category colour chooser, kept per user in
// the settings key "Category" as CustomColor0..CustomColor14.
inline constexpr int kCustomColorCount = 15;
inline constexpr char kCustomColorKey[] = "Category";
using CustomColors = std::array<Rgb, kCustomColorCount>;
CustomColors DefaultCustomColors();
CustomColors LoadCustomColors(const SettingsStore& user);
bool SaveCustomColors(SettingsStore& user, const CustomColors& colors);

// Counts the categories created while the program runs (0 up to 15) and picks
// the custom colour offered to the next new category: custom colour n for a
// count of n; from 15 on the offer starts again at the first.
class CategoryColorCounter {
 public:
  static constexpr int kLimit = 15;
  int count() const { return count_; }
  Rgb OfferedColor(const CustomColors& colors) const;
  void CategoryCreated() {
    if (count_ < kLimit) ++count_;
  }

 private:
  int count_ = 0;
};
// The program's one counter (user-interface thread).
CategoryColorCounter& SessionCategoryCounter();

// Records as read, with the defaults of absent fields.
struct MenuInfo {
  std::string name;
  std::string description;
  std::vector<std::string> categories;
  std::vector<int> positions;
  bool deleted = false;
};
struct CategoryInfo {
  std::string name;
  std::string description;
  int32_t color_rgb = 0;
  std::vector<std::string> items;
  std::vector<std::string> menus;
  bool deleted = false;
};
struct TableInfo {
  std::string key;
  int number = 0;
  int seats = 0;
  std::string location;
  std::string notes;
  std::string current_order;
  bool deleted = false;
};

MenuInfo ReadMenu(const Record& record);
CategoryInfo ReadCategory(const Record& record);
TableInfo ReadTable(const Record& record);

// <folder>/Menus, <folder>/MenuCategories and <folder>/Tables, created when missing.
std::string MenusTablePath(const std::string& folder);
std::string CategoriesTablePath(const std::string& folder);
std::string TablesTablePath(const std::string& folder);

// Every record of the table, deleted ones included; menus and categories by
// name (letter case ignored), tables by number.
std::vector<MenuInfo> LoadMenus(const std::string& folder);
std::vector<CategoryInfo> LoadCategories(const std::string& folder);
std::vector<TableInfo> LoadTables(const std::string& folder);
// The key of the menu or category whose name equals `name` without regard to
// letter case (an exact match wins), "" when none; deleted ones count only
// when asked.
std::string FindMenuKey(const std::string& folder, std::string_view name, bool with_deleted);
std::string FindCategoryKey(const std::string& folder, std::string_view name, bool with_deleted);

}  // namespace zentil

#endif  // ZENTIL_RESTAURANT_RESTAURANT_RECORDS_H_
