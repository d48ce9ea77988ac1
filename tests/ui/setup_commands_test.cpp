// The main window's set-up commands: menu entries and explorer tasks open the
// items, salespeople and customers windows and the options dialog, and the
// main window follows what they change.
#include "ui/app/setup_commands.h"

#include <QLineEdit>
#include <QPushButton>

#include "app/shell_commands.h"
#include "app/startup.h"
#include "catalogue/item_record.h"
#include "people/administrator_account.h"
#include "store/table.h"
#include "ui/app/options_dialog.h"
#include "ui/catalogue/item_dialog.h"
#include "ui/shell/main_window.h"
#include "ui_test_support.h"

namespace zentil::testing {
namespace {

class SetupCommandsTest : public ZentilTest {
 protected:
  void SetUp() override {
    ZentilTest::SetUp();
    EnsureApplication();
    const std::string folder = PrimaryDataFolder();
    SaveBusinessDetails(folder, {"Corner Shop", "", "", "", ""});
    admin_ = CreateRootAccount(folder, {"Ada", "Owner", "", "", ""});
  }
  template <typename T>
  T* OpenWindow(const MainWindow& window) {
    for (T* found : window.findChildren<T*>()) {
      if (found->isVisible()) return found;
    }
    return nullptr;
  }

  ScriptedPrompter prompter_;
  std::string admin_;
};

TEST_F(SetupCommandsTest, MenuEntriesAndTasksOpenTheSetUpWindows) {
  MainWindow window(prompter_);
  ASSERT_TRUE(window.Initialize());
  window.SetLoggedOn(admin_);

  window.CommandAction(kCmdViewItems)->trigger();
  ItemsWindow* items = OpenWindow<ItemsWindow>(window);
  ASSERT_NE(items, nullptr);
  EXPECT_EQ(items->list()->topLevelItemCount(), 0);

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
  task->click();
  ASSERT_EQ(items->list()->topLevelItemCount(), 1);
  EXPECT_EQ(items->list()->topLevelItem(0)->text(3), "$3.50");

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
  window.CommandAction(kCmdOptions)->trigger();
  EXPECT_EQ(window.data_folder().currency().currency_symbol, "£");
  EXPECT_EQ(items->list()->topLevelItem(0)->text(3), "£3.50");

  // Logging off closes the lists.
  window.SetLoggedOn("");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(OpenWindow<ItemsWindow>(window), nullptr);
}

}  // namespace
}  // namespace zentil::testing
