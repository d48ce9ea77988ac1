// A sale paid by card at the desktop: the payment dialog opens the card
// details dialog, the charge runs through the simulator component loaded
// with dlopen, and the gateway's reference is stored with the payment.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <filesystem>

#include "cards/gateway_page.h"
#include "catalogue/item_record.h"
#include "people/staff.h"
#include "sales/transaction_record.h"
#include "store/record.h"
#include "store/settings_store.h"
#include "store/table.h"
#include "ui/options/gateway_options_page.h"
#include "ui/sales/card_details_dialog.h"
#include "ui/sales/payment_dialog.h"
#include "ui/sales/transaction_window.h"
#include "ui_test_support.h"

namespace zentil::testing {
namespace {

// Each test gets a payment component folder holding a copy of the simulator library, machine
// settings that point the card gateway at it, a saved gateway page with card charging on, one
// salesperson and one item priced 1250.
class CardPaymentUiTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    std::string components = root() + "/components";
    std::filesystem::create_directory(components);
    // The folder and the library get fixed modes rather than ones left by the umask or by the
    // copied file.
    std::filesystem::permissions(components, std::filesystem::perms(0755));
    std::filesystem::copy_file(std::getenv("ZENTIL_PAY_SIMULATOR"),
                               components + "/libzentil-pay-simulator.so");
    std::filesystem::permissions(components + "/libzentil-pay-simulator.so",
                                 std::filesystem::perms(0644));
    MachineSettings().SetText("PaymentComponent", "Path", components);
    MachineSettings().SetText("PaymentComponent", "Authorize", "libzentil-pay-simulator.so");
    CardGatewayPageForm form;
    form.gateway = Gateway::kAuthorize;
    form.charge_card = true;
    form.accounts[Gateway::kAuthorize] = {Gateway::kAuthorize,
                                          {"login", "key", "https://gw.invalid/pay"}};
    ASSERT_TRUE(SaveCardGatewayPage(data_folder(), form).saved);
    // The open folder keeps its settings loaded, so it has to reread them to see the gateway page
    // just saved.
    folder().ReloadSettings();

    Record staff;
    staff.New(TablePath(data_folder(), kStaffTable));
    staff.SetText(kStaffFirstNameField, "Sam");
    staff.SetInt(kStaffPrivilegesField, kSalespersonLevel);
    ASSERT_TRUE(staff.Flush().ok());
    // New gives the record a fresh key, which is kept so the window can log this clerk on.
    clerk_ = staff.key();
    Record item;
    item.OpenOrNew(ItemsTablePath(data_folder()), "ABC");
    item.SetText(kItemDescriptionField, "Widget");
    item.SetInt64(kItemValueField, 1250);
    item.SetInt(kItemTaxRateField, 1);
    ASSERT_TRUE(item.Flush().ok());
  }
  std::string clerk_;
};

TEST_F(CardPaymentUiTest, ACardChargeThroughTheComponentPaysTheSale) {
  TransactionWindow window(folder(), prompter_);
  std::unique_ptr<CardCharger> charger = MakeDesktopCardCharger(folder(), prompter_);
  window.SetCardCharger(charger.get());
  window.SetLoggedOn(clerk_);
  window.show();
  KeyClicks(window.code_box(), "ABC");
  KeyClick(window.code_box(), Qt::Key_Return);

  bool paid = false;
  // The payment dialog is modal, so its steps run from a handler queued before the Pay click; the
  // card dialog's handler is queued inside it, before Add opens that second modal.
  AnswerNextModal([&paid](QWidget* modal) {
    auto* payment = qobject_cast<PaymentDialog*>(modal);
    ASSERT_NE(payment, nullptr);
    payment->ChooseMethod("Credit");
    AnswerNextModal([](QWidget* modal) {
      auto* card = qobject_cast<CardDetailsDialog*>(modal);
      ASSERT_NE(card, nullptr);
      KeyClicks(card->number(), "4111 1111 1111 1111");
      // The fixture's today is March 2026; the dialog starts at this month.
      EXPECT_EQ(card->provider()->currentText(), "Visa");  // from the number
      card->charge_button()->click();
    });
    payment->add_button()->click();
    KeyClick(payment->amount_edit(), Qt::Key_Return);  // records the paid sale
    paid = payment->result() == QDialog::Accepted;
    // A payment that was not accepted is closed, so the modal loop ends and the ASSERT below
    // reports the failure instead of the test hanging.
    if (!paid) payment->done(QDialog::Rejected);
  });
  window.Button("Pay...")->click();
  ASSERT_TRUE(paid);
  // Only the simulator's result message reaches the prompter, and it carries the reference the
  // simulator returns.
  ASSERT_EQ(prompter_.log().size(), 1u);
  EXPECT_EQ(prompter_.log()[0],
            "! Results | Charge succeeded. Transaction reference number SIM1-1111. Approved.");

  Record stored;
  ASSERT_TRUE(stored.Open(folder().transactions_path(), window.screen().sale().code));
  ASSERT_EQ(GetPayCount(stored), 1);
  EXPECT_EQ(GetPaymentMethod(stored, 0), "Credit");
  EXPECT_EQ(GetAmountTendered(stored, 0), 1250);
  // Both checks read the stored file's raw bytes, so they cover every field and not only the ones
  // that have getters.
  EXPECT_NE(testing::ReadFile(folder().transactions_path() + "/" + stored.key() + ".dat")
                .find("SIM1-1111"),
            std::string::npos);
  // Nothing of the card itself is kept.
  EXPECT_EQ(testing::ReadFile(folder().transactions_path() + "/" + stored.key() + ".dat")
                .find("4111111111111111"),
            std::string::npos);
}

TEST_F(CardPaymentUiTest, ASwipeFillsTheCardAndABadSwipeAsksAgain) {
  CardDetailsDialog dialog("$12.50", prompter_);
  dialog.show();
  // The whole swipe arrives as keystrokes followed by Enter, and the dialog then masks all but the
  // last four digits.
  KeyClicks(dialog.number(), "%B4111111111111111^DOE/JANE^3012101?;4111111111111111=3012?");
  KeyClick(dialog.number(), Qt::Key_Return);
  EXPECT_EQ(dialog.number()->text(), "************1111");
  CardDetails card = dialog.Details();
  EXPECT_EQ(card.kind, kSwipedCard);
  EXPECT_EQ(card.holder, "JANE DOE");
  EXPECT_EQ(card.expiry_year, 2030);
  EXPECT_TRUE(dialog.isVisible());  // the swipe's Enter did not charge

  dialog.number()->clear();
  // A swipe with no readable card data brings up the error prompt and leaves the card treated as
  // typed.
  KeyClicks(dialog.number(), "%E?;E?");
  KeyClick(dialog.number(), Qt::Key_Return);
  EXPECT_EQ(prompter_.log().back(),
            "! Error | There was an error reading the card.  Please swipe the card again.");
  EXPECT_EQ(dialog.Details().kind, kTypedCard);
}

TEST_F(CardPaymentUiTest, TheGatewayPageTestsAndSavesTheAccount) {
  GatewayOptionsPage page(folder(), prompter_);
  EXPECT_EQ(page.gateway()->currentText(), "Authorize");
  // The test button asks the loaded simulator to verify the saved account, and its reply is shown
  // through the prompter.
  page.test_button()->click();
  EXPECT_EQ(prompter_.log().back(),
            "! Test succeeded | Test succeeded.\nResponse from merchant gateway:\nAccount verified "
            "by the simulator.");
  // Field 2 of the account is the third value saved in SetUp, the gateway address.
  auto* url = qobject_cast<QLineEdit*>(page.Field(Gateway::kAuthorize, 2));
  ASSERT_NE(url, nullptr);
  url->setText("no url");
  PageSaveResult refused = page.Save(prompter_);
  ASSERT_TRUE(refused.error);
  EXPECT_EQ(refused.error->message, "Please enter a valid URL, as described on the help page.");
  // Control maps the error's field back to its widget, which is how the page can point at the bad
  // entry.
  EXPECT_EQ(page.Control(refused.error->field), url);
}

}  // namespace
}  // namespace zentil::testing
