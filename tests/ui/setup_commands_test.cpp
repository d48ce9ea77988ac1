// The main window's set-up commands: menu entries and explorer tasks open the
// items, salespeople and customers windows and the options dialog, and the
// main window follows what they change.
#include "ui/options/setup_commands.h"

#include <QLineEdit>
#include <QPushButton>

#include "catalogue/item_record.h"
#include "people/administrator_account.h"
#include "people/salesperson_form.h"
#include "people/staff.h"
#include "shell/shell_commands.h"
#include "shell/startup.h"
#include "store/table.h"
#include "ui/catalogue/item_dialog.h"
#include "ui/common/balloon.h"
#include "ui/options/options_dialog.h"
#include "ui/people/salespeople_window.h"
#include "ui/people/salesperson_dialog.h"
#include "ui/sales/sales_screen_host.h"
#include "ui/sales/transaction_window.h"
#include "ui/shell/main_window.h"
#include "ui_test_support.h"

namespace zentil::testing {
namespace {

// Fixture for the set-up window tests: each test starts from a business that already has its
// details saved and a Root administrator whose key is kept in admin_, and it finds the windows it
// opens among the main window's children.
class SetupCommandsTest : public ZentilTest {
 protected:
  // The business details and the Root account are both written before any MainWindow exists, so
  // Initialize should find a complete business and open neither start-up wizard.
  void SetUp() override {
    ZentilTest::SetUp();
    EnsureApplication();
    const std::string folder = PrimaryDataFolder();
    SaveBusinessDetails(folder, {"Corner Shop", "", "", "", ""});
    admin_ = CreateRootAccount(folder, {"Ada", "Owner", "", "", ""});
  }
  // Returns the first visible child of type T, or nullptr; a hidden or closed window of that type
  // does not count, which is how the log-off check at the end of the first test sees the list as
  // gone.
  template <typename T>
  T* OpenWindow(const MainWindow& window) {
    for (T* found : window.findChildren<T*>()) {
      if (found->isVisible()) return found;
    }
    return nullptr;
  }

  // Handed to every MainWindow a test builds, so the window's prompts go through it.
  ScriptedPrompter prompter_;
  // Key of the Root account; logging on with it gives the administrator level.
  std::string admin_;
};

TEST_F(SetupCommandsTest, MenuEntriesAndTasksOpenTheSetUpWindows) {
  MainWindow window(prompter_);
  ASSERT_TRUE(window.Initialize());
  // Until someone is logged on the view commands stay disabled, so the test logs on as the
  // administrator first.
  window.SetLoggedOn(admin_);

  window.CommandAction(kCmdViewItems)->trigger();
  ItemsWindow* items = OpenWindow<ItemsWindow>(window);
  ASSERT_NE(items, nullptr);
  // A fresh business has no items, so the list starts empty.
  EXPECT_TRUE(ColumnTexts(*items).empty());

  // "Add New Item" in the explorer bar; the open list follows.
  AnswerNextModal([](QWidget* modal) {
    auto* dialog = qobject_cast<ItemDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    dialog->code_edit()->setText("TEA");
    dialog->description_edit()->setText("Green tea");
    dialog->value_edit()->setText("3.50");
    dialog->ok_button()->click();
  });
  auto* task = qobject_cast<QPushButton*>(window.ExplorerTaskWidget(kCmdAddNewItem));
  ASSERT_NE(task, nullptr);
  // The click runs the item dialog modally, and the callback queued above answers it, so the new
  // item is already in the open list when click returns.
  task->click();
  // Column 3 shows the value with the currency symbol: "3.50" typed in the dialog reads "$3.50".
  EXPECT_EQ(ColumnTexts(*items, 3), (std::vector<std::string>{"$3.50"}));

  window.CommandAction(kCmdViewSalespeople)->trigger();
  EXPECT_NE(OpenWindow<SalespeopleWindow>(window), nullptr);
  window.CommandAction(kCmdViewCustomers)->trigger();
  EXPECT_NE(OpenWindow<CustomersWindow>(window), nullptr);

  // Options: a new currency symbol shows in the open list once it closes.
  AnswerNextModal([](QWidget* modal) {
    auto* dialog = qobject_cast<OptionsDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    dialog->regional_page()->currency_symbol()->setText("£");
    dialog->ok_button()->click();
  });
  // Like the task click above, trigger returns only after the options dialog has been answered and
  // closed.
  window.CommandAction(kCmdOptions)->trigger();
  EXPECT_EQ(window.data_folder().currency().currency_symbol, "£");
  // The list already on screen redraws with the new symbol: the same item now reads "£3.50"
  // without reopening the window.
  EXPECT_EQ(ColumnTexts(*items, 3), (std::vector<std::string>{"£3.50"}));

  // Logging off closes the lists.
  window.SetLoggedOn("");
  // Runs any pending deleteLater deletions, so windows destroyed on log-off are gone from the
  // child list before it is searched.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(OpenWindow<ItemsWindow>(window), nullptr);
}

TEST_F(SetupCommandsTest, ALevelChangeReachesEveryOpenWindowAndTheToDoListFollows) {
  const std::string folder = PrimaryDataFolder();
  SalespersonForm form;
  form.first_name = "Max";
  form.last_name = "Manager";
  form.administrator = true;
  form.change_password = true;
  std::string max;
  // Max is saved as an administrator who must change his password, acting as the Root account;
  // success returns std::nullopt and writes his new key into max.
  ASSERT_EQ(SaveSalesperson(folder, "", form, CurrentStaff(folder, admin_), &max), std::nullopt);

  MainWindow window(prompter_);
  ASSERT_TRUE(window.Initialize());
  window.SetLoggedOn(max);
  EXPECT_TRUE(window.logon_status_text().endsWith("(Administrator)"));
  window.CommandAction(kCmdToolbarTransaction)->trigger();
  TransactionWindow* sales = OpenWindow<TransactionWindow>(window);
  ASSERT_NE(sales, nullptr);
  // At the administrator level the sale screen offers Adjust Price.
  EXPECT_TRUE(sales->Button("Adjust Price")->isVisible());

  // Max lowers his own level in the Salespeople window.
  window.CommandAction(kCmdViewSalespeople)->trigger();
  SalespeopleWindow* staff = OpenWindow<SalespeopleWindow>(window);
  ASSERT_NE(staff, nullptr);
  ASSERT_TRUE(WaitForRows(*staff));
  // The row must be selected before EditSelected, which opens the dialog for the selected key.
  staff->SelectKey(max);
  AnswerNextModal([](QWidget* modal) {
    auto* dialog = qobject_cast<SalespersonDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    dialog->salesperson_choice()->setChecked(true);
    dialog->save_button()->click();
  });
  staff->EditSelected();
  // The main window's status line follows the save at once, without logging on again.
  EXPECT_TRUE(window.logon_status_text().endsWith("(Salesperson)"))
      << window.logon_status_text().toStdString();
  // Passes if the button is hidden or disabled, so either way of withholding it is accepted.
  EXPECT_FALSE(sales->Button("Adjust Price")->isVisible() &&
               sales->Button("Adjust Price")->isEnabled());
  sales->close();
}

TEST_F(SetupCommandsTest, AddingASalespersonInTheWindowDropsTheTaskAndShowsTheNext) {
  MainWindow window(prompter_);
  ASSERT_TRUE(window.Initialize());
  window.SetLoggedOn(admin_);
  // Scans the main window's current to-do task ids for one id.
  const auto has_task = [&window](int id) {
    for (int task : window.todo_view().tasks) {
      if (task == id) return true;
    }
    return false;
  };
  // With no salesperson added yet, the to-do list still asks for one.
  ASSERT_TRUE(has_task(kCmdTodoAddSalesperson));
  window.CommandAction(kCmdViewSalespeople)->trigger();
  SalespeopleWindow* staff = OpenWindow<SalespeopleWindow>(window);
  ASSERT_NE(staff, nullptr);
  // Cleared so the balloon compared below can only be the one raised by this save.
  ClearLastBalloon();
  AnswerNextModal([](QWidget* modal) {
    auto* dialog = qobject_cast<SalespersonDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    dialog->first_name_edit()->setText("Sam");
    dialog->last_name_edit()->setText("Seller");
    dialog->save_button()->click();
  });
  staff->AddSalesperson();
  EXPECT_FALSE(has_task(kCmdTodoAddSalesperson));
  ASSERT_FALSE(window.todo_view().balloon_text.empty());
  // The balloon shown after the save carries the text of the to-do list's next task.
  EXPECT_EQ(LastBalloonText().toStdString(), window.todo_view().balloon_text);
}

}  // namespace
}  // namespace zentil::testing
