/*
 * Drives the sales list window, the refunds window and the browse dialog against a fresh business
 * with two staff: Ada, key "1", an administrator, and Sam, key "2", a salesperson. Each sale is
 * built as a Transaction, its totals are recomputed, and it is written as a record dated a given
 * number of days before the clock's now. The windows are then worked by signals, key events and
 * scripted answers, and checked through their models, labels and the refund records they store. A
 * modal answer is set up with AnswerNextModal before the action that opens the modal, and a
 * prompter answer is queued before the key that asks for it.
 */
#include <gtest/gtest.h>

#include <QMenu>

#include "people/staff.h"
#include "sales/totals.h"
#include "sales/transaction_record.h"
#include "sales/transaction_store.h"
#include "store/record.h"
#include "store/table.h"
#include "ui/sales/adjust_dialogs.h"
#include "ui/sales/browse_transactions_dialog.h"
#include "ui/sales/payment_dialog.h"
#include "ui/sales/refunds_window.h"
#include "ui/sales/transaction_list_window.h"
#include "ui_test_support.h"

namespace zentil {
namespace {

class TransactionListsUiTest : public testing::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The first character of the key picks both the name and the privilege level.
    for (const char* key : {"1", "2"}) {
      Record staff;
      staff.NewWithKey(TablePath(data_folder(), kStaffTable), key);
      staff.SetText(kStaffFirstNameField, key[0] == '1' ? "Ada" : "Sam");
      staff.SetText(kStaffLastNameField, "Lee");
      staff.SetInt(kStaffPrivilegesField, key[0] == '1' ? kAdministratorLevel : kSalespersonLevel);
      ASSERT_TRUE(staff.Flush().ok());
    }
  }

  // Every line gets the same unit value and quantity, with no tax, and the sale is paid by one
  // cash payment of its whole total. For example, unit 1000 with quantity 2 on one line gives
  // $20.00.
  void StoreSale(const std::string& code, const std::string& staff, Money unit, double qty,
                 int days_ago,
                 const std::vector<std::pair<std::string, std::string>>& items = {{"A", "Apple"}}) {
    Transaction sale;
    sale.salesperson_key = staff;
    sale.salesperson_name = staff == "1" ? "Ada Lee" : "Sam Lee";
    sale.status = kStatusPaid;
    for (const auto& [item_code, description] : items) {
      SaleLine line;
      line.code = item_code;
      line.description = description;
      line.unit_value = unit;
      line.quantity = qty;
      line.tax_name = "None";
      sale.lines.push_back(line);
    }
    TotalsContext context = LoadTotalsContext(data_folder());
    RecomputeTotals(sale, context);
    Record record;
    record.NewWithKey(folder().transactions_path(), code);
    WriteTransactionFields(record, sale, context.taxes, 2, clock().Now() - days_ago * 86400,
                           {{"Cash", "", sale.totals.total, ""}});
    ASSERT_TRUE(record.Flush().ok());
  }

  // Reads the display text through the window's model row by row. Unlike ColumnTexts it does not
  // wait for the load, so call it after WaitForLoad.
  QStringList Column(const ListWindow& window, int column) {
    QStringList cells;
    for (int r = 0; r < window.model()->rowCount(); ++r) {
      cells << window.model()->data(window.model()->index(r, column), Qt::DisplayRole).toString();
    }
    return cells;
  }
};

TEST_F(TransactionListsUiTest, TheListLoadsOffTheUiThreadAndFollowsPeriodAndSelection) {
  // Sam's 10000 ($5, today) and 10002 ($3, 40 days back) plus Ada's 10001 ($7, today). Sam sees
  // only his two, $8.00 in all.
  StoreSale("10000", "2", 500, 1, 0);
  StoreSale("10001", "1", 700, 1, 0);
  StoreSale("10002", "2", 300, 1, 40);
  const StaffActor clerk{"2", kSalespersonLevel, false};
  TransactionListWindow window(folder(), TransactionListKind::kSales, false, clerk, prompter_);
  EXPECT_EQ(window.windowTitle(), "Zentil Point of Sale Software Transactions List");
  window.WaitForLoad();
  EXPECT_EQ(Column(window, 0), (QStringList{"10000", "10002"})) << "only his own sales";
  EXPECT_EQ(window.status_label()->text(), "2 Transactions. Total $8.00");

  window.period_picker()->period_box()->setCurrentIndex(kPeriodToday);
  // A QComboBox emits activated only on user interaction, not on setCurrentIndex, so the test
  // emits it to make the window reload for the new period.
  emit window.period_picker()->period_box()->activated(kPeriodToday);
  window.WaitForLoad();
  EXPECT_EQ(Column(window, 0), (QStringList{"10000"}));

  // Re-sorting by total and selecting: the status line follows the selection.
  window.period_picker()->period_box()->setCurrentIndex(kPeriodAll);
  emit window.period_picker()->period_box()->activated(kPeriodAll);
  window.WaitForLoad();
  // Column 4 is the total. Ascending order puts 10002 ($3.00) before 10000 ($5.00).
  window.list()->sortByColumn(4, Qt::AscendingOrder);
  EXPECT_EQ(Column(window, 4), (QStringList{"$3.00", "$5.00"}));
  // With rows selected, the status line changes to the "Selected" form and counts only the
  // selection.
  window.list()->selectAll();
  EXPECT_EQ(window.status_label()->text(), "Selected 2 Transactions. Total $8.00");
}

TEST_F(TransactionListsUiTest, ARefundIsTypedBroughtInAndProcessed) {
  // One line of 2 at $10.00, total $20.00.
  StoreSale("10000", "2", 1000, 2, 0);
  RefundsWindow window(folder(), prompter_);
  window.SetLoggedOn("2");
  window.show();
  EXPECT_EQ(window.windowTitle(), "Refunds");
  // Digits typed on the list go to the code field; Enter brings the sale in.
  testing::KeyClicks(window.rows_list(), "10000");
  EXPECT_EQ(window.code_box()->text(), "10000");
  testing::KeyClick(window.code_box(), Qt::Key_Return);
  ASSERT_EQ(window.rows_list()->topLevelItemCount(), 1);
  EXPECT_EQ(window.rows_list()->topLevelItem(0)->text(1), "2");
  EXPECT_TRUE(window.TotalsLines().contains("Total:  $20.00"));

  // The click below blocks inside the dialog's own event loop, so the answer has to be scheduled
  // first. It runs from a timer inside that loop.
  testing::AnswerNextModal([](QWidget* modal) {
    auto* dialog = qobject_cast<PaymentDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Process Refund");
    dialog->Record();
  });
  window.Button("Process Refund")->click();
  // Once processed, the title carries the new refund's key and the code box is disabled, so this
  // refund takes no further sale.
  EXPECT_EQ(window.windowTitle(), "Refund [RFD1]");
  EXPECT_TRUE(Record::Exists(folder().refunds_path(), "RFD1"));
  EXPECT_FALSE(window.code_box()->isEnabled());
}

// After the sale's code is typed the keyboard stays in the code box: Up and
// Down walk the lines, Delete (with the box empty) or F8 drops one, F2 and
// F6 adjust it and F12 processes the refund.
TEST_F(TransactionListsUiTest, RefundLinesAreWorkedByKeys) {
  // Three lines, each 2 at $10.00.
  StoreSale("10000", "2", 1000, 2, 0, {{"A", "Apple"}, {"B", "Bread"}, {"C", "Cake"}});
  RefundsWindow window(folder(), prompter_);
  window.SetLoggedOn("2");
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  window.code_box()->setFocus();
  testing::KeyClicks(window.code_box(), "10000");
  QTest::keyClick(window.code_box(), Qt::Key_Return);
  ASSERT_EQ(window.rows_list()->topLevelItemCount(), 3);
  auto current = [&] {
    QTreeWidgetItem* item = window.rows_list()->currentItem();
    return item == nullptr ? QString() : item->text(kCodeColumn);
  };
  EXPECT_EQ(current(), "A");
  QTest::keyClick(window.code_box(), Qt::Key_Down);
  EXPECT_EQ(current(), "B");

  // The prompt is answered in advance. Delete with the code box empty removes the current line B,
  // and the current line moves on to C.
  prompter_.Answer("Delete");
  QTest::keyClick(window.code_box(), Qt::Key_Delete);
  ASSERT_EQ(window.rows_list()->topLevelItemCount(), 2);
  EXPECT_EQ(current(), "C") << "the next line is chosen";
  // Up moves back to A, and F8 removes it, leaving only C.
  QTest::keyClick(window.code_box(), Qt::Key_Up);
  prompter_.Answer("Delete");
  QTest::keyClick(window.code_box(), Qt::Key_F8);
  ASSERT_EQ(window.rows_list()->topLevelItemCount(), 1);
  EXPECT_EQ(current(), "C");

  testing::AnswerNextModal([](QWidget* modal) {
    auto* dialog = qobject_cast<SaleValueDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Adjust Item Quantity");
    dialog->value_edit()->setText("1");
    dialog->ok_button()->click();
  });
  // F2 opens the quantity dialog. The answer sets the quantity to 1, so only one of the two units
  // is refunded.
  QTest::keyClick(window.code_box(), Qt::Key_F2);
  EXPECT_EQ(window.rows_list()->topLevelItem(0)->text(kQuantityColumn), "1");

  testing::AnswerNextModal([](QWidget* modal) {
    auto* dialog = qobject_cast<PaymentDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    // Return in the amount field accepts the payment as it is offered.
    QTest::keyClick(dialog->amount_edit(), Qt::Key_Return);
  });
  // Offscreen, the window is not handed the keyboard back after a dialog, as
  // a window manager does.
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QTest::keyClick(window.code_box(), Qt::Key_F12);
  EXPECT_EQ(window.windowTitle(), "Refund [RFD1]");
  Record refund;
  ASSERT_TRUE(refund.Open(folder().refunds_path(), "RFD1"));
  // The stored refund holds only C, at quantity 1, so its total is 1 × 1000 cents.
  ASSERT_EQ(GetItemCount(refund), 1);
  EXPECT_EQ(GetItemCode(refund, 0), "C");
  EXPECT_EQ(GetItemQty(refund, 0), 1.0);
  EXPECT_EQ(GetTotal(refund), 1000);
}

TEST_F(TransactionListsUiTest, BrowsingRefundsTheSelectedLines) {
  StoreSale("10000", "2", 1000, 2, 0);
  RefundsWindow window(folder(), prompter_);
  window.SetLoggedOn("2");
  BrowseTransactionsDialog browse(folder(), StaffActor{"2", kSalespersonLevel, false},
                                  window.screen(), &window);
  browse.WaitForLoad();
  ASSERT_EQ(browse.model()->rowCount(), 1);
  // Making the sale current loads its lines into the lower list.
  browse.list()->setCurrentIndex(browse.model()->index(0, 0));
  ASSERT_EQ(browse.lines_list()->topLevelItemCount(), 1);
  browse.SelectAllLines();
  // The dialog is never shown, so its result is read directly. Refresh then shows the line brought
  // into the refunds window's screen, bound to sale 10000.
  browse.RefundSelected();
  EXPECT_EQ(browse.result(), QDialog::Accepted);
  window.Refresh();
  EXPECT_EQ(window.rows_list()->topLevelItemCount(), 1);
  EXPECT_EQ(window.screen().bound_sale(), "10000");
}

}  // namespace
}  // namespace zentil
