// The sales screen, its dialogs, the payment dialog and the customer display,
// driven through their widgets offscreen: a whole sale from logon to the
// stored record, refusals shown at their fields, questions answered by the
// scripted prompter, drafts and the dual screen.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include "catalogue/gift_card.h"
#include "catalogue/item_record.h"
#include "people/password.h"
#include "people/staff.h"
#include "printers/escpos_receipt.h"
#include "printers/escpos_settings.h"
#include "sales/customer_display.h"
#include "sales/numbering.h"
#include "sales/payment.h"
#include "sales/transaction_record.h"
#include "store/record.h"
#include "store/table.h"
#include "support/fake_printer.h"
#include "support/test_business.h"
#include "ui/common/balloon.h"
#include "ui/people/logon_dialog.h"
#include "ui/sales/adjust_dialogs.h"
#include "ui/sales/gift_card_dialogs.h"
#include "ui/sales/manual_item_dialog.h"
#include "ui/sales/payment_dialog.h"
#include "ui/sales/sales_screen_host.h"
#include "ui/sales/transaction_list_window.h"
#include "ui/sales/transaction_window.h"
#include "ui_test_support.h"

// Readable QStrings in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace zentil::testing {
namespace {

// Every test starts with an administrator without a password, a clerk with password "secret",
// items ABC at 19.99 and XYZ at 5.00, and a coupon SAVE5 worth a fixed 5.00.
class SalesUiTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // Cheap hashes keep password setup and logon checks fast in tests.
    testing::UseQuickPasswordHashes(data_folder());
    admin_ = testing::AddStaff(data_folder(), "Ada", "Admin", kAdministratorLevel, "");
    clerk_ = testing::AddStaff(data_folder(), "Sam", "Clerk", kSalespersonLevel, "secret");
    testing::AddItem(data_folder(), "ABC", "Widget", 1999);
    testing::AddItem(data_folder(), "XYZ", "Gadget", 500);
    Record coupon;
    coupon.OpenOrNew(ItemsTablePath(data_folder()), "SAVE5");
    coupon.SetText(kItemDescriptionField, "Five off");
    coupon.SetInt(kItemTypeField, kItemTypeCoupon);
    coupon.SetDouble(kItemDiscountField, 5.0);
    coupon.SetInt(kItemDiscountTypeField, kCouponDiscountAmount);
    coupon.SetInt(kItemTaxRateField, -1);
    (void)coupon.Flush();
    // Clears the balloon left by setup, so LastBalloonText() reflects only what a test does.
    ClearLastBalloon();
  }
  void TearDown() override { UiTest::TearDown(); }

  // Types a code into the box and presses Enter, as a scanner does.
  static void Scan(TransactionWindow& window, const QString& code) {
    KeyClicks(window.code_box(), code);
    KeyClick(window.code_box(), Qt::Key_Return);
  }
  // Returns kRowColumnCount cells, all empty for a missing row, so a comparison fails with
  // readable output instead of crashing.
  static QStringList Row(TransactionWindow& window, int row) {
    QStringList cells;
    QTreeWidgetItem* item = window.rows_list()->topLevelItem(row);
    for (int i = 0; i < kRowColumnCount; ++i) cells << (item ? item->text(i) : QString());
    return cells;
  }
  // A window already logged on as `key` and shown, ready to scan.
  std::unique_ptr<TransactionWindow> Till(const std::string& key) {
    auto window = std::make_unique<TransactionWindow>(folder(), prompter_);
    window->SetLoggedOn(key);
    window->show();
    return window;
  }

  std::string admin_, clerk_;
};

TEST_F(SalesUiTest, ACashAndCardSaleFromLogonToTheStoredRecord) {
  TransactionWindow window(folder(), prompter_);
  window.show();
  EXPECT_EQ(window.windowTitle(), "New Transaction");
  EXPECT_FALSE(window.code_box()->isEnabled());  // nobody logged on

  // Log on through the logon dialog.
  AnswerNextModal([this](QWidget* modal) {
    auto* logon = qobject_cast<LogonDialog*>(modal);
    ASSERT_NE(logon, nullptr);
    // The user box holds staff keys as item data, so the clerk is picked by key.
    logon->user_box()->setCurrentIndex(logon->user_box()->findData(QString::fromStdString(clerk_)));
    logon->password_box()->setText("secret");
    logon->logon_button()->click();
  });
  window.Button("Log On ...")->click();
  EXPECT_EQ(window.salesperson_label()->text(), "Sam Clerk");
  EXPECT_EQ(window.Button("Log Off")->text(), "Log Off");
  // After logon, focus goes to the code box for scanning.
  EXPECT_EQ(window.focusWidget(), window.code_box());

  // Two codes, one of them twice (merged, typed in lower case), and a coupon.
  Scan(window, "abc");
  Scan(window, "XYZ");
  Scan(window, "ABC");
  Scan(window, "SAVE5");
  // After each scan the box is cleared and keeps focus.
  EXPECT_TRUE(window.code_box()->text().isEmpty());
  EXPECT_EQ(window.focusWidget(), window.code_box());
  ASSERT_EQ(window.rows_list()->topLevelItemCount(), 3);
  // The two ABC scans merge into one row: 2 × 19.99 = 39.98.
  EXPECT_EQ(Row(window, 0),
            (QStringList{"", "2", "ABC", "Widget", "$19.99", "0.00%", "None", "$39.98"}));
  // The coupon row has no unit value; its 5.00 shows as a discount and a negative line total.
  EXPECT_EQ(Row(window, 2),
            (QStringList{"", "1", "SAVE5", "Five off", "$0.00", "$5.00", "COUPON", "-$5.00"}));
  EXPECT_TRUE(prompter_.log().empty());

  // A manual item through its dialog.
  AnswerNextModal([](QWidget* modal) {
    auto* dialog = qobject_cast<ManualItemDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->quantity_edit()->text(), "1");
    EXPECT_TRUE(dialog->add_box()->isVisibleTo(dialog));
    dialog->code_edit()->setText("MUG");
    dialog->description_edit()->setText("Hand made mug");
    dialog->value_edit()->setText("12.00");
    dialog->tax_box()->setCurrentIndex(1);  // "None"
    dialog->enter_button()->click();
  });
  window.Button("Manual Item Entry")->click();
  ASSERT_EQ(window.rows_list()->topLevelItemCount(), 4);
  EXPECT_EQ(Row(window, 3)[kCodeColumn], "MUG");
  // The newly added manual row becomes the selected row.
  EXPECT_TRUE(window.rows_list()->topLevelItem(3)->isSelected());

  // Up twice from the new row reaches the gadget; 10% off it.
  KeyClick(window.code_box(), Qt::Key_Up);
  KeyClick(window.code_box(), Qt::Key_Up);
  // Row 3 is the mug, so two Up presses land on row 1, the gadget.
  EXPECT_TRUE(window.rows_list()->topLevelItem(1)->isSelected());
  AnswerNextModal([](QWidget* modal) {
    auto* dialog = qobject_cast<SaleValueDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Adjust Discount");
    EXPECT_EQ(dialog->description_edit()->text(), "Gadget");
    dialog->value_edit()->setText("10%");
    dialog->ok_button()->click();
  });
  window.Button("Adjust Discount")->click();
  EXPECT_EQ(Row(window, 1)[kDiscountColumn], "10.00%");
  // 10% off 5.00 leaves 4.50.
  EXPECT_EQ(Row(window, 1)[kLineTotalColumn], "$4.50");
  // 39.98 + 4.50 + 12.00 = 56.48 before the coupon; less 5.00 gives 51.48.
  EXPECT_EQ(window.TotalsLines(),
            (QStringList{"Subtotal: |$56.48", "Coupon Savings:|$5.00", "Total: |$51.48"}));

  // "Pay...": 20.00 by the card method (charging is off), the rest in cash
  // with change, recorded with Enter and no question.
  bool paid = false;
  AnswerNextModal([&paid](QWidget* modal) {
    auto* dialog = qobject_cast<PaymentDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Payment");
    EXPECT_EQ(dialog->due_label()->text(), "$51.48");
    // Cash is first in the list and the suggested amount is the whole amount due.
    EXPECT_EQ(dialog->method_list()->currentItem()->text(), "1  Cash");
    EXPECT_EQ(dialog->amount_edit()->text(), "$51.48");
    dialog->ChooseMethod("Credit");
    dialog->amount_edit()->setText("20.00");
    dialog->add_button()->click();
    // 51.48 − 20.00 = 31.48 still due.
    EXPECT_EQ(dialog->remaining_label()->text(), "$31.48");
    ASSERT_EQ(dialog->payments_list()->topLevelItemCount(), 1);
    EXPECT_EQ(dialog->payments_list()->topLevelItem(0)->text(0), "Credit");
    EXPECT_EQ(dialog->payments_list()->topLevelItem(0)->text(1), "$20.00");
    dialog->method_list()->setCurrentRow(0);  // "Cash", as a click does
    EXPECT_EQ(dialog->session().selected_method(), "Cash");
    dialog->amount_edit()->setText("40.00");
    // Enter records the sale: 40.00 in cash against the 31.48 left gives 8.52 in change.
    KeyClick(dialog->amount_edit(), Qt::Key_Return);
    paid = dialog->result() == QDialog::Accepted;
    // If Enter did not close the dialog, it is closed here so the modal loop returns and the
    // ASSERT on paid reports it.
    if (!paid) dialog->done(QDialog::Rejected);
  });
  window.Button("Pay...")->click();
  ASSERT_TRUE(paid);
  EXPECT_TRUE(prompter_.log().empty());

  const std::string code = window.screen().sale().code;
  // The first stored sale takes code 10000.
  EXPECT_EQ(code, "10000");
  EXPECT_EQ(window.windowTitle(), "Edit Transaction [10000]");
  EXPECT_EQ(window.TotalsLines(),
            (QStringList{"Subtotal: |$56.48", "Coupon Savings:|$5.00", "Total: |$51.48",
                         "Credit|$20.00", "Cash|$40.00", "Change Given|$8.52"}));
  EXPECT_FALSE(window.Button("Pay...")->isEnabled());

  Record stored;
  ASSERT_TRUE(stored.Open(folder().transactions_path(), code));
  // The stored status is paid.
  EXPECT_EQ(GetStatus(stored), kStatusPaid);
  // One round trip: what the screen showed is what was stored (the engine's
  // tests check each field).
  EXPECT_EQ(stored.GetText(kSalesPersonKeyField), clerk_);
  // Four rows: widget, gadget, coupon and the manual mug.
  EXPECT_EQ(GetItemCount(stored), 4);
  // The stored total and change are in cents: 51.48 and 8.52.
  EXPECT_EQ(stored.GetInt64(kTotalField), 5148);
  EXPECT_EQ(GetPayCount(stored), 2);
  EXPECT_EQ(stored.GetInt64(kChangeGivenField), 852);
  // The manual item stayed out of the catalogue (its box was not ticked).
  EXPECT_FALSE(Record::Exists(ItemsTablePath(data_folder()), "MUG"));

  // The next scan starts the next sale, as "New Transaction" does for a
  // paid sale: without a question.
  EXPECT_TRUE(window.code_box()->isEnabled());
  Scan(window, "XYZ");
  EXPECT_EQ(window.windowTitle(), "New Transaction");
  ASSERT_EQ(window.rows_list()->topLevelItemCount(), 1);
  EXPECT_EQ(Row(window, 0)[kCodeColumn], "XYZ");
  EXPECT_TRUE(prompter_.log().empty());
}

// A one-item sale paid from the keyboard: 20 typed over 19.99 gives 0.01 change.
TEST_F(SalesUiTest, AQuickCashSaleNeedsOnlyTheKeyboard) {
  auto window = Till(clerk_);
  Scan(*window, "ABC");
  AnswerNextModal([](QWidget* modal) {
    auto* dialog = qobject_cast<PaymentDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    // The suggested amount is selected: typing replaces it.
    EXPECT_EQ(dialog->focusWidget(), dialog->amount_edit());
    // The whole suggested amount is selected, so typed digits replace it.
    EXPECT_EQ(dialog->amount_edit()->selectedText(), "$19.99");
    KeyClicks(dialog->amount_edit(), "20");
    KeyClick(dialog->amount_edit(), Qt::Key_Return);
    // Closes the dialog if Enter did not, so the test fails instead of hanging.
    if (dialog->isVisible()) dialog->done(QDialog::Rejected);
  });
  // Pay() is called directly, as the F12 key runs it.
  window->Pay();  // what F12 runs
  EXPECT_EQ(window->screen().sale().code, "10000");
  EXPECT_TRUE(window->TotalsLines().contains("Change Given|$0.01"));
}

TEST_F(SalesUiTest, RefusalsShowAtTheirFields) {
  auto window = Till(admin_);
  // An empty code box.
  KeyClick(window->code_box(), Qt::Key_Return);
  // An empty code is refused with a balloon, not a box.
  EXPECT_EQ(LastBalloonText(), "Please enter a valid item code.");
  QLabel* balloon = window->findChild<QLabel*>("balloon");
  ASSERT_NE(balloon, nullptr);
  // Compares the balloon's y with the code box's top mapped into window coordinates: the balloon
  // sits below the box's top edge.
  EXPECT_GT(balloon->y(), window->code_box()->mapTo(window.get(), QPoint(0, 0)).y());

  // An unknown code is a balloon at the box, with the code kept selected so
  // the next scan replaces it; no box comes up.
  Scan(*window, "nope");
  EXPECT_TRUE(prompter_.log().empty());
  EXPECT_EQ(LastBalloonText(), "No item with code 'nope' could be found in the items list");
  // The bad code stays selected, so the next scan's characters replace it.
  EXPECT_EQ(window->code_box()->selectedText(), "nope");

  // Adjust Quantity with a bad number stays open with the message at its box.
  Scan(*window, "ABC");
  AnswerNextModal([](QWidget* modal) {
    auto* dialog = qobject_cast<SaleValueDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    // The quantity box opens with the row's current quantity.
    EXPECT_EQ(dialog->value_edit()->text(), "1");
    dialog->value_edit()->setText("lots");
    dialog->ok_button()->click();
    // A non-number is refused and the dialog stays open for another try.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(LastBalloonText(), "Please enter a valid new quantity.");
    EXPECT_NE(dialog->findChild<QLabel*>("balloon"), nullptr);
    dialog->value_edit()->setText("3");
    dialog->ok_button()->click();
  });
  window->Button("Adjust Quantity")->click();
  EXPECT_EQ(Row(*window, 0)[kQuantityColumn], "3");

  // Adjust Price (administrators): the description must not be empty.
  AnswerNextModal([](QWidget* modal) {
    auto* dialog = qobject_cast<SaleValueDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    dialog->description_edit()->clear();
    dialog->ok_button()->click();
    // Adjust Price is available because this till is logged on as the administrator.
    EXPECT_EQ(LastBalloonText(), "Please enter an item description.");
    EXPECT_EQ(dialog->focusWidget(), dialog->description_edit());
    dialog->reject();
  });
  window->Button("Adjust Price")->click();

  // The manual item dialog: the first failing check, at its field.
  AnswerNextModal([](QWidget* modal) {
    auto* dialog = qobject_cast<ManualItemDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    // Codes are compared without case, so "abc" clashes with the catalogue's ABC.
    dialog->code_edit()->setText("abc");  // a catalogue code
    dialog->description_edit()->setText("Thing");
    dialog->enter_button()->click();
    EXPECT_EQ(LastBalloonText(), "An item with the same code already exists in 'Items List'.");
    EXPECT_EQ(dialog->focusWidget(), dialog->code_edit());
    dialog->reject();
  });
  window->Button("Manual Item Entry")->click();

  // Shipping: a negative amount is refused, 0 removes the row.
  AnswerNextModal([](QWidget* modal) {
    auto* dialog = qobject_cast<SaleValueDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Shipping");
    dialog->value_edit()->setText("-1");
    dialog->ok_button()->click();
    EXPECT_EQ(LastBalloonText(), "Please enter a valid shipping cost.");
    dialog->value_edit()->setText("4.00");
    dialog->ok_button()->click();
  });
  window->Button("Shipping")->click();
  // The shipping cost shows as its own totals line.
  EXPECT_TRUE(window->TotalsLines().contains("Shipping:|$4.00"));

  // The payment dialog: a negative amount, then an overpayment.
  AnswerNextModal([](QWidget* modal) {
    auto* dialog = qobject_cast<PaymentDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    dialog->amount_edit()->setText("-5");
    dialog->add_button()->click();
    EXPECT_EQ(LastBalloonText(),
              "Amount must be positive value. Enter a proper currency value for Amount Tendered.");
    EXPECT_EQ(dialog->payments_list()->topLevelItemCount(), 0);
    dialog->amount_edit()->setText("100.00");
    dialog->add_button()->click();
    // 3 × 19.99 = 59.97 plus 4.00 shipping is 63.97; 100.00 tendered gives 36.03 change.
    EXPECT_EQ(dialog->change_label()->text(), "$36.03");
    EXPECT_TRUE(dialog->change_label()->isVisibleTo(dialog));
    dialog->amount_edit()->setText("1.00");
    dialog->add_button()->click();
    // Once the sale is fully covered, a further payment is refused.
    EXPECT_EQ(LastBalloonText(), "Overpayment not allowed.");
    dialog->cancel_button()->click();  // "Cancel Payments" is not answered: stays open
    EXPECT_TRUE(dialog->isVisible());
    dialog->done(QDialog::Rejected);
  });
  window->Button("Pay...")->click();
  // The cancel question went to the prompter, which had no answer queued for it.
  EXPECT_EQ(prompter_.log().back(),
            "? Cancel Payments | Do you want to cancel the payment(s)? | Remove Payments | No");
  // No sale was stored, so the sale still has no code.
  EXPECT_TRUE(window->screen().sale().code.empty());
}

// After the row's price changes to 18.00, scanning ABC again asks before merging; answered No, the
// items stay on separate rows.
TEST_F(SalesUiTest, QuestionsAreAnsweredThroughThePrompter) {
  auto window = Till(admin_);
  Scan(*window, "ABC");
  // The price changed on the row: adding the item again asks to merge.
  AnswerNextModal([](QWidget* modal) {
    auto* dialog = qobject_cast<SaleValueDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    dialog->value_edit()->setText("18.00");
    dialog->ok_button()->click();
  });
  window->Button("Adjust Price")->click();
  // The answer is queued before the scan that asks the question.
  prompter_.Answer("No, Keep It Separate");
  Scan(*window, "ABC");
  ASSERT_EQ(prompter_.log().size(), 1u);
  EXPECT_EQ(prompter_.log()[0],
            "? Merge Items | Do you want to merge this item even if there are minor differences? "
            "| Yes, Merge | No, Keep It Separate");
  ASSERT_EQ(window->rows_list()->topLevelItemCount(), 2);

  // Delete from the row menu, confirmed.
  prompter_.Clear();
  // The caller owns the returned menu, deleted once its action has run.
  QMenu* menu = window->BuildRowMenu(window.get());
  QAction* remove = MenuAction(menu, "Delete");
  ASSERT_NE(remove, nullptr);
  EXPECT_NE(MenuAction(menu, "Adjust Quantity"), nullptr);
  EXPECT_NE(MenuAction(menu, "Adjust Discount"), nullptr);
  prompter_.Answer("Delete");
  remove->trigger();
  delete menu;
  EXPECT_EQ(prompter_.log().at(0),
            "? Confirm Delete | Are you sure you want to remove the item from the transaction? | "
            "Delete | Cancel");
  ASSERT_EQ(window->rows_list()->topLevelItemCount(), 1);
  // The row left is the one with the adjusted 18.00 price.
  EXPECT_EQ(Row(*window, 0)[kUnitValueColumn], "$18.00");

  // Voiding an unfinished sale is kept when the user cancels.
  prompter_.Clear();
  prompter_.Answer("Cancel");
  // Answered Cancel, the sale and its row stay.
  window->Button("New Transaction")->click();
  EXPECT_EQ(window->rows_list()->topLevelItemCount(), 1);
  EXPECT_EQ(prompter_.log().at(0),
            "? Confirm Clear Transaction | Are you sure you want to void the current "
            "transaction? | Void transaction | Cancel");
}

TEST_F(SalesUiTest, DraftsAreSavedAndOpenedThroughThePicker) {
  auto window = Till(clerk_);
  Scan(*window, "XYZ");
  prompter_.Answer("Save Draft");
  window->Button("Save As Draft")->click();
  // Saving as a draft clears the screen for a new sale.
  EXPECT_EQ(window->rows_list()->topLevelItemCount(), 0);

  std::string draft;
  AnswerNextModal([&draft](QWidget* modal) {
    auto* picker = qobject_cast<TransactionListWindow*>(modal);
    ASSERT_NE(picker, nullptr);
    // Rows are read only after the list has loaded.
    picker->WaitForLoad();
    ASSERT_EQ(picker->RowCount(), 1);
    draft = picker->CellText(0, 0).toStdString();
    EXPECT_EQ(picker->CellText(0, 2), "Sam Clerk");
    // The draft's value is the gadget's 5.00.
    EXPECT_EQ(picker->CellText(0, 3), "$5.00");
    picker->SelectRows({0});
    picker->RunAction(ListAction::kSelect);
  });
  window->Button("Open Draft")->click();
  // Draft keys begin with "DFT".
  EXPECT_EQ(draft.rfind("DFT", 0), 0u);
  ASSERT_EQ(window->rows_list()->topLevelItemCount(), 1);
  EXPECT_EQ(Row(*window, 0)[kCodeColumn], "XYZ");
  EXPECT_TRUE(Record::Exists(folder().drafts_path(), draft)) << "kept until paid or voided";
  prompter_.Answer("Void transaction");
  window->Button("New Transaction")->click();
  // Voiding the reopened sale also deletes its draft.
  EXPECT_FALSE(Record::Exists(folder().drafts_path(), draft));
}

TEST_F(SalesUiTest, GiftCardsAreSoldCheckedAndSpent) {
  testing::AllowGiftCards(data_folder());
  // The old card holds 300, shown as $3.00.
  ASSERT_TRUE(IssueGiftCard(data_folder(), "OLD", 300));
  auto window = Till(clerk_);
  ASSERT_TRUE(window->Button("Gift Card")->isVisibleTo(window.get()));

  AnswerNextModal([](QWidget* modal) {
    auto* dialog = qobject_cast<GiftCardsDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    dialog->check_choice()->setChecked(true);
    // In check mode the amount box is hidden and the action button reads Retrieve.
    EXPECT_FALSE(dialog->amount_edit()->isVisibleTo(dialog));
    EXPECT_EQ(dialog->action_button()->text(), "Retrieve");
    dialog->code_edit()->setText("OLD");
    dialog->action_button()->click();
    EXPECT_EQ(dialog->result_label()->text(), "Gift Card Balance: $3.00");
    dialog->issue_choice()->setChecked(true);
    dialog->code_edit()->setText("NEW1");
    dialog->amount_edit()->setText("0");
    dialog->action_button()->click();
    // A zero value is refused; the dialog stays open for the 25.00 below.
    EXPECT_EQ(LastBalloonText(),
              "Please enter the gift card value, the value should be greater than zero.");
    dialog->amount_edit()->setText("25.00");
    dialog->action_button()->click();
  });
  window->Button("Gift Card")->click();
  ASSERT_EQ(window->rows_list()->topLevelItemCount(), 1);
  // Selling a new card adds it as an untaxed row for its value.
  EXPECT_EQ(Row(*window, 0), (QStringList{"", "1", "Gift Card", "Gift Card: NEW1", "$25.00",
                                          "0.00%", "None", "$25.00"}));

  // Paying 5.00 of it with the old card: the code comes from "Apply Gift Card".
  prompter_.Answer("Apply");
  // Queued answers are used in order by the questions the payment asks.
  prompter_.Answer("Apply Payment");
  AnswerNextModal([this](QWidget* modal) {
    auto* dialog = qobject_cast<PaymentDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    dialog->ChooseMethod("Gift Card");
    dialog->amount_edit()->setText("5.00");
    // Queued inside the payment answer, before Add, because Add opens the gift card code dialog.
    AnswerNextModal([](QWidget* inner) {
      auto* ask = qobject_cast<ApplyGiftCardDialog*>(inner);
      ASSERT_NE(ask, nullptr);
      ask->code_edit()->setText("OLD");
      ask->apply_button()->click();
    });
    dialog->add_button()->click();
    ASSERT_EQ(dialog->payments_list()->topLevelItemCount(), 1);
    EXPECT_EQ(dialog->payments_list()->topLevelItem(0)->text(0), "Gift Card (Ref: OLD)");
    // 5.00 was asked but the card held 3.00; with "Apply" chosen, 3.00 is taken and the card
    // empties.
    EXPECT_EQ(dialog->payments_list()->topLevelItem(0)->text(1), "$3.00");
    EXPECT_EQ(GiftCardBalance(data_folder(), "OLD"), 0);
    dialog->ChooseMethod("Cash");
    dialog->record_button()->click();
    // Closes the dialog if Record did not, so the test cannot hang.
    if (dialog->isVisible()) dialog->done(QDialog::Rejected);
  });
  window->Button("Pay...")->click();
  EXPECT_EQ(prompter_.log().at(0),
            "? Insufficient Funds | This gift card only has $3.00. Apply this amount to the "
            "purchase? | Apply | No | Cancel");
  EXPECT_EQ(window->screen().sale().code, "10000");
  // The new card holds its 25.00 only once the sale is recorded.
  EXPECT_EQ(GiftCardBalance(data_folder(), "NEW1"), 2500);
}

TEST_F(SalesUiTest, KeypadAndRefundCaptions) {
  // The true argument opens a refund session for 1234, which the captions below show.
  PaymentSession session = OpenPaymentSession(folder(), 1234, "Cash", true, prompter_, nullptr, {});
  PaymentDialog dialog(session);
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "Process Refund");
  EXPECT_EQ(dialog.add_button()->text(), "&Add Refund");  // Alt+A
  EXPECT_EQ(dialog.record_button()->text(), "Record");
  EXPECT_EQ(dialog.payments_list()->headerItem()->text(0), "Refund Method");
  EXPECT_EQ(dialog.payments_list()->headerItem()->text(1), "Amount Applied");
  QStringList labels;
  for (QLabel* label : dialog.findChildren<QLabel*>()) labels << label->text();
  EXPECT_TRUE(labels.contains("Total Refund Due:"));
  EXPECT_TRUE(labels.contains("Refund Amount:"));
  EXPECT_TRUE(labels.contains("Refund Reference:"));
  // The card method is never offered for a refund.
  EXPECT_TRUE(dialog.method_list()->findItems("Credit", Qt::MatchContains).isEmpty());

  // The keypad types into the amount and its toggle is remembered.
  EXPECT_TRUE(dialog.keypad()->isVisible());
  EXPECT_EQ(dialog.keypad_button()->text(), "Hide Keypad");
  // KeyC clears the amount first; then 1, 2, . and 5 type "12.5".
  dialog.keypad()->findChild<QPushButton*>("KeyC")->click();
  for (const char* key : {"Key1", "Key2", "Key.", "Key5"}) {
    dialog.keypad()->findChild<QPushButton*>(key)->click();
  }
  EXPECT_EQ(dialog.amount_edit()->text(), "12.5");
  dialog.keypad_button()->click();
  EXPECT_FALSE(dialog.keypad()->isVisible());
  EXPECT_EQ(dialog.keypad_button()->text(), "Show Keypad");
  // The options record is read with its cipher key; the keypad field, defaulting to 1 when unset,
  // now holds 0.
  Record options(OptionsRecordCipherKey());
  ASSERT_TRUE(options.Open(TablePath(data_folder(), kMiscTable), kOptionsRecord));
  EXPECT_EQ(options.GetInt(kShowVKeyPadField, 1), 0);
  options.Close();

  // A new dialog reads the stored setting and opens with the keypad hidden.
  PaymentSession next = OpenPaymentSession(folder(), 100, "Cash", false, prompter_, nullptr, {});
  PaymentDialog hidden(next);
  hidden.show();
  EXPECT_FALSE(hidden.keypad()->isVisible());
  EXPECT_EQ(hidden.keypad_button()->text(), "Show Keypad");
  hidden.done(QDialog::Rejected);
  // Both dialogs are closed with done before they are destroyed.
  dialog.done(QDialog::Rejected);
}

TEST_F(SalesUiTest, TheCustomerDisplayMirrorsTheSaleAndAsksWhenTheScreenCloses) {
  QWidget owner;
  SalesScreenHost host(folder(), prompter_, &owner);
  host.SetDualScreen(true);
  ASSERT_NE(host.customer_display(), nullptr);
  EXPECT_EQ(host.customer_display()->windowTitle(), "Transaction Details");
  // Opening the display leaves a mark in the business folder, removed when the display is closed.
  EXPECT_TRUE(CustomerWindowMarkedOpen(data_folder()));

  TransactionWindow* window = host.OpenSalesScreen(clerk_);
  Scan(*window, "ABC");
  Scan(*window, "ABC");
  CustomerDisplay* display = host.customer_display();
  ASSERT_EQ(display->rows_list()->topLevelItemCount(), 1);
  // Two ABC scans show as one row of quantity 2 on the display, totalling 39.98.
  EXPECT_EQ(display->rows_list()->topLevelItem(0)->text(0), "2");
  EXPECT_EQ(display->rows_list()->topLevelItem(0)->text(1), "Widget");
  EXPECT_EQ(display->PanelTexts(), QStringList{"Total: |$39.98"});

  // Leaving the screen: void the sale, keep the display.
  prompter_.Answer("Void transaction");
  prompter_.Answer("Keep dual screen open");
  ASSERT_TRUE(host.CloseSalesScreen());
  EXPECT_EQ(prompter_.log().back(),
            "? Dual Screen Mode | The dual screen mode Transaction Details window is currently "
            "open.\n\nDo you want to close the dual screen as well? | Close dual screen | Keep "
            "dual screen open");
  ASSERT_TRUE(host.dual_screen_open());
  // The kept display is emptied once the sale is voided.
  EXPECT_EQ(display->rows_list()->topLevelItemCount(), 0);

  // Closing the display removes the mark.
  host.SetDualScreen(false);
  EXPECT_FALSE(host.dual_screen_open());
  EXPECT_FALSE(CustomerWindowMarkedOpen(data_folder()));
}

// Everything the pole display was sent so far (bounded wait).
std::string Drain(int master) {
  std::string got;
  char buffer[512];
  pollfd p{master, POLLIN, 0};
  while (poll(&p, 1, 200) == 1) {
    ssize_t n = read(master, buffer, sizeof buffer);
    // A read error or end of file also stops the loop.
    if (n <= 0) break;
    got.append(buffer, n);
  }
  return got;
}

TEST_F(SalesUiTest, ACashSalePrintsOnTheReceiptPrinterOpensTheDrawerAndThePoleFollows) {
  // A pseudo-terminal: its slave path serves as the pole display device, so what the screen sends
  // to the pole can be read from the master.
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  FakePrinter printer;
  Record settings;
  settings.OpenOrNew(TablePath(data_folder(), kMiscTable), kReceiptPrinterRecord);
  settings.SetInt(kPrinterKindKey, static_cast<int>(PrinterKind::kNetwork));
  settings.SetText(kPrinterHostKey, "127.0.0.1");
  settings.SetText(kPrinterPortKey, std::to_string(printer.port()));
  settings.SetText(kPoleDeviceKey, ptsname(master));
  ASSERT_TRUE(settings.Flush().ok());

  QWidget owner;
  SalesScreenHost host(folder(), prompter_, &owner);
  TransactionWindow* window = host.OpenSalesScreen(clerk_);
  // The welcome line is padded to 20 characters: 6 spaces, 7 letters, 7 spaces.
  EXPECT_NE(Drain(master).find("      Welcome       "), std::string::npos);
  Scan(*window, "ABC");
  std::string ringing = Drain(master);
  EXPECT_NE(ringing.find("Widget"), std::string::npos) << ringing;
  EXPECT_NE(ringing.find("Total"), std::string::npos) << ringing;

  AnswerNextModal([](QWidget* modal) {
    auto* dialog = qobject_cast<PaymentDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    KeyClicks(dialog->amount_edit(), "20");
    KeyClick(dialog->amount_edit(), Qt::Key_Return);
    if (dialog->isVisible()) dialog->done(QDialog::Rejected);
  });
  window->Pay();
  ASSERT_EQ(window->screen().sale().code, "10000");
  std::string paid = Drain(master);
  // 20.00 − 19.99 = 0.01 shown as change on the pole.
  EXPECT_NE(paid.find("Change         $0.01"), std::string::npos) << paid;

  // The receipt went to the printer on its own thread, with one pulse.
  const std::string& bytes = printer.Received();
  // The receipt begins with ESC @, the ESC/POS initialise command.
  EXPECT_EQ(bytes.rfind("\x1b@", 0), 0u);
  EXPECT_NE(bytes.find("Widget"), std::string::npos);
  // First and last occurrence at the same place means at most one drawer pulse; the next line
  // checks there is one.
  EXPECT_EQ(bytes.find(EscPosDrawerPulse()), bytes.rfind(EscPosDrawerPulse()));
  EXPECT_NE(bytes.find(EscPosDrawerPulse()), std::string::npos);
  // The receipt ends with the cut command.
  EXPECT_EQ(bytes.substr(bytes.size() - 3), kEscPosCut);
  EXPECT_TRUE(prompter_.log().empty());
  close(master);
}

}  // namespace
}  // namespace zentil::testing
