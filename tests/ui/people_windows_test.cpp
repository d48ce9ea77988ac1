// The salespeople window, the salesperson dialog, the customers window and
// the customer dialog, driven through their widgets.
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "people/administrator_account.h"
#include "people/customer.h"
#include "people/salesperson_form.h"
#include "people/staff.h"
#include "ui/common/balloon.h"
#include "ui/people/customer_dialog.h"
#include "ui/people/customers_window.h"
#include "ui/people/salespeople_window.h"
#include "ui/people/salesperson_dialog.h"
#include "ui_test_support.h"

namespace zentil::testing {
namespace {

// Mail-client fake that records each address it is asked to open and reports success, so tests can
// check what reached the mail client.
class RecordingMail : public MailClientLauncher {
 public:
  bool OpenNewMessage(const std::string& address) override {
    opened.push_back(address);
    return true;
  }
  std::vector<std::string> opened;
};

// Dialler fake that records each number and reports success, so calls can be checked without
// dialling.
class RecordingDialer : public PhoneDialer {
 public:
  bool Dial(const std::string& number) override {
    dialled.push_back(number);
    return true;
  }
  std::vector<std::string> dialled;
};

// Builds the root administrator plus two salespeople, saved with the root actor's rights.
// SaveSalesperson writes each new key into sam_ or tess_, and the tests treat a nullopt result as
// success.
class PeopleUiTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    root_ = CreateRootAccount(data_folder(), {"Ada", "Admin", "", "", ""});
    SalespersonForm form;
    form.first_name = "Sam";
    form.last_name = "Seller";
    form.phone = "555 0100";
    form.change_password = true;
    ASSERT_EQ(SaveSalesperson(data_folder(), "", form, CurrentStaff(data_folder(), root_), &sam_),
              std::nullopt);
    // The same form is reused, so the second salesperson keeps change_password set and only the
    // names and phone differ.
    form.first_name = "Tess";
    form.last_name = "Till";
    form.phone = "555 0200";
    ASSERT_EQ(SaveSalesperson(data_folder(), "", form, CurrentStaff(data_folder(), root_), &tess_),
              std::nullopt);
  }
  StaffActor Actor(const std::string& key) { return CurrentStaff(data_folder(), key); }
  void SelectKey(ListWindow& window, const std::string& key) {
    ASSERT_TRUE(WaitForRows(window));
    window.SelectKey(key);
  }
  std::vector<std::string> FirstColumn(const ListWindow& window) { return ColumnTexts(window); }

  std::string root_, sam_, tess_;
  RecordingMail mail_;
  RecordingDialer dialer_;
};

// The administrator opens the edit through the context menu and raises the salesperson to
// administrator. The phone column then shows the new number, the root account's phone stays empty,
// and the selection stays on sam_.
TEST_F(PeopleUiTest, AdministratorEditsASalespersonThroughTheWindow) {
  SalespeopleWindow window(data_folder(), Actor(root_), prompter_, mail_, &dialer_);
  window.show();
  EXPECT_EQ(window.windowTitle(), "Zentil Point of Sale Software Salespeople");
  EXPECT_EQ(FirstColumn(window), (std::vector<std::string>{"Admin", "Seller", "Till"}));
  MaybeScreenshot(&window, "salespeople_window");

  SelectKey(window, sam_);
  std::unique_ptr<QMenu> menu(window.BuildContextMenu(&window));
  ASSERT_NE(MenuAction(menu.get(), "&Edit this Salesperson..."), nullptr);
  EXPECT_TRUE(MenuAction(menu.get(), "&Edit this Salesperson...")->isEnabled());
  EXPECT_TRUE(MenuAction(menu.get(), "&Delete this Salesperson...")->isEnabled());

  // The handler runs on the modal that the trigger below opens, and saves it before the trigger
  // returns.
  AnswerNextModal([](QWidget* modal) {
    auto* dialog = qobject_cast<SalespersonDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Edit Salesperson");
    EXPECT_EQ(dialog->first_name_edit()->text(), "Sam");
    EXPECT_TRUE(dialog->privileges_group()->isEnabled());
    MaybeScreenshot(dialog, "salesperson_dialog_edit");
    dialog->phone_edit()->setText("555 9999");
    dialog->administrator_choice()->setChecked(true);
    dialog->save_button()->click();
  });
  MenuAction(menu.get(), "&Edit this Salesperson...")->trigger();
  StaffMember sam;
  ASSERT_TRUE(LoadStaffMember(data_folder(), sam_, &sam));
  EXPECT_EQ(sam.phone, "555 9999");
  EXPECT_EQ(sam.privileges, kAdministratorLevel);
  EXPECT_EQ(ColumnTexts(window, 2), (std::vector<std::string>{"", "555 9999", "555 0200"}));
  EXPECT_EQ(window.SelectedKeys(), (std::vector<std::string>{sam_}));
}

// A salesperson actor cannot edit, delete or add another row, but can telephone it. Forcing
// EditSelected changes nothing. When a salesperson opens its own record, the privilege group is
// locked and the password field is empty.
TEST_F(PeopleUiTest, SalespersonCannotEditOthersNorRaiseItself) {
  SalespeopleWindow window(data_folder(), Actor(sam_), prompter_, mail_, &dialer_);
  window.show();
  SelectKey(window, tess_);
  std::unique_ptr<QMenu> menu(window.BuildContextMenu(&window));
  EXPECT_FALSE(MenuAction(menu.get(), "&Edit this Salesperson...")->isEnabled());
  EXPECT_FALSE(MenuAction(menu.get(), "&Delete this Salesperson...")->isEnabled());
  EXPECT_FALSE(MenuAction(menu.get(), "&Add New Salesperson...")->isEnabled());
  EXPECT_TRUE(MenuAction(menu.get(), "&Telephone Salesperson...")->isEnabled());
  // Even when forced, the edit opens no dialog (a modal would hang here).
  window.EditSelected();
  StaffMember tess;
  ASSERT_TRUE(LoadStaffMember(data_folder(), tess_, &tess));
  EXPECT_EQ(tess.phone, "555 0200");

  MenuAction(menu.get(), "&Telephone Salesperson...")->trigger();
  EXPECT_EQ(dialer_.dialled, (std::vector<std::string>{"555 0200"}));

  // Its own record opens, with the privilege choices locked.
  SalespersonDialog self(data_folder(), sam_, Actor(sam_), prompter_, mail_, &dialer_);
  EXPECT_FALSE(self.privileges_group()->isEnabled());
  EXPECT_TRUE(self.salesperson_choice()->isChecked());
  EXPECT_TRUE(self.password_edit()->text().isEmpty());
}

// For a new salesperson, calling with an empty phone is refused and the second call button dials
// phone2. An invalid address gives a prompter warning and opens no mail. Save then checks the
// email before the passwords, and stores the salesperson at salesperson level.
TEST_F(PeopleUiTest, SalespersonDialogChecksItsFieldsAndButtons) {
  SalespersonDialog dialog(data_folder(), "", Actor(root_), prompter_, mail_, &dialer_);
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "Add New Salesperson");
  EXPECT_EQ(dialog.first_name_edit()->placeholderText(), "eg. Jane");
  EXPECT_EQ(dialog.info_edit()->placeholderText(), "eg. DOB: 16 Oct 1984");
  EXPECT_TRUE(dialog.salesperson_choice()->isChecked());
  EXPECT_TRUE(dialog.privileges_group()->isEnabled());

  dialog.call_button()->click();
  EXPECT_EQ(LastBalloonText(), "Please enter the salesperson's phone number to call.");
  dialog.phone2_edit()->setText("555 123 6789");
  dialog.call2_button()->click();
  EXPECT_EQ(dialer_.dialled, (std::vector<std::string>{"555 123 6789"}));
  dialog.email_edit()->setText("not an address");
  dialog.send_button()->click();
  EXPECT_EQ(prompter_.log().back(), "! Warning | The email address is not valid.");
  EXPECT_TRUE(mail_.opened.empty());

  dialog.first_name_edit()->setText("Jane");
  dialog.last_name_edit()->setText("Doe");
  dialog.save_button()->click();
  EXPECT_EQ(LastBalloonText().toStdString(),
            "Email address is not valid. Email addresses must be in the form: "
            "jane.doe@example.com");
  dialog.email_edit()->setText("jane@shop.example");
  dialog.password_edit()->setText("one");
  dialog.verify_edit()->setText("two");
  dialog.save_button()->click();
  EXPECT_EQ(LastBalloonText(), "Your passwords do not match.");
  MaybeScreenshot(&dialog, "salesperson_dialog_refused");
  dialog.verify_edit()->setText("one");
  dialog.save_button()->click();
  ASSERT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(StaffDisplayName(data_folder(), dialog.saved_key()), "Jane Doe");
  EXPECT_EQ(StaffPrivilegeLevel(data_folder(), dialog.saved_key()), kSalespersonLevel);
}

// A salesperson actor in picker mode can pick only itself. Selecting another key leaves the window
// open with no pick, while the menu's first action on its own row sets the key and name and hides
// the window.
TEST_F(PeopleUiTest, PickerReturnsTheChosenSalesperson) {
  SalespeopleWindow window(data_folder(), Actor(sam_), prompter_, mail_, &dialer_,
                           SalespeopleWindow::Mode::kPicker);
  window.show();
  SelectKey(window, tess_);
  window.SelectSelected();  // a salesperson picks only itself
  EXPECT_TRUE(window.picked_key().empty());
  EXPECT_TRUE(window.isVisible());
  SelectKey(window, sam_);
  std::unique_ptr<QMenu> menu(window.BuildContextMenu(&window));
  EXPECT_EQ(menu->actions().front()->text(), "&Select Salesperson");
  menu->actions().front()->trigger();
  EXPECT_EQ(window.picked_key(), sam_);
  EXPECT_EQ(window.picked_name(), "Sam Seller");
  EXPECT_FALSE(window.isVisible());
}

// Search matches last names ignoring case, and also phone digits. The window is never shown, and
// an empty actor gets no rows.
TEST_F(PeopleUiTest, SearchAndNobodyLoggedOn) {
  SalespeopleWindow window(data_folder(), Actor(root_), prompter_, mail_, &dialer_);
  KeyClicks(window.search_edit(), "TILL");
  EXPECT_EQ(FirstColumn(window), (std::vector<std::string>{"Till"}));
  window.search_edit()->setText("0100");
  EXPECT_EQ(FirstColumn(window), (std::vector<std::string>{"Seller"}));
  window.clear_button()->click();
  EXPECT_EQ(FirstColumn(window).size(), 3u);

  SalespeopleWindow nobody(data_folder(), StaffActor{}, prompter_, mail_, &dialer_);
  EXPECT_TRUE(FirstColumn(nobody).empty());
}

// A phone alone is not enough information, and an address without a domain is refused. The saved
// email has its surrounding spaces removed.
TEST_F(PeopleUiTest, CustomerDialogRefusesAPhoneAloneThenAdds) {
  CustomerDialog dialog(data_folder(), "");
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "Add New Customer");
  EXPECT_EQ(dialog.phone_edit()->toolTip(), "Edit customer phone nuumber.");
  dialog.phone_edit()->setText("555 0300");
  dialog.add_button()->click();
  EXPECT_EQ(LastBalloonText(), "Enter information about this customer.");
  EXPECT_TRUE(ListCustomers(data_folder()).empty());
  dialog.email_edit()->setText("bad@");
  dialog.add_button()->click();
  EXPECT_EQ(LastBalloonText(), "Enter valid email.");
  MaybeScreenshot(&dialog, "customer_dialog_refused");
  dialog.email_edit()->setText("  pat@shop.example ");
  dialog.add_button()->click();
  ASSERT_EQ(dialog.result(), QDialog::Accepted);
  const std::optional<Customer> saved = LoadCustomer(data_folder(), dialog.saved_key());
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->email, "pat@shop.example");
  EXPECT_EQ(saved->phone, "555 0300");
}

// Rows show full names in sorted order, and the menu order is Select, Add New Customer, Delete,
// Edit. A double-click on the current row picks it, emits CustomerPicked once and hides the
// window.
TEST_F(PeopleUiTest, CustomerPickedForTheSale) {
  std::string pat, lee;
  ASSERT_EQ(SaveCustomer(data_folder(), "", {"Pat", "Smith", "", "", ""}, &pat), std::nullopt);
  ASSERT_EQ(SaveCustomer(data_folder(), "", {"Lee", "Jones", "", "", "lee@x.example"}, &lee),
            std::nullopt);
  CustomersWindow window(data_folder(), prompter_, CustomersWindow::Mode::kPicker);
  std::vector<QString> picked;
  QObject::connect(&window, &CustomersWindow::CustomerPicked,
                   [&picked](const QString& key) { picked.push_back(key); });
  window.show();
  EXPECT_EQ(window.windowTitle(), "Zentil Point of Sale Software Customers");
  EXPECT_EQ(FirstColumn(window), (std::vector<std::string>{"Lee Jones", "Pat Smith"}));
  MaybeScreenshot(&window, "customers_window");
  SelectKey(window, pat);
  std::unique_ptr<QMenu> menu(window.BuildContextMenu(&window));
  QStringList texts;
  for (QAction* action : menu->actions()) texts << action->text();
  EXPECT_EQ(texts, (QStringList{"Select", "Add New Customer", "Delete", "Edit"}));
  emit window.list()->doubleClicked(window.list()->currentIndex());
  EXPECT_EQ(window.picked_key(), pat);
  EXPECT_EQ(picked, (std::vector<QString>{QString::fromStdString(pat)}));
  EXPECT_FALSE(window.isVisible());
}

// Deleting every selected customer asks only one question, whatever the number of rows, and
// removes the records from the folder.
TEST_F(PeopleUiTest, CustomersDeletedAfterOneQuestion) {
  std::string a, b;
  ASSERT_EQ(SaveCustomer(data_folder(), "", {"A", "One", "", "", ""}, &a), std::nullopt);
  ASSERT_EQ(SaveCustomer(data_folder(), "", {"B", "Two", "", "", ""}, &b), std::nullopt);
  CustomersWindow window(data_folder(), prompter_);
  ASSERT_TRUE(WaitForRows(window));
  window.list()->selectAll();
  prompter_.Answer("Delete");
  window.DeleteSelected();
  EXPECT_EQ(prompter_.log().size(), 1u);
  EXPECT_TRUE(FirstColumn(window).empty());
  EXPECT_FALSE(LoadCustomer(data_folder(), a).has_value());
}

}  // namespace
}  // namespace zentil::testing
