/*
 * Tests RefundScreen: bringing in a stored sale's lines minus what earlier processed refunds of
 * that sale took, picking rows from a browsed sale, adding catalogue coupons and manual items,
 * keeping quantity and unit value changes within what was sold, and processing into a stored,
 * read-only refund that queues returned stock. The fixture stores staff "7" as a salesperson, and
 * its helpers write paid sales and refunds straight into the transaction and refund tables after
 * recomputing their totals; a refund is tied to its sale through kOriginalTranKeyField. NewScreen
 * selects staff 7, whose name is saved with a processed refund. Quantities reduces the rows to
 * "code xquantity" so whole screens can be compared at once.
 */
#include "sales/refund_screen.h"

#include <gtest/gtest.h>

#include <memory>

#include "catalogue/item_record.h"
#include "log/activity_log.h"
#include "money/business.h"
#include "people/staff.h"
#include "sales/totals.h"
#include "sales/transaction_record.h"
#include "sales/transaction_store.h"
#include "store/record.h"
#include "store/record_enumerator.h"
#include "store/table.h"
#include "support/sale_lines.h"
#include "support/test_env.h"

namespace zentil {
namespace {

using testing::Coupon;
using testing::Item;
using testing::ScriptedPrompter;

class RefundScreenTest : public testing::ZentilTest {
 protected:
  void SetUp() override {
    ZentilTest::SetUp();
    folder_ = std::make_unique<Business>(data_folder());
    Record staff;
    staff.NewWithKey(TablePath(data_folder(), kStaffTable), "7");
    staff.SetText(kStaffFirstNameField, "Ann");
    staff.SetText(kStaffLastNameField, "Lee");
    staff.SetInt(kStaffPrivilegesField, kSalespersonLevel);
    ASSERT_TRUE(staff.Flush().ok());
  }

  // Stores a paid sale with `lines` under `code`.
  void StoreSale(const std::string& code, std::vector<SaleLine> lines, Money shipping = 0) {
    Transaction sale;
    sale.lines = std::move(lines);
    sale.shipping = shipping;
    sale.status = kStatusPaid;
    TotalsContext context = LoadTotalsContext(data_folder());
    // Totals are recomputed before writing, so the stored totals match the lines.
    RecomputeTotals(sale, context);
    Record record;
    record.NewWithKey(folder().transactions_path(), code);
    WriteTransactionFields(record, sale, context.taxes, 2, clock().Now(), {});
    ASSERT_TRUE(record.Flush().ok());
  }

  // Stores a processed refund of `sale` with `lines`.
  void StoreRefund(const std::string& code, const std::string& sale, std::vector<SaleLine> lines,
                   int status = kStatusPaid) {
    Transaction refund;
    refund.lines = std::move(lines);
    refund.status = status;
    TotalsContext context = LoadTotalsContext(data_folder());
    RecomputeTotals(refund, context);
    Record record;
    record.NewWithKey(folder().refunds_path(), code);
    WriteTransactionFields(record, refund, context.taxes, 2, clock().Now(), {});
    // This link is what ties a refund to its sale; refunds linked to other codes are not counted
    // against it.
    record.SetText(kOriginalTranKeyField, sale);
    ASSERT_TRUE(record.Flush().ok());
  }

  // A catalogue record valued at 500 with the given type and discount; it is also marked as used
  // and given an expiry date, which the coupon tests accept anyway.
  void AddCatalogue(const std::string& code, int type, double discount, int discount_type = 0) {
    Record item;
    item.NewWithKey(ItemsTablePath(data_folder()), code);
    item.SetText(kItemDescriptionField, code + " desc");
    item.SetInt64(kItemValueField, 500);
    item.SetInt(kItemTypeField, type);
    item.SetDouble(kItemDiscountField, discount);
    item.SetInt(kItemDiscountTypeField, discount_type);
    item.SetText(kItemExpiryDateField, "2020-01-01");
    item.SetInt(kItemIsUsedField, 1);
    ASSERT_TRUE(item.Flush().ok());
  }

  std::unique_ptr<RefundScreen> NewScreen() {
    auto screen = std::make_unique<RefundScreen>(folder(), prompter_);
    screen->SetSalesperson("7");
    return screen;
  }

  std::vector<std::string> Quantities(const RefundScreen& screen) {
    std::vector<std::string> rows;
    for (const SaleRow& row : screen.Rows()) {
      rows.push_back(row.columns[kCodeColumn] + " x" + row.columns[kQuantityColumn]);
    }
    return rows;
  }

  const Business& folder() { return *folder_; }
  std::unique_ptr<Business> folder_;
  ScriptedPrompter prompter_;
};

// Worked case: A sold 4; RFD1 took 1 and RFD2 took 2 (both A lines count, even the one at 900),
// leaving 1. RFD3 is a draft and RFD4 refunds another sale, so neither counts. The total is 1000 +
// 200 = 1200.
TEST_F(RefundScreenTest, EarlierPartialRefundsLeaveTheRemainderAndNameTheRefunds) {
  StoreSale("10000", {Item("A", 1000, 4), Item("B", 200, 1)});
  StoreRefund("RFD1", "10000", {Item("A", 1000, 1)});
  StoreRefund("RFD2", "10000", {Item("A", 1000, 1), Item("A", 900, 1)});  // every line counts
  StoreRefund("RFD3", "10000", {Item("A", 1000, 1)}, kStatusDraft);       // not processed
  StoreRefund("RFD4", "10099", {Item("A", 1000, 1)});                     // another sale

  auto screen = NewScreen();
  EXPECT_FALSE(screen->AddTransaction("10000"));
  ASSERT_EQ(prompter_.log().size(), 1u);
  EXPECT_EQ(prompter_.log()[0],
            "! Refund Item | The item '(A) A desc' was previously partially refunded in the "
            "refund(s): RFD1,RFD2.\nOnly the remaining quantity will be shown.");
  EXPECT_EQ(Quantities(*screen), (std::vector<std::string>{"A x1", "B x1"}));
  EXPECT_EQ(screen->bound_sale(), "10000");
  EXPECT_EQ(screen->refund().totals.total, 1200);
}

// After a full refund, "No" leaves no rows, so the screen is not bound to the sale; "Yes" brings
// all 3 back.
TEST_F(RefundScreenTest, AFullyRefundedLineIsAskedAboutAndComesBackWhole) {
  StoreSale("10000", {Item("A", 1000, 3)});
  StoreRefund("RFD1", "10000", {Item("A", 1000, 3)});
  const std::string question =
      "? Refund Item | The item '(A) A desc' was previously fully refunded in the refund(s): "
      "RFD1.\nDo you wish to refund the item again? | Yes | No";

  auto screen = NewScreen();
  prompter_.Answer("No");
  screen->AddTransaction("10000");
  EXPECT_EQ(prompter_.log().at(0), question);
  EXPECT_TRUE(screen->Rows().empty());
  EXPECT_EQ(screen->bound_sale(), "") << "nothing brought in clears the window";

  prompter_.Answer("Yes");
  screen->AddTransaction("10000");
  EXPECT_EQ(Quantities(*screen), (std::vector<std::string>{"A x3"}));
}

// A blank code is refused at the code field and an unknown code is reported in a message. With
// lines already shown, a new code first asks to void them, and "Cancel" keeps the current lines.
TEST_F(RefundScreenTest, CodeFieldRefusalsAndTheVoidQuestion) {
  StoreSale("10000", {Item("A", 1000, 1)});
  auto screen = NewScreen();
  std::optional<FieldError> error = screen->AddTransaction("  ");
  ASSERT_TRUE(error);
  EXPECT_EQ(error->field, kRefundCodeField);
  EXPECT_EQ(error->message,
            "Please enter a valid transaction code. You can also browse for items by clicking "
            "'Browse Transaction' button.");

  screen->AddTransaction("99999");
  EXPECT_EQ(prompter_.log().back(),
            "! Transaction Not Found | No transaction with code '99999' could be found in the "
            "transaction list. You can also browse for items by clicking 'Browse Transaction' "
            "button.");

  screen->AddTransaction("10000");
  prompter_.Clear();
  prompter_.Answer("Cancel");
  screen->AddTransaction("99999");
  EXPECT_EQ(prompter_.log().size(), 1u);
  EXPECT_EQ(prompter_.log()[0],
            "? Confirm Clear Transaction | Are you sure you want to void the current "
            "transaction?  To save the transaction, click Cancel and Process Refund. | Void | "
            "Cancel");
  EXPECT_EQ(Quantities(*screen), (std::vector<std::string>{"A x1"})) << "declining keeps the lines";
}

// The browsed sale adds a Shipping row after the item rows, index 3 here, with tax "None". A
// coupon alone is refused; an item picked without its coupon only warns. Shipping comes in only
// when its row is selected: 1000 - 100 + 500.
TEST_F(RefundScreenTest, BrowsingBringsInOnlyTheSelectedRows) {
  AddCatalogue("OFF", kItemTypeCoupon, 1.0);
  StoreSale("10000", {Item("A", 1000, 1), Coupon("OFF", 100), Item("B", 300, 2)}, 500);
  BrowseSale browse;
  ASSERT_TRUE(LoadBrowseSale(folder(), "10000", &browse));
  ASSERT_EQ(browse.rows.size(), 4u);
  EXPECT_EQ(browse.rows[3].columns[kDescriptionColumn], "Shipping");
  EXPECT_EQ(browse.rows[3].columns[kTaxColumn], "None");

  auto screen = NewScreen();
  EXPECT_FALSE(screen->RefundSelected(browse, {}));
  EXPECT_EQ(prompter_.log().back(), "! Error | No items are selected.");
  EXPECT_FALSE(screen->RefundSelected(browse, {1}));
  EXPECT_EQ(prompter_.log().back(),
            "! Error | Select an item other than a coupon in order to issue a refund.");

  prompter_.Clear();
  EXPECT_TRUE(screen->RefundSelected(browse, {2}));
  EXPECT_EQ(prompter_.log(),
            (std::vector<std::string>{"! Refund Item | The coupon '(OFF) OFF desc' was not "
                                      "selected, so it will not be applied to the refund price."}));
  EXPECT_EQ(Quantities(*screen), (std::vector<std::string>{"B x2"}));
  EXPECT_EQ(screen->refund().shipping, 0);

  // ConfirmBrowse asks before replacing the current lines, and "Void" lets the second selection go
  // ahead.
  prompter_.Answer("Void");
  EXPECT_TRUE(screen->ConfirmBrowse());
  EXPECT_TRUE(screen->RefundSelected(browse, {0, 1, 3}));
  EXPECT_EQ(Quantities(*screen), (std::vector<std::string>{"A x1", "OFF x1"}));
  EXPECT_EQ(screen->refund().shipping, 500);
  EXPECT_EQ(screen->refund().totals.total, 1000 - 100 + 500);
}

// A is sold on two lines (2 at 1000, 1 at 900); RFD1's 1 is taken from the first A line only, so
// the rows are A x1, B x1, A x1.
TEST_F(RefundScreenTest, AdjustingStaysWithinTheSale) {
  StoreSale("10000", {Item("A", 1000, 2), Item("B", 300, 1), Item("A", 900, 1)});
  StoreRefund("RFD1", "10000", {Item("A", 1000, 1)});
  auto screen = NewScreen();
  // The earlier refund is set against the first line of the code only; the
  // second comes in whole, without a question.
  screen->AddTransaction("10000");
  EXPECT_EQ(prompter_.log(),
            (std::vector<std::string>{"! Refund Item | The item '(A) A desc' was previously "
                                      "partially refunded in the refund(s): RFD1.\nOnly the "
                                      "remaining quantity will be shown."}));
  ManualItemForm manual;
  manual.code = "X";
  manual.description = "Extra";
  manual.value_text = "1.00";
  ASSERT_FALSE(screen->AddManualItem(manual));
  // AddManualItem returns no error on success.
  ASSERT_EQ(Quantities(*screen), (std::vector<std::string>{"A x1", "B x1", "A x1", "X x1"}));
  // A manual line whose total would pass the money cap is refused, as at the sale.
  ManualItemForm huge = manual;
  huge.code = "Y";
  huge.quantity_text = "9999999";
  huge.value_text = "99999999.99";
  std::optional<FieldError> too_much = screen->AddManualItem(huge);
  ASSERT_TRUE(too_much);
  // Even though the value drives the total past the cap, the refusal is reported as a quantity
  // error.
  EXPECT_EQ(too_much->message, "Please enter a valid quantity.");
  EXPECT_EQ(Quantities(*screen).size(), 4u);

  // No row goes above the sold quantity of its code; above what earlier
  // refunds left of the code (2, one of it on row 3) the salesperson is
  // asked, and no answer keeps the row.
  EXPECT_FALSE(screen->AdjustQuantity(0, "2"));
  EXPECT_EQ(prompter_.log().back(),
            "? Refund Item | The item '(A) A desc' was previously partially refunded in the "
            "refund(s): RFD1.\nOnly 2 of the 3 sold is left to refund. Do you wish to refund the "
            "item again? | Yes | No");
  EXPECT_EQ(Quantities(*screen)[0], "A x1");
  std::optional<FieldError> error = screen->AdjustQuantity(0, "3.5");
  ASSERT_TRUE(error);
  EXPECT_EQ(error->message, "New quantity can not be more than actual sold quantity.");
  EXPECT_EQ(screen->AdjustQuantity(0, "-1")->message, "Please enter a valid new quantity.");
  EXPECT_TRUE(screen->AdjustQuantity(3, "1")) << "a code the sale does not have";
  EXPECT_FALSE(screen->AdjustQuantity(3, "0"));
  EXPECT_EQ(screen->AdjustQuantity(1, "abc")->message, "Please enter a valid new quantity.");

  // The unit value limit is the first sale line of the code.
  error = screen->AdjustUnitValue(2, "$10.01");
  ASSERT_TRUE(error);
  EXPECT_EQ(error->title, "Error");
  EXPECT_EQ(error->message, "New unit value can not be more than original unit value.");
  EXPECT_FALSE(screen->AdjustUnitValue(2, "$10.00"));
  EXPECT_EQ(screen->Rows()[2].columns[kUnitValueColumn], "$10.00");
  EXPECT_EQ(screen->AdjustUnitValue(1, "-1")->message, "The item value must be positive.");
}

TEST_F(RefundScreenTest, CouponsFromTheCatalogueAndTheirAdjustRefusals) {
  // TENPCT is a percent coupon and FIVE an amount coupon and both are added; BAD (150 percent) and
  // NEG (negative amount) are refused, each with its own message.
  AddCatalogue("TENPCT", kItemTypeCoupon, 10, kCouponDiscountPercent);  // expired and used
  AddCatalogue("FIVE", kItemTypeCoupon, 5, kCouponDiscountAmount);
  AddCatalogue("BAD", kItemTypeCoupon, 150, kCouponDiscountPercent);
  AddCatalogue("NEG", kItemTypeCoupon, -1, kCouponDiscountAmount);
  auto screen = NewScreen();
  screen->AddCatalogueItems({"TENPCT", "FIVE", "BAD", "NEG"});
  EXPECT_EQ(prompter_.log(),
            (std::vector<std::string>{
                "! Invalid Coupon | This coupon (BAD') has no funds or is invalid",
                "! Invalid Coupon | This coupon (NEG') has no funds or is invalid"}));
  std::vector<SaleRow> rows = screen->Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].columns[kTaxColumn], "COUPON3");
  EXPECT_EQ(rows[1].columns[kTaxColumn], "COUPON0");

  prompter_.Clear();
  // No coupon's quantity can be adjusted, and a percent coupon's value cannot be either; an amount
  // coupon's unit value can. BeginAdjust returns true only when the adjustment may start.
  EXPECT_FALSE(screen->BeginAdjust(RefundAdjustKind::kQuantity, 1));
  EXPECT_FALSE(screen->BeginAdjust(RefundAdjustKind::kUnitValue, 0));
  EXPECT_TRUE(screen->BeginAdjust(RefundAdjustKind::kUnitValue, 1));
  EXPECT_EQ(prompter_.log(),
            (std::vector<std::string>{
                "! Editing Not Allowed | Editing a coupon is not allowed. However, you may adjust "
                "the Unit Value for items.",
                "! Error | Adjusting discount for a coupon in percentage is not allowed."}));
}

// The same code with the same description adds a second row; the same code with a different
// description is refused and leaves the rows as they were.
TEST_F(RefundScreenTest, ManualItemsWithAnExistingCode) {
  auto screen = NewScreen();
  ManualItemForm form;
  form.code = "M1";
  form.description = "Mug";
  form.value_text = "2.00";
  ASSERT_FALSE(screen->AddManualItem(form));
  ASSERT_FALSE(screen->AddManualItem(form));
  EXPECT_EQ(screen->Rows().size(), 2u) << "same code and description: a second row";
  form.description = "Cup";
  ASSERT_FALSE(screen->AddManualItem(form));
  EXPECT_EQ(screen->Rows().size(), 2u);
  EXPECT_EQ(prompter_.log().back(),
            "! Error adding manual item | An item with the same code, but different description, "
            "already exists in the current transaction.");
}

TEST_F(RefundScreenTest, ProcessingStoresTheRefundQueuesStockAndASecondRefundSeesIt) {
  {
    // Enables the client option in the options record, so processing asks about sending the
    // returned stock on.
    Record options(OptionsRecordCipherKey());
    options.OpenOrNew(TablePath(data_folder(), kMiscTable), kOptionsRecord);
    options.SetInt("ClientEnabled", 1);
    ASSERT_TRUE(options.Flush().ok());
  }
  AddCatalogue("A", kItemTypeItem, 0);
  StoreSale("10000", {Item("A", 1000, 3), Item("B", 250, 2)});

  auto screen = NewScreen();
  screen->AddTransaction("10000");
  ASSERT_FALSE(screen->AdjustQuantity(0, "1"));
  // With no answer queued, the delete question leaves the row in place.
  ASSERT_TRUE(screen->DeleteRow(1) == false);  // unanswered: kept
  prompter_.Answer("Delete");
  ASSERT_TRUE(screen->DeleteRow(1));
  ASSERT_TRUE(screen->CanProcess());
  PaymentSession session = screen->BeginProcess(nullptr, nullptr);
  // A cut to 1 and B deleted leaves 1000 due.
  EXPECT_EQ(session.amount_due(), 1000);
  EXPECT_EQ(session.selected_method(), "Cash");
  ASSERT_FALSE(session.AddPayment("Cash", "10.00", ""));
  ASSERT_TRUE(session.Confirm().closed);
  prompter_.Clear();
  prompter_.Answer("Yes, Receive Stock");
  // "Yes, Receive Stock" queues the returned stock. The refund is then stored as RFD1 and the
  // screen becomes read-only.
  ASSERT_TRUE(screen->CompleteProcess(session.Outcome()));
  EXPECT_EQ(prompter_.log().at(0),
            "? Bodrell Synchronization | Do you want to update Bodrell with the returned stock? | "
            "Yes, Receive Stock | No");
  EXPECT_EQ(screen->code(), "RFD1");
  EXPECT_EQ(screen->Title(), "Refund [RFD1]");
  EXPECT_FALSE(screen->editable());

  Record stored;
  ASSERT_TRUE(stored.Open(folder().refunds_path(), "RFD1"));
  EXPECT_EQ(stored.GetText(kOriginalTranKeyField), "10000");
  EXPECT_EQ(stored.GetText(kSalesPersonField), "Ann Lee");
  EXPECT_EQ(stored.GetInt(kStatusField), 1);
  EXPECT_EQ(GetTotal(stored), 1000);
  EXPECT_EQ(GetItemCount(stored), 1);
  EXPECT_EQ(GetPaymentMethod(stored, 0), "Cash");
  EXPECT_FALSE(stored.Has(kCustomerKeyField));
  stored.Close();

  Record change;
  int queued = 0;
  // The enumerator loads each sync row into change in turn; only A, at quantity 1, is expected.
  RecordEnumerator walk(TablePath(data_folder(), kSyncItemsTable), change);
  while (walk.Next()) {
    EXPECT_EQ(change.GetText("Name"), "A");
    EXPECT_EQ(change.GetText("Qty"), "1.000000");
    ++queued;
  }
  EXPECT_EQ(queued, 1);
  ItemRecord item;
  ASSERT_TRUE(LoadItem(data_folder(), "A", &item));
  EXPECT_EQ(item.last_used, "2026-03-05");
  EXPECT_NE(testing::ReadFile(LogFolder() + "/2026-03-05 Zentil Point of Sale Software Log.txt")
                .find("======> Refunds Processed. Refunded Amount: $10.00     Refund Code: RFD1"),
            std::string::npos);

  // Read-only now: no adjusting or deleting.
  prompter_.Clear();
  EXPECT_FALSE(screen->BeginAdjust(RefundAdjustKind::kQuantity, 0));
  EXPECT_FALSE(screen->DeleteRow(0));
  EXPECT_EQ(
      prompter_.log(),
      (std::vector<std::string>{
          "! Editing Not Allowed | Adjusting quantity is not allowed.",
          "! Deletion Not Allowed | Deleting the item(s) not allowed from this transaction."}));

  // The second refund of the same sale starts from what is left.
  auto second = NewScreen();
  second->AddTransaction("10000");
  // The second refund subtracts RFD1's 1 A from the 3 sold; B was deleted before processing, so
  // both of its 2 come back.
  EXPECT_EQ(Quantities(*second), (std::vector<std::string>{"A x2", "B x2"}));

  // LoadStored opens a processed refund as a read-only screen with its stored totals.
  RefundScreen reopened(folder(), prompter_);
  ASSERT_TRUE(reopened.LoadStored("RFD1"));
  EXPECT_FALSE(reopened.editable());
  EXPECT_EQ(reopened.refund().totals.total, 1000);
}

// Only ASCII letters and digits are taken, and only on an editable screen (second argument) whose
// code field does not already have the key (third argument).
TEST(RefundKeysTest, LettersAndDigitsGoToTheCodeField) {
  EXPECT_TRUE(RefundCodeFieldTakesKey('a', true, false));
  EXPECT_TRUE(RefundCodeFieldTakesKey('Z', true, false));
  EXPECT_TRUE(RefundCodeFieldTakesKey('7', true, false));
  EXPECT_FALSE(RefundCodeFieldTakesKey('-', true, false));
  EXPECT_FALSE(RefundCodeFieldTakesKey(U'é', true, false));
  EXPECT_FALSE(RefundCodeFieldTakesKey('a', false, false)) << "a stored refund";
  EXPECT_FALSE(RefundCodeFieldTakesKey('a', true, true)) << "already in the field";
}

}  // namespace
}  // namespace zentil
