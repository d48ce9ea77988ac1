// The restaurant windows driven through their widgets: a table's order taken
// at the terminal and paid in the payment dialog, the category dialog's
// refusal and check list, and the Menus window's indented rows and commands.
#include "ui/restaurant/restaurant_windows.h"

#include <QInputDialog>
#include <QLineEdit>

#include "people/privileges.h"
#include "people/staff.h"
#include "restaurant/menu_forms.h"
#include "restaurant/tables.h"
#include "sales/transaction_record.h"
#include "shell/shell_commands.h"
#include "store/record.h"
#include "store/table.h"
#include "ui/common/balloon.h"
#include "ui/restaurant/restaurant_commands.h"
#include "ui/restaurant/restaurant_dialogs.h"
#include "ui/restaurant/terminal_window.h"
#include "ui/sales/payment_dialog.h"
#include "ui_test_support.h"

namespace zentil::testing {
namespace {

// Each test starts with one salesperson-level staff member whose key logs on to the terminal and
// acts for the commands.
class RestaurantUiTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    Record staff;
    staff.New(TablePath(data_folder(), kStaffTable));
    staff.SetText(kStaffFirstNameField, "Sam");
    staff.SetText(kStaffLastNameField, "Waiter");
    staff.SetInt(kStaffPrivilegesField, kSalespersonLevel);
    ASSERT_TRUE(staff.Flush().ok());
    // The key is read after Flush, once the new record is stored.
    staff_ = staff.key();
  }
  // Adds a Breakfast menu with an Eggs category on it and two items, Benedict at 12.50 and Coffee
  // at 3.00.
  void AddBreakfast() {
    // std::nullopt from the Save functions means nothing was refused.
    ASSERT_EQ(SaveMenuForm(data_folder(), "", {"Breakfast", "Mornings"}), std::nullopt);
    CategoryForm eggs = NewCategoryForm(data_folder(), Rgb{97, 181, 153});
    eggs.name = "Eggs";
    eggs.description = "Egg dishes";
    // menus[0] is the only menu so far, Breakfast; ticking it puts Eggs on that menu.
    eggs.menus[0].second = true;
    ASSERT_EQ(SaveCategoryForm(data_folder(), "", eggs), std::nullopt);
    for (auto [name, value] : {std::pair{"Benedict", "12.50"}, std::pair{"Coffee", "3.00"}}) {
      ASSERT_EQ(
          SaveMenuItemForm(data_folder(), "", "Eggs", {name, name, value}, folder().currency()),
          std::nullopt);
    }
  }
  // The table's open order key, empty when the table has none.
  std::string CurrentOrder(const std::string& table) {
    Record record;
    EXPECT_TRUE(record.Open(TablesTablePath(data_folder()), table));
    return record.GetText(kTableCurrentOrderField);
  }

  std::string staff_;
};

TEST_F(RestaurantUiTest, TerminalTakesATableOrderToPayment) {
  {
    // Its own scope, so this window is destroyed before the tables it must not see are created.
    TerminalWindow empty(folder(), prompter_, nullptr);
    empty.show();
    EXPECT_EQ(empty.title_label()->text(), "Select Table");
    EXPECT_TRUE(empty.findChild<QLabel*>("NoTables")->isVisible());
  }
  AddBreakfast();
  std::string table3;
  ASSERT_EQ(SaveTableForm(data_folder(), "", {3, 4, "", ""}, &table3), std::nullopt);
  ASSERT_EQ(SaveTableForm(data_folder(), "", {1, 2, "", ""}), std::nullopt);

  TerminalWindow window(folder(), prompter_, nullptr);
  window.SetLoggedOn(staff_);
  window.ShowTables();
  window.show();
  EXPECT_FALSE(window.findChild<QLabel*>("NoTables")->isVisible());
  ASSERT_NE(window.FindButton("Table 1"), nullptr);
  QPushButton* table = window.FindButton("Table 3");
  ASSERT_NE(table, nullptr);
  table->click();
  EXPECT_EQ(window.title_label()->text(), "Table 3");
  // Cash stays disabled while the table has no order.
  EXPECT_FALSE(window.FindButton("Cash")->isEnabled());

  ASSERT_NE(window.FindButton("Breakfast"), nullptr);
  ASSERT_NE(window.FindButton("Eggs"), nullptr);
  window.FindButton("Benedict")->click();
  window.FindButton("Coffee")->click();
  ASSERT_EQ(window.order_list()->topLevelItemCount(), 2);
  EXPECT_EQ(window.order_list()->topLevelItem(0)->text(1), "Benedict");
  // 12.50 + 3.00 = 15.50.
  EXPECT_EQ(window.total_label()->text(), "Total: $15.50");
  // The order key exists once the first item is added, and the title names it.
  const std::string order = CurrentOrder(table3);
  EXPECT_EQ(window.title_label()->text(), QString::fromStdString("Table 3 - Order " + order));
  MaybeScreenshot(&window, "restaurant_terminal_order");

  AnswerNextModal([](QWidget* modal) {
    auto* dialog = qobject_cast<PaymentDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->session().selected_method(), "Cash");
    // Paying 20.00 against 15.50 leaves 4.50 in change, checked in the status line below.
    dialog->amount_edit()->setText("20.00");
    dialog->record_button()->click();
  });
  window.FindButton("Cash")->click();

  EXPECT_EQ(window.title_label()->text(), "Select Table");
  EXPECT_TRUE(window.status_label()->text().startsWith("Table 3 paid ("));
  EXPECT_TRUE(window.status_label()->text().endsWith("Change: $4.50"));
  EXPECT_EQ(CurrentOrder(table3), "");
  // Paying closes the order: the table's order field is cleared and the order's draft removed.
  EXPECT_FALSE(Record::Exists(folder().drafts_path(), order));
}

TEST_F(RestaurantUiTest, CategoryDialogRefusesThenSavesWithItsMenus) {
  ASSERT_EQ(SaveMenuForm(data_folder(), "", {"Breakfast", "Mornings"}), std::nullopt);
  ASSERT_EQ(SaveMenuForm(data_folder(), "", {"Lunch", "Noon"}), std::nullopt);
  // Opened with "Lunch", which is therefore ticked in the menu list, as the second entry.
  CategoryDialog dialog(folder(), "", "Lunch");
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "Add Category");
  EXPECT_EQ(dialog.name_edit()->placeholderText(), "eg. Meat dishes");
  EXPECT_EQ(dialog.description_edit()->placeholderText(), "eg. Meat dishes for mains");
  // The first new category of the session is offered the first custom colour.
  EXPECT_EQ(dialog.color(), (Rgb{97, 181, 153}));
  ASSERT_EQ(dialog.menu_list()->count(), 2);
  EXPECT_EQ(dialog.menu_list()->item(1)->checkState(), Qt::Checked);

  dialog.name_edit()->setText("Meat");
  dialog.ok_button()->click();
  // A missing description is refused with a balloon and the dialog stays open.
  EXPECT_EQ(LastBalloonText(), "Please enter a description.");
  EXPECT_TRUE(dialog.isVisible());

  dialog.description_edit()->setText("Meat dishes");
  dialog.menu_list()->item(0)->setCheckState(Qt::Checked);
  dialog.ok_button()->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  Record breakfast;
  ASSERT_TRUE(breakfast.Open(MenusTablePath(data_folder()), "Lunch"));
  EXPECT_EQ(FindCategoryInMenu(breakfast, "Meat"), 1);
  // The session counter has counted the one category this dialog created.
  EXPECT_EQ(SessionCategoryCounter().count(), 1);
}

// Rows are indented six spaces per level: menu, category, item. Toast is on no menu, so it is not
// listed until it is assigned.
TEST_F(RestaurantUiTest, MenusWindowIndentsAndAssigns) {
  AddBreakfast();
  CategoryForm toast = NewCategoryForm(data_folder(), Rgb{});
  toast.name = "Toast";
  toast.description = "Toast";
  ASSERT_EQ(SaveCategoryForm(data_folder(), "", toast), std::nullopt);

  MenusWindow window(folder(), prompter_);
  window.show();
  EXPECT_EQ(ColumnTexts(window),
            (std::vector<std::string>{"Breakfast", "      Eggs", "            Benedict",
                                      "            Coffee"}));
  // With the menu row selected, a category can be assigned but an item cannot.
  window.SelectRows({0});
  EXPECT_TRUE(window.Button("Assign Category")->isEnabled());
  EXPECT_FALSE(window.Button("Assign Item")->isEnabled());
  AnswerNextModal([](QWidget* modal) {
    auto* box = qobject_cast<QInputDialog*>(modal);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "Assign Category to this Menu");
    box->setTextValue("Toast");
    box->accept();
  });
  window.Button("Assign Category")->click();
  // Toast now shows as a category row under Breakfast.
  EXPECT_EQ(ColumnTexts(window).back(), "      Toast");

  // Row 2 is Benedict; the Delete question is answered before the click.
  window.SelectRows({2});
  EXPECT_EQ(window.Selected().item, "Benedict");
  prompter_.Answer("Delete");
  window.Button("Delete")->click();
  EXPECT_EQ(ColumnTexts(window), (std::vector<std::string>{"Breakfast", "      Eggs",
                                                           "            Coffee", "      Toast"}));
}

TEST_F(RestaurantUiTest, RestaurantCommandsOpenTheirWindows) {
  QWidget owner;
  RestaurantCommands commands(folder(), prompter_, &owner);
  const StaffActor waiter{staff_, kSalespersonLevel, false};
  // Run returns false for kCmdViewItems with this actor.
  EXPECT_FALSE(commands.Run(kCmdViewItems, waiter));

  ASSERT_TRUE(commands.Run(kCmdRestaurantTerminal, waiter));
  ASSERT_NE(commands.terminal(), nullptr);
  EXPECT_TRUE(commands.terminal()->isFullScreen());
  // No tables are set up yet, so the terminal shows its setup text and buttons.
  EXPECT_TRUE(commands.terminal()->terminal().Tables().empty());
  // An empty terminal says what to set up and leads there.
  EXPECT_TRUE(commands.terminal()->findChild<QLabel*>("SetupText")->isVisible());
  auto* set_up_menus = commands.terminal()->findChild<QPushButton*>("SetUpMenus");
  ASSERT_NE(set_up_menus, nullptr);
  EXPECT_TRUE(commands.terminal()->findChild<QPushButton*>("SetUpTables")->isVisible());
  set_up_menus->click();
  ASSERT_NE(commands.menus_window(), nullptr);
  EXPECT_TRUE(commands.menus_window()->isVisible());
  // The terminal closes after the menus window opens, not at once, so the pointer is polled for up
  // to 2000 ms.
  EXPECT_TRUE(QTest::qWaitFor([&] { return commands.terminal() == nullptr; }, 2000))
      << "the terminal steps aside";

  ASSERT_TRUE(commands.Run(kCmdRestaurantMenus, waiter));
  ASSERT_NE(commands.menus_window(), nullptr);
  commands.menus_window()->Button("Categories...")->click();
  commands.menus_window()->Button("Items...")->click();
  EXPECT_TRUE(commands.categories_window() != nullptr && commands.categories_window()->isVisible());
  EXPECT_TRUE(commands.items_window() != nullptr && commands.items_window()->isVisible());
  ASSERT_TRUE(commands.Run(kCmdRestaurantTables, waiter));
  EXPECT_EQ(commands.tables_window()->windowTitle(), "Tables");

  ASSERT_TRUE(commands.Run(kCmdRestaurantHelp, waiter));
  ASSERT_EQ(prompter_.log().size(), 1u);
  // rfind with position 0 is a starts-with test on the logged message.
  EXPECT_EQ(prompter_.log()[0].rfind("! Restaurant Help | Setting up the restaurant:", 0), 0u);
}

}  // namespace
}  // namespace zentil::testing
