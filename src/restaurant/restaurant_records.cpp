/*
 * Reads and writes the restaurant records kept in the Menus, MenuCategories and Tables stores, and
 * the numbered lists inside those records. ListFieldName builds each numbered field name, and the
 * list helpers build on it: ListEntries, AppendToList, FindInList and RemoveFromList all treat a
 * negative stored count as 0. The menu and category wrappers apply them to one fixed list each.
 * The loaders read every record of a table, sort it, and feed FindKey's name lookup. The colour
 * helpers convert between Rgb, the ColorRGB field and the chooser's stored form, which the
 * per-user custom colours use.
 */
#include "restaurant/restaurant_records.h"

#include <algorithm>

#include "catalogue/item_record.h"
#include "platform/text.h"
#include "store/record_enumerator.h"
#include "store/table.h"

namespace zentil {
namespace {

constexpr char kCustomColorFormat[] = "CustomColor%d";

// The chooser's defaults, as red, green, blue.
constexpr CustomColors kDefaultCustomColors = {{{97, 181, 153},
                                                {108, 195, 113},
                                                {136, 185, 235},
                                                {255, 151, 151},
                                                {112, 112, 112},
                                                {147, 190, 60},
                                                {255, 182, 87},
                                                {85, 150, 217},
                                                {254, 95, 95},
                                                {142, 142, 142},
                                                {239, 201, 64},
                                                {255, 181, 119},
                                                {32, 115, 201},
                                                {255, 57, 57},
                                                {190, 190, 190}}};

// Components outside 0..255 are pinned to the range before any packing, so one bad component
// cannot spill into a neighbouring byte.
int Clamp255(int component) { return std::clamp(component, 0, 255); }

// Orders names by their lowercased text and breaks ties on the exact text, so that names differing
// only in case still sort in a fixed order. For example, "Bar" comes before "bar" because 'B' is
// lower than 'b'.
bool NameLess(const std::string& a, const std::string& b) {
  std::string la = LowerAscii(a), lb = LowerAscii(b);
  return la != lb ? la < lb : a < b;
}

// Reads every record the enumerator yields, deleted ones included, in the enumerator's order. One
// Record object is reused for all of them, so `read` must copy out what it needs.
template <typename Info, typename Reader>
std::vector<Info> LoadAll(const std::string& directory, Reader read) {
  std::vector<Info> all;
  Record record;
  RecordEnumerator records(directory, record);
  while (records.Next()) all.push_back(read(record));
  return all;
}

// Because callers pass lists sorted by NameLess, the case-insensitive fallback is the first such
// match in that order. An exact match returns at once, even if a case-insensitive match came
// earlier.
template <typename Info>
std::string FindKey(const std::vector<Info>& all, std::string_view name, bool with_deleted) {
  // An empty name never matches, even against a record whose name is empty.
  if (name.empty()) return "";
  std::string found;
  for (const Info& info : all) {
    if (info.deleted && !with_deleted) continue;
    if (info.name == name) return info.name;
    if (found.empty() && EqualsIgnoringCase(info.name, name)) found = info.name;
  }
  return found;
}

}  // namespace

// Only the first "%d" is replaced. For example, ("Category%dPos", 3) gives "Category3Pos" and
// ("CustomColor%d", 0) gives "CustomColor0". A format without "%d" comes back unchanged.
std::string ListFieldName(const char* format, int number) {
  // The formats hold one %d and nothing else to expand.
  std::string text = format;
  size_t at = text.find("%d");
  if (at != std::string::npos) text.replace(at, 2, std::to_string(number));
  return text;
}

std::vector<std::string> ListEntries(const Record& record, const NumberedList& list) {
  std::vector<std::string> entries;
  int count = std::max(0, record.GetInt(list.count_field));
  for (int n = 1; n <= count; ++n) {
    entries.push_back(record.GetText(ListFieldName(list.entry_format, n)));
  }
  return entries;
}

// The count is raised only after the entry and its position are written. The returned number is
// the new count.
int AppendToList(Record& record, const NumberedList& list, std::string_view value, int position) {
  int number = std::max(0, record.GetInt(list.count_field)) + 1;
  record.SetText(ListFieldName(list.entry_format, number), value);
  if (list.position_format != nullptr) {
    record.SetInt(ListFieldName(list.position_format, number), position);
  }
  record.SetInt(list.count_field, number);
  return number;
}

std::optional<int> FindInList(const Record& record, const NumberedList& list,
                              std::string_view value) {
  // An empty value returns before the scan, so blanked slots left by RemoveFromList can never be
  // found.
  if (value.empty()) return std::nullopt;
  int count = std::max(0, record.GetInt(list.count_field));
  for (int n = 1; n <= count; ++n) {
    if (EqualsIgnoringCase(record.GetText(ListFieldName(list.entry_format, n)), value)) return n;
  }
  return std::nullopt;
}

// For example, with count 3, removing number 1 copies entry 2 into 1 and entry 3 into 2, blanks
// entry 3 and sets the count to 2.
bool RemoveFromList(Record& record, const NumberedList& list, int number) {
  int count = std::max(0, record.GetInt(list.count_field));
  if (number < 1 || number > count) return false;
  for (int n = number; n < count; ++n) {
    record.SetText(ListFieldName(list.entry_format, n),
                   record.GetText(ListFieldName(list.entry_format, n + 1)));
    if (list.position_format != nullptr) {
      record.SetInt(ListFieldName(list.position_format, n),
                    record.GetInt(ListFieldName(list.position_format, n + 1)));
    }
  }
  record.SetText(ListFieldName(list.entry_format, count), "");
  if (list.position_format != nullptr) {
    record.SetInt(ListFieldName(list.position_format, count), 0);
  }
  record.SetInt(list.count_field, count - 1);
  return true;
}

std::optional<int> AddCategoryToMenu(Record& menu, std::string_view category) {
  // FindInList ignores letter case, so "Drinks" is refused when "drinks" is already listed.
  if (FindInList(menu, kMenuCategoryList, category)) return std::nullopt;
  // The position is the place the entry is about to take, count + 1, which is the same number
  // AppendToList will give it.
  int place = std::max(0, menu.GetInt(kMenuCategoriesCountField)) + 1;
  return AppendToList(menu, kMenuCategoryList, category, place);
}

std::optional<int> FindCategoryInMenu(const Record& menu, std::string_view category) {
  return FindInList(menu, kMenuCategoryList, category);
}

bool RemoveCategoryAt(Record& menu, int number) {
  return RemoveFromList(menu, kMenuCategoryList, number);
}

int AddItemToCategory(Record& category, std::string_view code) {
  return AppendToList(category, kCategoryItemList, code);
}

bool RemoveItemAt(Record& category, int number) {
  return RemoveFromList(category, kCategoryItemList, number);
}

int AddMenuToCategory(Record& category, std::string_view menu) {
  return AppendToList(category, kCategoryMenuList, menu);
}

int32_t ColorRgbValue(Rgb color) {
  // For example, (1, 2, 3) gives 65536 + 512 + 3 = 66051.
  return Clamp255(color.red) * 65536 + Clamp255(color.green) * 256 + Clamp255(color.blue);
}

Rgb RgbFromValue(int32_t value) {
  return Rgb{(value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF};
}

Rgb HighlightShade(Rgb color) {
  // c * 1.25 truncated, computed exactly in integers.
  auto lighter = [](int c) { return std::min(255, Clamp255(c) * 5 / 4); };
  return Rgb{lighter(color.red), lighter(color.green), lighter(color.blue)};
}

// Red goes in the low byte and blue in the third, the reverse of ColorRgbValue. For example, (1,
// 2, 3) gives 0x030201.
uint32_t WindowsColorValue(Rgb color) {
  return static_cast<uint32_t>(Clamp255(color.red)) |
         static_cast<uint32_t>(Clamp255(color.green)) << 8 |
         static_cast<uint32_t>(Clamp255(color.blue)) << 16;
}

Rgb RgbFromWindowsColor(uint32_t value) {
  return Rgb{static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
             static_cast<int>((value >> 16) & 0xFF)};
}

CustomColors DefaultCustomColors() { return kDefaultCustomColors; }

CustomColors LoadCustomColors(const SettingsStore& user) {
  CustomColors colors = kDefaultCustomColors;
  for (int i = 0; i < kCustomColorCount; ++i) {
    // When a colour is absent, the default is that same slot's built-in colour in stored form, so
    // a missing entry reads back as the default.
    int stored = user.GetInt(kCustomColorKey, ListFieldName(kCustomColorFormat, i),
                             static_cast<int>(WindowsColorValue(kDefaultCustomColors[i])));
    colors[i] = RgbFromWindowsColor(static_cast<uint32_t>(stored));
  }
  return colors;
}

bool SaveCustomColors(SettingsStore& user, const CustomColors& colors) {
  bool saved = true;
  for (int i = 0; i < kCustomColorCount; ++i) {
    // SetInt is called before `saved` is tested, so every colour is written even after an earlier
    // failure. The result is false if any write failed.
    saved = user.SetInt(kCustomColorKey, ListFieldName(kCustomColorFormat, i),
                        static_cast<int>(WindowsColorValue(colors[i]))) &&
            saved;
  }
  return saved;
}

Rgb CategoryColorCounter::OfferedColor(const CustomColors& colors) const {
  // The counter stops at 15, and 15 % 15 is 0, so from the fifteenth creation on, the first colour
  // is offered every time.
  return colors[count_ % kCustomColorCount];
}

CategoryColorCounter& SessionCategoryCounter() {
  // A function-local static, so the whole program shares this one counter, created on first use.
  static CategoryColorCounter counter;
  return counter;
}

MenuInfo ReadMenu(const Record& record) {
  MenuInfo menu;
  menu.name = record.key();
  menu.description = record.GetText(kRestaurantDescriptionField);
  menu.categories = ListEntries(record, kMenuCategoryList);
  // One position is read for each category entry, which keeps `positions` the same length as
  // `categories`.
  for (size_t n = 1; n <= menu.categories.size(); ++n) {
    menu.positions.push_back(
        record.GetInt(ListFieldName(kMenuCategoryPosFormat, static_cast<int>(n))));
  }
  menu.deleted = record.GetFlag(kRestaurantDeletedField);
  return menu;
}

CategoryInfo ReadCategory(const Record& record) {
  CategoryInfo category;
  category.name = record.key();
  category.description = record.GetText(kRestaurantDescriptionField);
  category.color_rgb = record.GetInt(kCategoryColorField);
  category.items = ListEntries(record, kCategoryItemList);
  category.menus = ListEntries(record, kCategoryMenuList);
  category.deleted = record.GetFlag(kRestaurantDeletedField);
  return category;
}

TableInfo ReadTable(const Record& record) {
  TableInfo table;
  table.key = record.key();
  table.number = record.GetInt(kTableNumberField);
  table.seats = record.GetInt(kTableSeatsField);
  table.location = record.GetText(kTableLocationField);
  table.notes = record.GetText(kTableNotesField);
  table.current_order = record.GetText(kTableCurrentOrderField);
  table.deleted = record.GetFlag(kRestaurantDeletedField);
  return table;
}

std::string MenusTablePath(const std::string& folder) { return TablePath(folder, kMenusTable); }
std::string CategoriesTablePath(const std::string& folder) {
  return TablePath(folder, kMenuCategoriesTable);
}
std::string TablesTablePath(const std::string& folder) { return TablePath(folder, kTablesTable); }

std::vector<MenuInfo> LoadMenus(const std::string& folder) {
  auto menus = LoadAll<MenuInfo>(MenusTablePath(folder), ReadMenu);
  std::sort(menus.begin(), menus.end(),
            [](const MenuInfo& a, const MenuInfo& b) { return NameLess(a.name, b.name); });
  return menus;
}

std::vector<CategoryInfo> LoadCategories(const std::string& folder) {
  auto categories = LoadAll<CategoryInfo>(CategoriesTablePath(folder), ReadCategory);
  std::sort(categories.begin(), categories.end(),
            [](const CategoryInfo& a, const CategoryInfo& b) { return NameLess(a.name, b.name); });
  return categories;
}

std::vector<TableInfo> LoadTables(const std::string& folder) {
  auto tables = LoadAll<TableInfo>(TablesTablePath(folder), ReadTable);
  std::sort(tables.begin(), tables.end(), [](const TableInfo& a, const TableInfo& b) {
    // Tables with equal numbers are ordered by key, so the order is the same on every load.
    return a.number != b.number ? a.number < b.number : a.key < b.key;
  });
  return tables;
}

std::string FindMenuKey(const std::string& folder, std::string_view name, bool with_deleted) {
  return FindKey(LoadMenus(folder), name, with_deleted);
}

std::string FindCategoryKey(const std::string& folder, std::string_view name, bool with_deleted) {
  return FindKey(LoadCategories(folder), name, with_deleted);
}

}  // namespace zentil
