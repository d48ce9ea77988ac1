// Menus, categories, menu items and tables against a real data folder: the
// numbered lists, colours, the dialogs' checks and saves, renames and deletes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "catalogue/item_record.h"
#include "log/activity_log.h"
#include "money/business.h"
#include "restaurant/menu_forms.h"
#include "restaurant/restaurant_records.h"
#include "restaurant/tables.h"
#include "store/record.h"
#include "store/settings_store.h"
#include "support/test_env.h"

namespace zentil {
namespace {

using testing::ScriptedPrompter;

// Fixture giving each test a Business over the harness's data folder. Every live activity-log
// message text is collected in log_ so tests can look for what was logged.
class MenusTest : public testing::ZentilTest {
 protected:
  void SetUp() override {
    ZentilTest::SetUp();
    folder_ = std::make_unique<Business>(data_folder());
    // The listener keeps only the message text; the first argument and the byte flag are ignored.
    SetLiveLogListener(
        [this](const std::string&, const std::string& text, uint8_t) { log_.push_back(text); });
  }
  void TearDown() override {
    // The listener is cleared before the base teardown so the lambda capturing this is not called
    // once the fixture is gone.
    SetLiveLogListener(nullptr);
    ZentilTest::TearDown();
  }
  const std::string& path() const { return folder_->path(); }

  // Creates the menu with an empty key, so it is a new record, and gives it the description name +
  // " menu". When deleted is set, it then deletes the menu by answering the prompt with "Delete".
  // A failing ASSERT here only returns from this helper.
  void AddMenu(const std::string& name, bool deleted = false) {
    ASSERT_EQ(SaveMenuForm(path(), "", {name, name + " menu"}), std::nullopt);
    if (deleted) {
      ScriptedPrompter yes;
      yes.Answer("Delete");
      ASSERT_TRUE(DeleteMenus(path(), {name}, yes));
    }
  }
  // Starts from NewCategoryForm, ticks each offered menu whose name is in ticked_menus and unticks
  // the rest. Names not offered are simply ignored. The colour is always 1,2,3, which the rename
  // test reads back.
  void AddCategory(const std::string& name, std::vector<std::string> ticked_menus = {}) {
    CategoryForm form = NewCategoryForm(path(), Rgb{1, 2, 3});
    form.name = name;
    form.description = name + " dishes";
    for (auto& [menu, ticked] : form.menus) {
      ticked = std::find(ticked_menus.begin(), ticked_menus.end(), menu) != ticked_menus.end();
    }
    ASSERT_EQ(SaveCategoryForm(path(), "", form), std::nullopt);
  }
  // The value text is parsed with the folder's currency format, so the default "5" is stored as
  // 500.
  void AddMenuItem(const std::string& name, const std::string& category, const char* value = "5") {
    ASSERT_EQ(
        SaveMenuItemForm(path(), "", category, {name, name + " plate", value}, folder_->currency()),
        std::nullopt);
  }
  // Opens the record under key in table and returns the entries of the given numbered list. If the
  // open fails, the key is reported but the list is still read.
  std::vector<std::string> Entries(const std::string& table, const std::string& key,
                                   const NumberedList& list) {
    Record record;
    EXPECT_TRUE(record.Open(table, key)) << key;
    return ListEntries(record, list);
  }
  std::vector<std::string> MenuCategories(const std::string& menu) {
    return Entries(MenusTablePath(path()), menu, kMenuCategoryList);
  }
  std::vector<std::string> CategoryItems(const std::string& category) {
    return Entries(CategoriesTablePath(path()), category, kCategoryItemList);
  }

  // Created in SetUp before any helper runs, since path() and the currency both come through it.
  std::unique_ptr<Business> folder_;
  std::vector<std::string> log_;
};

using Names = std::vector<std::string>;

// Works on an in-memory Record with no folder. AddCategoryToMenu returns the new 1-based slot.
// Removing slot 1 of 3 moves each later name and its Pos down one slot and drops CategoriesCount
// to 2. The old last slot's text reads empty and its Pos reads 0 even though the default asked for
// is -1. With two left, slot 3 lies beyond the count and slot 0 lies below 1, so both removals
// fail.
TEST(NumberedListTest, RemovingTheFirstOfThreeCategoriesMovesTheRestDown) {
  Record menu;
  ASSERT_EQ(AddCategoryToMenu(menu, "Starters"), 1);
  ASSERT_EQ(AddCategoryToMenu(menu, "Mains"), 2);
  ASSERT_EQ(AddCategoryToMenu(menu, "Desserts"), 3);
  // Positions are set by hand so the test can see them travel with their names when the list
  // shifts.
  menu.SetInt("Category2Pos", 20);
  menu.SetInt("Category3Pos", 30);

  ASSERT_TRUE(RemoveCategoryAt(menu, 1));
  EXPECT_EQ(menu.GetInt("CategoriesCount"), 2);
  EXPECT_EQ(menu.GetText("Category1"), "Mains");
  EXPECT_EQ(menu.GetInt("Category1Pos"), 20);
  EXPECT_EQ(menu.GetText("Category2"), "Desserts");
  EXPECT_EQ(menu.GetInt("Category2Pos"), 30);
  EXPECT_EQ(menu.GetText("Category3"), "");
  EXPECT_EQ(menu.GetInt("Category3Pos", -1), 0);
  EXPECT_FALSE(RemoveCategoryAt(menu, 3));
  EXPECT_FALSE(RemoveCategoryAt(menu, 0));
}

// A name that differs only in letter case counts as already listed: the second add returns nullopt
// and keeps the count and the first spelling. Lookup matches whole names in any case, so a prefix
// such as "Meat" or the empty string finds nothing.
TEST(NumberedListTest, CategoryLookupIgnoresLetterCase) {
  Record menu;
  ASSERT_EQ(AddCategoryToMenu(menu, "Meat Dishes"), 1);
  EXPECT_EQ(AddCategoryToMenu(menu, "MEAT dishes"), std::nullopt);
  EXPECT_EQ(menu.GetInt("CategoriesCount"), 1);
  EXPECT_EQ(menu.GetText("Category1"), "Meat Dishes");

  struct Case {
    const char* name;
    std::optional<int> found;
  } cases[] = {{"meat dishes", 1}, {"Meat Dishes", 1}, {"Meat", std::nullopt}, {"", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(FindCategoryInMenu(menu, c.name), c.found) << c.name;
}

// ColorRgbValue packs red into the highest byte (red*65536 + green*256 + blue), while
// WindowsColorValue puts red in the lowest byte, so 0x11,0x22,0x33 becomes 0x00332211; each has an
// inverse. HighlightShade multiplies each channel by 1.25, cuts the fraction and caps at 255: 97
// gives 121.25, so 121; 3 gives 3.75, so 3; 220 gives 275, so 255.
TEST(ColorTest, StorageShadeAndWindowsForm) {
  EXPECT_EQ(ColorRgbValue({97, 181, 153}), 97 * 65536 + 181 * 256 + 153);
  EXPECT_EQ(RgbFromValue(ColorRgbValue({97, 181, 153})), (Rgb{97, 181, 153}));
  EXPECT_EQ(WindowsColorValue({0x11, 0x22, 0x33}), 0x00332211u);
  EXPECT_EQ(RgbFromWindowsColor(0x00332211u), (Rgb{0x11, 0x22, 0x33}));

  struct Case {
    const char* what;
    Rgb color, shade;
  } cases[] = {
      {"times 1.25", {100, 40, 8}, {125, 50, 10}},
      {"fractions are cut", {3, 97, 1}, {3, 121, 1}},
      {"capped at 255", {220, 255, 204}, {255, 255, 255}},
      {"black stays black", {0, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(HighlightShade(c.color), c.shade) << c.what;
}

// A fresh settings store yields default colours in slots 0 and 14. Saving writes slot n under
// CustomColor<n> in the red-lowest form, so 1,2,3 is stored as 0x030201 and loads back unchanged.
// The counter offers slot 0 at first and slot 14 after fourteen creations. After sixteen
// creations, count() reports 15 and the offer is back at slot 0.
TEST_F(MenusTest, CustomColorsDefaultPersistAndFollowTheCounter) {
  SettingsStore user = UserSettings();
  CustomColors colors = LoadCustomColors(user);
  EXPECT_EQ(colors[0], (Rgb{97, 181, 153}));
  EXPECT_EQ(colors[14], (Rgb{190, 190, 190}));

  colors[3] = Rgb{1, 2, 3};
  ASSERT_TRUE(SaveCustomColors(user, colors));
  EXPECT_EQ(user.GetInt(kCustomColorKey, "CustomColor3"), 0x030201);
  EXPECT_EQ(LoadCustomColors(user)[3], (Rgb{1, 2, 3}));

  CategoryColorCounter counter;
  EXPECT_EQ(counter.OfferedColor(colors), colors[0]);
  for (int i = 0; i < 14; ++i) counter.CategoryCreated();
  EXPECT_EQ(counter.OfferedColor(colors), colors[14]);
  counter.CategoryCreated();
  counter.CategoryCreated();
  EXPECT_EQ(counter.count(), 15);
  EXPECT_EQ(counter.OfferedColor(colors), colors[0]);
}

// Each case gets its own temporary folder, so tables from one case never reach the next. In every
// case here, the offered number is the lowest positive number that no active table uses. A gap is
// filled first (1,3 gives 2), as is a missing 1 (2,3 gives 1), and a deleted table's number counts
// as free. NewTableForm pre-fills that same number.
TEST_F(MenusTest, TableNumbersOfferedAndChecked) {
  struct Case {
    const char* what;
    std::vector<int> numbers;
    int deleted;  // number of a deleted table, 0 for none
    int next;
  } cases[] = {
      {"no tables", {}, 0, 1},
      {"1, 2, 3 in use", {1, 2, 3}, 0, 4},
      {"a gap", {1, 3}, 0, 2},
      {"2 and 3 only", {2, 3}, 0, 1},
      {"a deleted table's number is free", {2}, 1, 1},
  };
  for (const Case& c : cases) {
    testing::TempDir dir;
    Business business(dir.path());
    for (int number : c.numbers) {
      ASSERT_EQ(SaveTableForm(business.path(), "", {number, 4, "", ""}), std::nullopt);
    }
    if (c.deleted != 0) {
      std::string key;
      // The key comes back through the out-parameter because DeleteTables takes record keys, not
      // table numbers.
      ASSERT_EQ(SaveTableForm(business.path(), "", {c.deleted, 2, "", ""}, &key), std::nullopt);
      ScriptedPrompter yes;
      yes.Answer("Delete");
      ASSERT_TRUE(DeleteTables(business.path(), {key}, yes));
    }
    EXPECT_EQ(NextTableNumber(business.path()), c.next) << c.what;
    EXPECT_EQ(NewTableForm(business.path()).number, c.next) << c.what;
  }
}

// A saved table keeps its number, seats, location and notes, plus a Deleted field of "0". A new
// table may not reuse an active number or use 0. An edit may keep its own number but may not take
// another table's number. Once table 1 is deleted, its number saves again, leaving two active
// tables.
TEST_F(MenusTest, TableSaveRules) {
  std::string first, second;
  ASSERT_EQ(SaveTableForm(path(), "", {1, 4, "Beer garden", "By the fence"}, &first), std::nullopt);
  ASSERT_EQ(SaveTableForm(path(), "", {2, 2, "", ""}, &second), std::nullopt);
  Record stored;
  ASSERT_TRUE(stored.Open(TablesTablePath(path()), first));
  EXPECT_EQ(stored.GetInt(kTableNumberField), 1);
  EXPECT_EQ(stored.GetInt(kTableSeatsField), 4);
  EXPECT_EQ(stored.GetText(kTableLocationField), "Beer garden");
  EXPECT_EQ(stored.GetText(kTableNotesField), "By the fence");
  EXPECT_EQ(stored.GetText(kRestaurantDeletedField), "0");

  // Turns a save result into its message, or "saved" on success, so each rule is checked with one
  // comparison.
  auto message = [](const std::optional<FieldError>& error) {
    return error ? error->message : std::string("saved");
  };
  EXPECT_EQ(message(SaveTableForm(path(), "", {2, 0, "", ""})), "Table number already exists");
  EXPECT_EQ(message(SaveTableForm(path(), "", {0, 0, "", ""})), "Table number can't be 0");
  EXPECT_EQ(message(SaveTableForm(path(), second, {1, 6, "", ""})), "Table number already exists");
  EXPECT_EQ(message(SaveTableForm(path(), second, {2, 6, "Window", ""})), "saved");
  EXPECT_EQ(LoadTableForm(path(), second).location, "Window");

  ScriptedPrompter yes;
  yes.Answer("Delete");
  ASSERT_TRUE(DeleteTables(path(), {first}, yes));
  // The prompter log records each question as "? title | text | buttons", with the buttons also
  // separated by " | ".
  EXPECT_EQ(yes.log().front(),
            "? Delete Table | Are you sure you want to delete the selected table? | Delete | "
            "Cancel");
  EXPECT_EQ(message(SaveTableForm(path(), "", {1, 8, "", ""})), "saved");
  EXPECT_EQ(ActiveTables(path()).size(), 2u);
}

// Breakfast, Eggs and Benedict exist first so that the duplicate cases have something to collide
// with. Each Case is saved while the array is built, before any check runs. Duplicate checks
// ignore case: BREAKFAST, eggs and benedict all fail. "100000000000.01" is 10000000000001 in
// hundredths, one over the stated limit. Items store values in hundredths, as "12.50" becoming
// "1250" shows below.
TEST_F(MenusTest, DialogChecksInOrder) {
  AddMenu("Breakfast");
  AddCategory("Eggs");
  AddMenuItem("Benedict", "Eggs");
  const CurrencyFormat& money = folder_->currency();
  auto menu = [&](MenuForm form) { return SaveMenuForm(path(), "", form); };
  auto category = [&](std::string name, std::string description) {
    CategoryForm form = NewCategoryForm(path(), Rgb{});
    form.name = std::move(name);
    form.description = std::move(description);
    return SaveCategoryForm(path(), "", form);
  };
  // Every item case is saved under the Eggs category and parsed with the folder's currency format.
  auto item = [&](MenuItemForm form) { return SaveMenuItemForm(path(), "", "Eggs", form, money); };

  struct Case {
    const char* what;
    std::optional<FieldError> error;
    const char* field;
    const char* message;
  } cases[] = {
      {"menu name", menu({"", "x"}), "Name", "Please enter the menu name."},
      {"menu description", menu({"Lunch", ""}), "Description", "Please enter a description."},
      {"menu taken", menu({"BREAKFAST", "x"}), "Name", "Menu name already exists"},
      {"category name", category("", "x"), "Name", "Please enter the category name."},
      {"category description", category("Meat", ""), "Description", "Please enter a description."},
      {"category taken", category("eggs", "x"), "Name", "Category name already exists"},
      {"item name", item({"", "x", "1"}), "Name", "Please enter the item name."},
      {"item description", item({"Toast", "", "1"}), "Description", "Please enter a description."},
      {"item value not money", item({"Toast", "x", "abc"}), "Value",
       "Enter a proper currency value. For description only (non charge items) enter 0."},
      {"item value too large", item({"Toast", "x", "100000000000.01"}), "Value",
       "The item value must be no more than 10000000000000."},
      {"item value negative", item({"Toast", "x", "-1"}), "Value",
       "The item value must be positive."},
      {"item taken", item({"benedict", "x", "1"}), "Name", "Item name already exists"},
      {"name that cannot be a file", menu({"a/b", "x"}), "Name",
       "A name cannot hold a slash, a backslash or a control character."},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(c.error.has_value()) << c.what;
    EXPECT_EQ(c.error->field, c.field) << c.what;
    EXPECT_EQ(c.error->message, c.message) << c.what;
  }
  // Editing under the same name is no duplicate.
  EXPECT_EQ(SaveMenuForm(path(), "Breakfast", {"Breakfast", "Early"}), std::nullopt);
  // Reading the form back confirms the edit was stored under the same key.
  EXPECT_EQ(LoadMenuForm(path(), "Breakfast").description, "Early");
}

// Sets up two live menus and one deleted menu. Toast starts on no menu, and Eggs is ticked on both
// live menus.
TEST_F(MenusTest, CategoryCheckListAndRenameFollowIntoMenus) {
  AddMenu("Breakfast");
  AddMenu("Lunch");
  AddMenu("Old", /*deleted=*/true);
  AddCategory("Toast");
  AddCategory("Eggs", {"Breakfast", "Lunch"});
  EXPECT_EQ(MenuCategories("Breakfast"), Names{"Eggs"});
  // A deleted menu still listing the old name is left alone.
  {
    // Eggs is written straight into the deleted menu's list so the rename below can be checked
    // against it. Flush must succeed for the later check on "Old" to mean anything.
    Record old;
    ASSERT_TRUE(old.Open(MenusTablePath(path()), "Old"));
    AddCategoryToMenu(old, "Eggs");
    ASSERT_TRUE(old.Flush().ok());
  }
  // The assigned category goes to the end of the menu's list.
  AssignCategoryToMenu(path(), "Breakfast", "Toast");
  EXPECT_EQ(MenuCategories("Breakfast"), (Names{"Eggs", "Toast"}));

  // The loaded form pairs each offered menu with whether that menu lists this category, in menu
  // order.
  CategoryForm form = LoadCategoryForm(path(), "Eggs");
  ASSERT_EQ(form.menus.size(), 2u);  // deleted menus are not offered
  EXPECT_EQ(form.menus[0], std::make_pair(std::string("Breakfast"), true));
  EXPECT_EQ(form.menus[1], std::make_pair(std::string("Lunch"), true));
  form.name = "Egg Dishes";
  form.menus[1].second = false;
  // Saving under the old key "Eggs" with a new name renames the record. On Breakfast, the new name
  // ends up after Toast. Lunch, now unticked, drops the category entirely. The deleted menu keeps
  // the old name. The renamed record keeps colour 1,2,3 and lists only Breakfast.
  ASSERT_EQ(SaveCategoryForm(path(), "Eggs", form), std::nullopt);

  EXPECT_EQ(MenuCategories("Breakfast"), (Names{"Toast", "Egg Dishes"}));
  EXPECT_EQ(MenuCategories("Lunch"), Names{});
  EXPECT_EQ(MenuCategories("Old"), (Names{"Eggs"}));
  EXPECT_FALSE(Record::Exists(CategoriesTablePath(path()), "Eggs"));
  Record renamed;
  ASSERT_TRUE(renamed.Open(CategoriesTablePath(path()), "Egg Dishes"));
  EXPECT_EQ(ListEntries(renamed, kCategoryMenuList), (Names{"Breakfast"}));
  EXPECT_EQ(renamed.GetInt(kCategoryColorField), ColorRgbValue({1, 2, 3}));
}

// Saving an item under Eggs stores its description, its value in hundredths, its category, and
// appends it to the Eggs item list. Assigning Benedict to a second category works once; a repeat
// returns false.
TEST_F(MenusTest, MenuItemJoinsItsCategoryAndIsRemovedFromEvery) {
  AddMenu("Breakfast");
  AddCategory("Eggs", {"Breakfast"});
  AddCategory("Specials", {"Breakfast"});
  AddMenuItem("Benedict", "Eggs", "12.50");
  AddMenuItem("Omelette", "Eggs");
  ASSERT_TRUE(AssignItemToCategory(path(), "Specials", "Benedict"));
  EXPECT_FALSE(AssignItemToCategory(path(), "Specials", "Benedict"));

  Record item;
  ASSERT_TRUE(item.Open(ItemsTablePath(path()), "Benedict"));
  EXPECT_EQ(item.GetText(kItemDescriptionField), "Benedict plate");
  EXPECT_EQ(item.GetText(kItemValueField), "1250");
  EXPECT_EQ(item.GetText(kMenuItemCategoryField), "Eggs");
  EXPECT_EQ(CategoryItems("Eggs"), (Names{"Benedict", "Omelette"}));

  // Answering Cancel leaves the item alone. Answering Delete removes the record, strips it from
  // every category that lists it (here Eggs and Specials), and logs the removal with the item
  // code.
  ScriptedPrompter prompter;
  prompter.Answer("Cancel");
  EXPECT_FALSE(DeleteMenuItems(path(), {"Benedict"}, prompter));
  EXPECT_TRUE(ItemExists(path(), "Benedict"));
  prompter.Answer("Delete");
  ASSERT_TRUE(DeleteMenuItems(path(), {"Benedict"}, prompter));
  EXPECT_EQ(prompter.log().back(),
            "? Delete Item | Are you sure you want to delete the selected item? | Delete | Cancel");
  EXPECT_FALSE(ItemExists(path(), "Benedict"));
  EXPECT_EQ(CategoryItems("Eggs"), (Names{"Omelette"}));
  EXPECT_EQ(CategoryItems("Specials"), Names{});
  EXPECT_NE(std::find(log_.begin(), log_.end(),
                      "Item permanently removed from menu items list. Item code: Benedict"),
            log_.end());
}

// The tree leaves out the deleted menu Gone, so only Breakfast appears. It orders categories by
// position and leaves out the deleted Drinks.
TEST_F(MenusTest, TreeShowsWhatIsNotDeletedInPositionOrder) {
  AddMenu("Breakfast");
  AddMenu("Gone", /*deleted=*/true);
  AddCategory("Eggs", {"Breakfast"});
  AddCategory("Toast", {"Breakfast"});
  AddCategory("Drinks", {"Breakfast"});
  AddMenuItem("Benedict", "Eggs");
  {
    // Arranged: Toast first.
    Record menu;
    ASSERT_TRUE(menu.Open(MenusTablePath(path()), "Breakfast"));
    // Toast is the second category added; a position of 0 puts it ahead of Eggs in the tree.
    menu.SetInt("Category2Pos", 0);
    ASSERT_TRUE(menu.Flush().ok());
  }
  ScriptedPrompter yes;
  yes.Answer("Delete");
  ASSERT_TRUE(DeleteCategories(path(), {"Drinks"}, yes));
  EXPECT_EQ(yes.log().front(),
            "? Delete Category | Are you sure you want to delete the selected category? | Delete "
            "| Cancel");

  std::vector<MenuTreeMenu> tree = BuildMenuTree(path());
  ASSERT_EQ(tree.size(), 1u);
  ASSERT_EQ(tree[0].categories.size(), 2u);
  EXPECT_EQ(tree[0].categories[0].name, "Toast");
  EXPECT_EQ(tree[0].categories[1].name, "Eggs");
  ASSERT_EQ(tree[0].categories[1].items.size(), 1u);
  // The item was saved with the default text "5", which is stored as 500 hundredths.
  EXPECT_EQ(tree[0].categories[1].items[0].value, 500);
  // With Drinks deleted, every live category is already on Breakfast, so nothing is offered for
  // assignment.
  EXPECT_EQ(CategoriesToAssign(path(), "Breakfast"), Names{});

  // The deleted category's name can be used again, and starts afresh.
  AddCategory("Drinks");
  EXPECT_EQ(CategoryItems("Drinks"), Names{});
  // The new Drinks is ticked on no menu, so it is the one category offered for Breakfast.
  EXPECT_EQ(CategoriesToAssign(path(), "Breakfast"), (Names{"Drinks"}));
}

}  // namespace
}  // namespace zentil
