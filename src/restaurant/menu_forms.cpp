/*
 * Backs the restaurant menu editor: loading and saving the menu, category and menu-item forms,
 * deleting, assigning, and building the tree and list rows. Menus and categories name each other
 * in numbered lists kept in their records, and categories list item codes from the catalogue's
 * item table. Coupon items are excluded. A save checks the form, removes a deleted record that
 * holds the wanted name, and writes the record. Only after that does it walk the other table to
 * purge, rename or tick references. Deleting a menu or category only sets its deleted flag, while
 * a deleted item is removed outright and then purged from every category.
 */
#include "restaurant/menu_forms.h"

#include <algorithm>
#include <cstdio>

#include "catalogue/item_forms.h"
#include "catalogue/item_record.h"
#include "catalogue/typed_values.h"
#include "log/activity_log.h"
#include "money/number_format.h"
#include "platform/text.h"
#include "platform/utf16.h"
#include "store/record_enumerator.h"

namespace zentil {
namespace {

constexpr char kDescriptionEmpty[] = "Please enter a description.";
constexpr char kBadName[] = "A name cannot hold a slash, a backslash or a control character.";
constexpr char kBadCurrency[] =
    "Enter a proper currency value. For description only (non charge items) enter 0.";

// Field errors here carry an empty title; only the field name and message are filled in.
FieldError Error(const char* field, std::string message) {
  return FieldError{field, "", std::move(message)};
}

// Whether `name` would collide with another record than the edited one: the
// same name without regard to letter case, on a record not deleted.
bool NameTaken(const std::string& found_key, const std::string& original) {
  // The name counts as taken when the lookup found a key and the form is new, or the key differs
  // from the edited record's even ignoring case. Editing "Lunch" and typing "LUNCH" finds "Lunch",
  // which equals the original, so a case-only rename passes. A new form that finds "Lunch" is
  // refused, and an empty lookup is always free.
  return !found_key.empty() && !(!original.empty() && EqualsIgnoringCase(found_key, original));
}

// A deleted menu or category keeps its record under its name; a new or renamed
// one taking that name replaces it rather than reviving it. Returns the key of
// the record dropped ("" when none).
std::string DropDeletedRecord(const std::string& table, const std::string& deleted_key,
                              const std::string& original) {
  // The comparison with the edited record's key is exact. A record the dialog is already editing
  // is never dropped under itself.
  if (deleted_key.empty() || deleted_key == original) return "";
  Record old;
  // A record under that key that is not flagged deleted is left in place, and nothing is reported
  // dropped.
  if (!old.Open(table, deleted_key) || !old.GetFlag(kRestaurantDeletedField)) return "";
  old.Close();
  // A non-empty result only when the removal succeeded; callers use it to purge the old name from
  // the other table's lists.
  return Record::Remove(table, deleted_key) ? deleted_key : "";
}

// Removes every entry equal to `value` (letter case ignored).
bool RemoveAllFromList(Record& record, const NumberedList& list, const std::string& value) {
  bool changed = false;
  // Searches afresh after every removal rather than keeping earlier positions, and stops once no
  // matching entry is found.
  while (std::optional<int> at = FindInList(record, list, value)) {
    changed = RemoveFromList(record, list, *at) || changed;
  }
  return changed;
}

// Opens the record a dialog saves into: the edited one (renamed when its name
// changed) or a new one under the name.
void OpenForSave(const std::string& table, const std::string& original, const std::string& name,
                 Record& record) {
  // A new record is keyed by the typed name and gets an explicit "0" deleted flag.
  if (original.empty()) {
    record.NewWithKey(table, name);
    record.SetText(kRestaurantDeletedField, "0");
    return;
  }
  // OpenOrNew recreates the edited record if it is gone. The exact string comparison means a
  // case-only change such as "lunch" to "Lunch" also renames the key.
  record.OpenOrNew(table, original);
  if (name != original) record.SetKey(name);
}

// Replaces every entry equal to `from` with `to`, in place.
bool RenameInList(Record& record, const NumberedList& list, const std::string& from,
                  const std::string& to) {
  bool changed = false;
  // A missing or negative count is clamped to 0, so the loop does nothing. Matching here is exact,
  // unlike RemoveAllFromList, which ignores case.
  int count = std::max(0, record.GetInt(list.count_field));
  for (int n = 1; n <= count; ++n) {
    std::string field = ListFieldName(list.entry_format, n);
    if (record.GetText(field) == from) {
      record.SetText(field, to);
      changed = true;
    }
  }
  return changed;
}

// Runs `change` on every record of `table`, saving those it changed.
template <typename Change>
void ForEachRecord(const std::string& table, Change change) {
  // All keys are gathered and the enumerator closed before any record is reopened, so renames and
  // flushes never happen during the enumeration.
  std::vector<std::string> keys;
  {
    Record record;
    RecordEnumerator all(table, record);
    while (all.Next()) keys.push_back(record.key());
  }
  for (const std::string& key : keys) {
    Record record;
    if (!record.Open(table, key)) continue;
    // Only records the callback reports as changed are flushed; a failed flush is ignored and the
    // walk goes on.
    if (change(record)) (void)record.Flush().ok();
  }
}

bool Confirm(Prompter& prompter, const char* title, const std::string& text) {
  // Only the first button, "Delete", confirms; any other answer refuses.
  return prompter.Ask(title, text, {"Delete", "Cancel"}, PromptIcon::kQuestion) == 0;
}

bool MarkDeleted(const std::string& table, const std::vector<std::string>& keys) {
  // Keys that fail to open are skipped. The result is true when at least one record's flag was
  // stored, and the records themselves stay in the table.
  bool any = false;
  for (const std::string& key : keys) {
    Record record;
    if (!record.Open(table, key)) continue;
    record.SetText(kRestaurantDeletedField, "1");
    any = record.Flush().ok() || any;
  }
  return any;
}

std::optional<FieldError> CheckName(const std::string& name, const char* empty_message) {
  // Emptiness is checked before key validity, so an empty name gets the form's own prompt rather
  // than kBadName.
  if (name.empty()) return Error(kRestaurantNameField, empty_message);
  if (!IsValidKey(name)) return Error(kRestaurantNameField, kBadName);
  return std::nullopt;
}

std::vector<ItemRecord> LoadMenuItems(const std::string& folder) {
  std::vector<ItemRecord> items;
  Record record;
  RecordEnumerator all(ItemsTablePath(folder), record);
  while (all.Next()) {
    // Every item record is read, and coupon items never appear as menu items.
    ItemRecord item = ItemRecord::Read(record);
    if (!item.IsCoupon()) items.push_back(std::move(item));
  }
  // Sorted by lower-cased code, so "apple" and "Banana" come in alphabetical order regardless of
  // case.
  std::sort(items.begin(), items.end(), [](const ItemRecord& a, const ItemRecord& b) {
    return LowerAscii(a.code) < LowerAscii(b.code);
  });
  return items;
}

}  // namespace

// --- Menus ---

MenuForm LoadMenuForm(const std::string& folder, const std::string& name) {
  MenuForm form;
  // The form keeps the requested name even when no record opens; the description then stays empty.
  form.name = name;
  Record record;
  if (record.Open(MenusTablePath(folder), name)) {
    form.description = record.GetText(kRestaurantDescriptionField);
  }
  return form;
}

std::optional<FieldError> SaveMenuForm(const std::string& folder, const std::string& original_name,
                                       const MenuForm& form) {
  // Checks run in a fixed order (name, description, duplicate name) and only the first failure is
  // returned.
  if (auto error = CheckName(form.name, "Please enter the menu name.")) return error;
  if (form.description.empty()) return Error(kRestaurantDescriptionFormField, kDescriptionEmpty);
  if (NameTaken(FindMenuKey(folder, form.name, false), original_name)) {
    return Error(kRestaurantNameField, "Menu name already exists");
  }
  const std::string table = MenusTablePath(folder);
  // A second lookup with the other flag supplies the key that DropDeletedRecord may remove; it
  // removes it only when that record is flagged deleted.
  const std::string dropped =
      DropDeletedRecord(table, FindMenuKey(folder, form.name, true), original_name);
  Record record;
  OpenForSave(table, original_name, form.name, record);
  record.SetText(kRestaurantDescriptionField, form.description);
  if (Status saved = record.Flush(); !saved.ok())
    return Error(kRestaurantNameField, SaveFailedText(saved));
  // Renaming is judged from the stored key. Editing "Lunch" into "Brunch" leaves key "Brunch", so
  // every category listing "Lunch" is rewritten to "Brunch".
  const bool renamed = !original_name.empty() && record.key() != original_name;
  if (renamed || !dropped.empty()) {
    // The menu is stored under its new name first; a category still naming
    // the old one only loses a tick in its check list.
    ForEachRecord(CategoriesTablePath(folder), [&](Record& category) {
      // The dropped name is purged from each category's menu list before any rename is applied to
      // the same record.
      bool changed = !dropped.empty() && RemoveAllFromList(category, kCategoryMenuList, dropped);
      if (renamed) {
        changed = RenameInList(category, kCategoryMenuList, original_name, record.key()) || changed;
      }
      return changed;
    });
  }
  return std::nullopt;
}

// --- Categories ---

CategoryForm NewCategoryForm(const std::string& folder, Rgb offered_color) {
  CategoryForm form;
  // A new category starts with the offered colour and every menu that is not deleted listed
  // unticked.
  form.color = offered_color;
  for (const MenuInfo& menu : LoadMenus(folder)) {
    if (!menu.deleted) form.menus.emplace_back(menu.name, false);
  }
  return form;
}

CategoryForm LoadCategoryForm(const std::string& folder, const std::string& name) {
  CategoryForm form;
  form.name = name;
  Record record;
  if (record.Open(CategoriesTablePath(folder), name)) {
    CategoryInfo category = ReadCategory(record);
    form.description = category.description;
    form.color = RgbFromValue(category.color_rgb);
  }
  for (const MenuInfo& menu : LoadMenus(folder)) {
    if (menu.deleted) continue;
    // A menu is ticked when its category list names this category, ignoring letter case.
    bool listed = std::any_of(menu.categories.begin(), menu.categories.end(),
                              [&](const std::string& c) { return EqualsIgnoringCase(c, name); });
    form.menus.emplace_back(menu.name, listed);
  }
  return form;
}

std::optional<FieldError> SaveCategoryForm(const std::string& folder,
                                           const std::string& original_name,
                                           const CategoryForm& form) {
  if (auto error = CheckName(form.name, "Please enter the category name.")) return error;
  if (form.description.empty()) return Error(kRestaurantDescriptionFormField, kDescriptionEmpty);
  if (NameTaken(FindCategoryKey(folder, form.name, false), original_name)) {
    return Error(kRestaurantNameField, "Category name already exists");
  }
  const std::string table = CategoriesTablePath(folder);
  const std::string dropped =
      DropDeletedRecord(table, FindCategoryKey(folder, form.name, true), original_name);
  Record record;
  OpenForSave(table, original_name, form.name, record);
  record.SetText(kRestaurantDescriptionField, form.description);
  record.SetInt(kCategoryColorField, ColorRgbValue(form.color));
  // The category's own list of menus follows the check list.
  while (record.GetInt(kCategoryMenusCountField) > 0) {
    // The list is emptied by removing its last entry until the count reaches zero, then rebuilt
    // from the ticked menus in form order.
    RemoveFromList(record, kCategoryMenuList, record.GetInt(kCategoryMenusCountField));
  }
  for (const auto& [menu, ticked] : form.menus) {
    if (ticked) AddMenuToCategory(record, menu);
  }
  if (Status saved = record.Flush(); !saved.ok())
    return Error(kRestaurantNameField, SaveFailedText(saved));

  // The menus follow the stored category: a menu naming a category that is
  // not there yet only lacks it in the tree, never shows a stale one.
  const std::string name = record.key();
  const bool renamed = !original_name.empty() && name != original_name;
  // The menu records are walked after the category is stored, matching each record to a form entry
  // by its exact key.
  std::vector<std::pair<std::string, bool>> ticks = form.menus;
  ForEachRecord(MenusTablePath(folder), [&](Record& menu) {
    bool changed = !dropped.empty() && RemoveAllFromList(menu, kMenuCategoryList, dropped);
    // Menus flagged deleted keep the old category name.
    if (renamed && !menu.GetFlag(kRestaurantDeletedField)) {
      if (std::optional<int> at = FindCategoryInMenu(menu, original_name)) {
        // The entry under the old name is removed and the new name added, so a renamed category
        // stays listed.
        RemoveCategoryAt(menu, *at);
        AddCategoryToMenu(menu, name);
        changed = true;
      }
    }
    for (const auto& [menu_name, ticked] : ticks) {
      if (menu_name != menu.key()) continue;
      if (ticked) {
        // A tick counts as a change only when AddCategoryToMenu returns a value; an unticked menu
        // loses the category only if it lists it.
        changed = AddCategoryToMenu(menu, name).has_value() || changed;
      } else if (std::optional<int> at = FindCategoryInMenu(menu, name)) {
        changed = RemoveCategoryAt(menu, *at) || changed;
      }
    }
    return changed;
  });
  return std::nullopt;
}

// --- Menu items ---

MenuItemForm LoadMenuItemForm(const std::string& folder, const std::string& code,
                              const CurrencyFormat& format) {
  MenuItemForm form;
  form.name = code;
  ItemRecord item;
  if (LoadItem(folder, code, &item)) {
    form.description = item.description;
    form.value_text = FormatMoney(format, item.value);
  }
  return form;
}

std::optional<FieldError> SaveMenuItemForm(const std::string& folder,
                                           const std::string& original_code,
                                           const std::string& category, const MenuItemForm& form,
                                           const CurrencyFormat& format) {
  if (auto error = CheckName(form.name, "Please enter the item name.")) return error;
  // Menu items are sold as catalogue items, whose codes are this long at most.
  if (Utf16Length(form.name) > kMaxItemCodeLength) {
    return Error(kRestaurantNameField, "Please enter a shorter item name.");
  }
  if (form.description.empty()) return Error(kRestaurantDescriptionFormField, kDescriptionEmpty);
  // The value is parsed, then checked against the maximum, then against zero. Zero passes, which
  // the message offers for description-only items.
  std::optional<Money> value = ParseTypedMoney(format, form.value_text);
  if (!value) return Error(kMenuItemValueField, kBadCurrency);
  if (*value > kMaxItemValue) {
    char text[96];
    std::snprintf(text, sizeof text, "The item value must be no more than %lld.",
                  static_cast<long long>(kMaxItemValue));
    return Error(kMenuItemValueField, text);
  }
  if (*value < 0) return Error(kMenuItemValueField, "The item value must be positive.");
  if (NameTaken(FindItemCodeIgnoringCase(folder, form.name), original_code)) {
    return Error(kRestaurantNameField, "Item name already exists");
  }

  Record record;
  const std::string items = ItemsTablePath(folder);
  // Only a new item has its category field set; editing an item leaves that field as stored.
  if (original_code.empty()) {
    record.NewWithKey(items, form.name);
    record.SetText(kMenuItemCategoryField, category);
  } else {
    record.OpenOrNew(items, original_code);
    if (form.name != original_code) record.SetKey(form.name);
  }
  record.SetText(kItemDescriptionField, form.description);
  record.SetInt64(kItemValueField, *value);
  if (Status saved = record.Flush(); !saved.ok())
    return Error(kRestaurantNameField, SaveFailedText(saved));

  // The item exists before any category lists it.
  const std::string code = record.key();
  // A new item is added to its category's list only after the item itself has been stored. The
  // category's flush result is not checked.
  if (original_code.empty()) {
    Record owner;
    if (!category.empty() && owner.Open(CategoriesTablePath(folder), category)) {
      AddItemToCategory(owner, code);
      (void)owner.Flush();
    }
  } else if (code != original_code) {
    // A renamed code is rewritten in the item list of every category that holds the old code
    // exactly.
    ForEachRecord(CategoriesTablePath(folder), [&](Record& owner) {
      return RenameInList(owner, kCategoryItemList, original_code, code);
    });
  }
  return std::nullopt;
}

// --- Deleting ---

bool DeleteMenus(const std::string& folder, const std::vector<std::string>& names,
                 Prompter& prompter) {
  // An empty selection returns false without prompting.
  if (names.empty()) return false;
  if (!Confirm(prompter, "Delete Menu", "Are you sure you want to delete the selected menu?")) {
    return false;
  }
  return MarkDeleted(MenusTablePath(folder), names);
}

bool DeleteCategories(const std::string& folder, const std::vector<std::string>& names,
                      Prompter& prompter) {
  if (names.empty()) return false;
  const std::string text = names.size() == 1
                               ? "Are you sure you want to delete the selected category?"
                               : "Are you sure you want to delete the selected category(s)?";
  if (!Confirm(prompter, "Delete Category", text)) return false;
  return MarkDeleted(CategoriesTablePath(folder), names);
}

bool DeleteMenuItems(const std::string& folder, const std::vector<std::string>& codes,
                     Prompter& prompter) {
  if (codes.empty()) return false;
  const std::string text = codes.size() == 1
                               ? "Are you sure you want to delete the selected item?"
                               : "Are you sure you want to delete the selected item(s)?";
  if (!Confirm(prompter, "Delete Item", text)) return false;
  std::vector<std::string> removed;
  for (const std::string& code : codes) {
    // Codes whose removal fails are skipped: they are neither logged nor purged from categories.
    if (!Record::Remove(ItemsTablePath(folder), code)) continue;
    WriteLog("Item permanently removed from menu items list. Item code: " + code);
    removed.push_back(code);
  }
  // A category still listing a removed code skips it until this has run.
  ForEachRecord(CategoriesTablePath(folder), [&](Record& category) {
    bool changed = false;
    // The list is walked from the last entry down, so removing an entry does not affect the
    // numbers of the entries still to be visited below it.
    for (int n = std::max(0, category.GetInt(kCategoryItemsCountField)); n >= 1; --n) {
      const std::string entry = category.GetText(ListFieldName(kCategoryItemFormat, n));
      if (std::find(removed.begin(), removed.end(), entry) != removed.end()) {
        changed = RemoveItemAt(category, n) || changed;
      }
    }
    return changed;
  });
  // True when at least one item was removed, even if no category listed it.
  return !removed.empty();
}

// --- Assigning ---

bool AssignCategoryToMenu(const std::string& folder, const std::string& menu,
                          const std::string& category) {
  Record menu_record, category_record;
  // Both records must open before anything is written.
  if (!menu_record.Open(MenusTablePath(folder), menu) ||
      !category_record.Open(CategoriesTablePath(folder), category)) {
    return false;
  }
  // The menu side is written first; if adding or storing fails, the category is left untouched and
  // false is returned.
  if (!AddCategoryToMenu(menu_record, category) || !menu_record.Flush().ok()) return false;
  // The category side is only added when missing, and its flush result does not affect the return.
  if (!FindInList(category_record, kCategoryMenuList, menu)) {
    AddMenuToCategory(category_record, menu);
    (void)category_record.Flush();
  }
  return true;
}

bool AssignItemToCategory(const std::string& folder, const std::string& category,
                          const std::string& code) {
  Record record;
  if (!ItemExists(folder, code) || !record.Open(CategoriesTablePath(folder), category)) {
    return false;
  }
  // An item already in the category returns false without writing.
  if (FindInList(record, kCategoryItemList, code)) return false;
  AddItemToCategory(record, code);
  return record.Flush().ok();
}

std::vector<std::string> CategoriesToAssign(const std::string& folder, const std::string& menu) {
  Record record;
  if (!record.Open(MenusTablePath(folder), menu)) return {};
  std::vector<std::string> names;
  for (const CategoryInfo& category : LoadCategories(folder)) {
    // Offers categories that are neither deleted nor already in the menu.
    if (!category.deleted && !FindCategoryInMenu(record, category.name)) {
      names.push_back(category.name);
    }
  }
  return names;
}

std::vector<std::string> ItemsToAssign(const std::string& folder, const std::string& category) {
  Record record;
  if (!record.Open(CategoriesTablePath(folder), category)) return {};
  std::vector<std::string> codes;
  for (const ItemRecord& item : LoadMenuItems(folder)) {
    // Offers every non-coupon item not yet in the category's list, in the case-ignoring code order
    // of LoadMenuItems.
    if (!FindInList(record, kCategoryItemList, item.code)) codes.push_back(item.code);
  }
  return codes;
}

// --- Lists ---

std::vector<MenuTreeMenu> BuildMenuTree(const std::string& folder) {
  std::vector<CategoryInfo> categories = LoadCategories(folder);
  std::vector<MenuTreeMenu> tree;
  for (const MenuInfo& menu : LoadMenus(folder)) {
    if (menu.deleted) continue;
    MenuTreeMenu node{menu.name, menu.description, {}};
    // Categories in position order; equal positions keep their list order.
    std::vector<size_t> order(menu.categories.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Stable sort of indexes by position. Positions {2, 1, 2} give the order 1, 0, 2, so equal
    // positions keep their list order.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return menu.positions[a] < menu.positions[b]; });
    for (size_t i : order) {
      auto found = std::find_if(categories.begin(), categories.end(), [&](const CategoryInfo& c) {
        return EqualsIgnoringCase(c.name, menu.categories[i]);
      });
      // Lookup ignores case; categories that are missing or deleted are left out of the menu's
      // branch.
      if (found == categories.end() || found->deleted) continue;
      MenuTreeCategory category{
          found->name, found->description, RgbFromValue(found->color_rgb), {}};
      for (const std::string& code : found->items) {
        ItemRecord item;
        // Empty codes, codes that no longer load, and coupon items are skipped.
        if (code.empty() || !LoadItem(folder, code, &item) || item.IsCoupon()) continue;
        category.items.push_back({item.code, item.description, item.value});
      }
      node.categories.push_back(std::move(category));
    }
    tree.push_back(std::move(node));
  }
  return tree;
}

std::vector<RestaurantListRow> CategoryListRows(const std::string& folder) {
  std::vector<RestaurantListRow> rows;
  for (const CategoryInfo& category : LoadCategories(folder)) {
    if (category.deleted) continue;
    std::string menus;
    // Menu names are joined with ", ", skipping empty entries.
    for (const std::string& menu : category.menus) {
      if (menu.empty()) continue;
      if (!menus.empty()) menus += ", ";
      menus += menu;
    }
    // Each row is keyed by the category name, with columns for name, description, the number of
    // item entries and the joined menus.
    rows.push_back(
        {category.name,
         {category.name, category.description, std::to_string(category.items.size()), menus}});
  }
  return rows;
}

std::vector<RestaurantListRow> MenuItemListRows(const std::string& folder,
                                                const CurrencyFormat& format) {
  std::vector<RestaurantListRow> rows;
  Record record;
  for (const ItemRecord& item : LoadMenuItems(folder)) {
    std::string category;
    // One record object is reopened for each item; the category column stays empty when the item
    // does not open.
    if (record.Open(ItemsTablePath(folder), item.code)) {
      category = record.GetText(kMenuItemCategoryField);
    }
    rows.push_back(
        {item.code, {item.code, item.description, FormatMoney(format, item.value), category}});
  }
  return rows;
}

}  // namespace zentil
