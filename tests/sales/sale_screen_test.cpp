/*
 * Exercises the sale screen end to end against a temporary data folder, using fixture helpers that
 * add staff, catalogue items, coupons and gift cards, and a scripted prompter that records every
 * message and question. SaleScreenTest builds a Business over the folder and captures each live
 * log line into log_. Its tests cover merging rows, coupon checks, adjust validation, rights,
 * manual items, shipping, deletion, cutting descriptions, payment, drafts, logon and edits.
 * PaidSaleSafetyTest turns gift cards on and covers the failure paths of a paid sale: a store that
 * fails, recovery at the next start, follow-ups cut short, and amounts past the money cap. A
 * question is answered only when its answer was queued with Answer before the call that asks it.
 */
#include "sales/sale_screen.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/item_record.h"
#include "journal/journal.h"
#include "log/activity_log.h"
#include "people/password.h"
#include "people/staff.h"
#include "platform/utf16.h"
#include "sales/numbering.h"
#include "sales/pending_payment.h"
#include "sales/sale_follow_up.h"
#include "sales/transaction_record.h"
#include "sales/transaction_summaries.h"
#include "store/change_log.h"
#include "store/record.h"
#include "store/record_enumerator.h"
#include "store/secure_text.h"
#include "store/table.h"
#include "support/test_business.h"
#include "support/test_env.h"

namespace zentil {
namespace {

using testing::ScriptedPrompter;

// Each test starts with a fresh Business, an administrator with an empty password, a salesperson
// whose password is "secret", and the catalogue item ABC valued at 1999 cents ($19.99, as
// amount_due shows in the payment test).
class SaleScreenTest : public testing::ZentilTest {
 protected:
  void SetUp() override {
    ZentilTest::SetUp();
    // This runs before AddStaff, so both staff records below are created with that setting already
    // in force.
    testing::UseQuickPasswordHashes(data_folder());
    folder_ = std::make_unique<Business>(data_folder());
    // Notable lines get a "[2] " prefix, so a test can check both the text and the level of a line
    // with one plain string comparison, as the removal and void tests do.
    SetLiveLogListener([this](const std::string&, const std::string& text, uint8_t level) {
      log_.push_back(level == kLogNotable ? "[2] " + text : text);
    });
    // The keys returned here are the staff keys passed to Till, SetLoggedOn and LogOn.
    admin_ = testing::AddStaff(data_folder(), "Ada", "Admin", kAdministratorLevel, "");
    clerk_ = testing::AddStaff(data_folder(), "Sam", "Clerk", kSalespersonLevel, "secret");
    testing::AddItem(data_folder(), "ABC", "Widget", 1999);
  }
  void TearDown() override {
    // The listener lambda captures this, so it is removed before the fixture goes away, and later
    // log lines are no longer pushed into log_.
    SetLiveLogListener(nullptr);
    ZentilTest::TearDown();
  }

  // A till with the administrator logged on.
  std::unique_ptr<SaleScreen> Till(const std::string& key = "") {
    // The prompter's log is the record of everything the screen asked or said; entries look like
    // "! Title | text" for messages and "? Title | text | buttons" for questions.
    auto screen = std::make_unique<SaleScreen>(*folder_, prompter_);
    // An empty key means the administrator, so Till() gives full rights and Till(clerk_) gives the
    // salesperson's rights.
    screen->SetLoggedOn(key.empty() ? admin_ : key);
    return screen;
  }
  std::string Column(const SaleScreen& screen, size_t row, int column) {
    // at() turns a missing row into an exception, which gtest reports as a failure of the test
    // rather than a crash.
    return screen.Rows().at(row).columns[column];
  }
  // Only a whole line matches, including the "[2] " prefix that notable lines carry.
  bool Logged(const std::string& line) {
    for (const std::string& entry : log_) {
      if (entry == line) return true;
    }
    return false;
  }

  std::unique_ptr<Business> folder_;
  ScriptedPrompter prompter_;
  std::vector<std::string> log_;
  std::string admin_;
  std::string clerk_;
};

TEST_F(SaleScreenTest, AddingByCodeIgnoresCaseAndMergesEqualRows) {
  auto till = Till();
  // An empty code returns an error whose message is checked, and adds no row.
  EXPECT_EQ(till->AddItemByCode("")->message, "Please enter a valid item code.");
  // The lower-case scan finds ABC; the second scan merges into the same row, so quantity 2 gives 2
  // × 1999 = 3998, shown as "$39.98".
  ASSERT_EQ(till->AddItemByCode("abc"), std::nullopt);
  ASSERT_EQ(till->AddItemByCode("ABC"), std::nullopt);
  ASSERT_EQ(till->Rows().size(), 1u);
  // The expected columns in order are: blank, quantity, code, description, unit value, discount,
  // tax and line total.
  EXPECT_EQ(till->Rows()[0].columns, (std::array<std::string, 8>{"", "2", "ABC", "Widget", "$19.99",
                                                                 "0.00%", "None", "$39.98"}));
  EXPECT_TRUE(till->Rows()[0].selected);
  // No question was asked, because the merged row still matched the catalogue values.
  EXPECT_TRUE(prompter_.log().empty());
  EXPECT_TRUE(Logged("Item added. Item: Widget; Code: ABC"));
  EXPECT_TRUE(Logged("Quantity increased to 2.000000. Item code: ABC"));
  EXPECT_TRUE(Logged("New total: $39.98"));

  // An unknown code is said at the code box, never in a box that would
  // swallow the next scan; the sale is left as it was.
  std::optional<FieldError> unknown = till->AddItemByCode(" nope ");
  // The error names the code box field, and the code in the message has been trimmed of its
  // surrounding spaces.
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->field, kItemCodeBoxField);
  EXPECT_EQ(unknown->message, "No item with code 'nope' could be found in the items list");
  EXPECT_TRUE(prompter_.log().empty());
  EXPECT_EQ(till->Rows().size(), 1u);
  ASSERT_EQ(till->AddItemByCode("ABC"), std::nullopt);
  // The failed lookup left the row as it was, so the next scan of ABC still merges and makes the
  // quantity 3.
  EXPECT_EQ(till->Rows()[0].columns[kQuantityColumn], "3");
}

TEST_F(SaleScreenTest, AChangedRowAsksBeforeMerging) {
  auto till = Till();
  till->AddItemByCode("ABC");
  // After the price change to 15.00 the row no longer matches the catalogue, so the next scan of
  // ABC asks before merging.
  ASSERT_TRUE(till->BeginAdjust(AdjustKind::kPrice, 0));
  ASSERT_EQ(till->AdjustPrice(0, "Widget", "15.00"), std::nullopt);
  // This answer is queued before the scan that asks; it is used by the question checked just
  // below.
  prompter_.Answer("No, Keep It Separate");
  till->AddItemByCode("ABC");
  ASSERT_EQ(till->Rows().size(), 2u);
  EXPECT_EQ(prompter_.log().back(),
            "? Merge Items | Do you want to merge this item even if there are minor "
            "differences? | Yes, Merge | No, Keep It Separate");
  // The first differing row is asked about; "Yes" takes the catalogue values.
  prompter_.Answer("Yes, Merge");
  // This time the merge goes into row 0, the changed row: its quantity becomes 2 and its unit
  // value goes back to the catalogue's $19.99, while row 1 stays at quantity 1.
  till->AddItemByCode("ABC");
  ASSERT_EQ(till->Rows().size(), 2u);
  EXPECT_EQ(Column(*till, 0, kQuantityColumn), "2");
  EXPECT_EQ(Column(*till, 0, kUnitValueColumn), "$19.99");
  EXPECT_EQ(Column(*till, 1, kQuantityColumn), "1");
}

TEST_F(SaleScreenTest, CouponChecks) {
  // The fixture amounts are whole units for amount coupons ($5.00, $1,000,000.00) and percent for
  // percentage coupons (10.00%). The last argument of USED marks it as already used.
  testing::AddCoupon(data_folder(), "TODAY", 5, false, "2026-03-05");
  testing::AddCoupon(data_folder(), "OLD", 5, false, "2026-03-04");
  testing::AddCoupon(data_folder(), "USED", 5, false, "", true);
  testing::AddCoupon(data_folder(), "P150", 150, true);
  testing::AddCoupon(data_folder(), "BIG", 1000000, false);
  testing::AddCoupon(data_folder(), "P10", 10, true);
  auto till = Till();
  till->AddItemByCode("ABC");
  // The clock is set to the last second of the expiry day of TODAY, which is the day after the
  // expiry day of OLD.
  clock().Set(testing::MakeLocalTime(2026, 3, 5, 23, 59, 59));
  till->AddItemByCode("TODAY");
  till->AddItemByCode("OLD");
  till->AddItemByCode("USED");
  till->AddItemByCode("P150");
  till->AddItemByCode("BIG");
  till->AddItemByCode("P10");
  // Only the refused coupons show a message. Accepted coupons add rows silently, so the log holds
  // three entries for the six coupon scans.
  EXPECT_EQ(prompter_.log(),
            (std::vector<std::string>{
                "! Expired Coupon | This coupon (OLD) expired on 2026-03-04",
                "! Used Coupon | This coupon (USED) is already been used on 2026-01-02",
                "! Invalid Coupon | This coupon (P150') has no funds or is invalid"}));
  // The rows are ABC and then TODAY, BIG and P10, in the order they were scanned; OLD, USED and
  // P150 added nothing.
  ASSERT_EQ(till->Rows().size(), 4u);
  EXPECT_EQ(Column(*till, 1, kDiscountColumn), "$5.00");
  EXPECT_EQ(Column(*till, 1, kTaxColumn), "COUPON");
  EXPECT_EQ(Column(*till, 1, kLineTotalColumn), "-$5.00");
  EXPECT_EQ(Column(*till, 2, kDiscountColumn), "$1,000,000.00");
  EXPECT_EQ(Column(*till, 3, kDiscountColumn), "10.00%");
  // 10% of 1999 is 199.9 cents, and the coupon takes 199 cents off.
  EXPECT_EQ(Column(*till, 3, kLineTotalColumn), "-$1.99");  // 10% of 19.99, truncated
  EXPECT_TRUE(Logged("Coupon applied. Coupon code: TODAY"));

  // A second later the coupon of that day has expired.
  clock().Set(testing::MakeLocalTime(2026, 3, 6, 0, 0, 0));
  // At midnight the date has moved past TODAY's expiry date, so the same code is refused this
  // time.
  till->AddItemByCode("TODAY");
  EXPECT_EQ(prompter_.log().back(), "! Expired Coupon | This coupon (TODAY) expired on 2026-03-05");

  // Coupon rows cannot be adjusted.
  EXPECT_FALSE(till->BeginAdjust(AdjustKind::kQuantity, 1));
  // Row 1 is the TODAY coupon row kept from earlier.
  EXPECT_EQ(prompter_.log().back(), "! Error | Adjusting quantity for a coupon is not allowed.");
}

TEST_F(SaleScreenTest, AdjustChecks) {
  auto till = Till();
  till->AddItemByCode("ABC");
  // All cases act on row 0 in order, so each accepted case is the starting point of the next one:
  // the quantity, discount and price carry over.
  struct Case {
    const char* what;
    AdjustKind kind;
    const char* description;
    const char* text;
    const char* error;  // "" when accepted
    const char* total;  // line total after an accepted change
  } cases[] = {
      {"quantity", AdjustKind::kQuantity, "", "x", "Please enter a valid new quantity.", ""},
      {"half quantity", AdjustKind::kQuantity, "", "1.5", "", "$29.99"},
      {"back to one", AdjustKind::kQuantity, "", "1", "", "$19.99"},
      {"percentage above 100", AdjustKind::kDiscount, "Widget", "100.01%",
       "Please enter a valid discount percentage between 0 and 100.", ""},
      {"empty description", AdjustKind::kDiscount, "", "5%", "Please enter an item description.",
       ""},
      {"amount over the unit value", AdjustKind::kDiscount, "Widget", "$20.00",
       "Please enter a valid amount.", ""},
      {"amount equal to the unit value", AdjustKind::kDiscount, "Widget", "$19.99", "", "$0.00"},
      {"percentage", AdjustKind::kDiscount, "Widget", "10", "", "$17.99"},
      {"price not money", AdjustKind::kPrice, "Widget", "abc",
       "Enter a proper currency value. For description only (non charge items) enter 0.", ""},
      {"negative price", AdjustKind::kPrice, "Widget", "-1.00", "The item value must be positive.",
       ""},
      {"price at the limit", AdjustKind::kPrice, "Widget", "100000000000.00",
       "The item value must be no more than 10000000000000.", ""},
      {"price one below the limit", AdjustKind::kPrice, "Widget", "99999999999.99", "",
       "$89999,999,999.99"},
      {"description-only line", AdjustKind::kPrice, "Gadget", "0", "", "$0.00"},
  };
  for (const Case& c : cases) {
    // BeginAdjust must accept each kind for the administrator's catalogue row; the message is
    // streamed so a failure names the case.
    ASSERT_TRUE(till->BeginAdjust(c.kind, 0)) << c.what;
    std::optional<FieldError> error;
    if (c.kind == AdjustKind::kQuantity) error = till->AdjustQuantity(0, c.text);
    if (c.kind == AdjustKind::kDiscount) error = till->AdjustDiscount(0, c.description, c.text);
    if (c.kind == AdjustKind::kPrice) error = till->AdjustPrice(0, c.description, c.text);
    // A case with no error compares equal to "", which is how an accepted change is written in the
    // table.
    EXPECT_EQ(error ? error->message : "", c.error) << c.what;
    if (!error) {
      // The line total is checked only after an accepted change; a refused change leaves the
      // earlier total, which is not checked.
      EXPECT_EQ(Column(*till, 0, kLineTotalColumn), c.total) << c.what;
    }
  }
  // The last accepted case renamed the row while setting its price to 0, so the description now
  // comes from that price change.
  EXPECT_EQ(Column(*till, 0, kDescriptionColumn), "Gadget");
  EXPECT_TRUE(Logged("Quantity changed to 1.5. Item code: ABC"));
  EXPECT_TRUE(Logged("Discount adjusted to $19.99. Item code: ABC"));
  EXPECT_TRUE(Logged("Unit value adjusted to $0.00. Item code: ABC"));
  EXPECT_TRUE(Logged("Item Description changed while adjusting the discount. Item code: ABC"));
}

TEST_F(SaleScreenTest, WithoutRightsNothingChanges) {
  auto clerk = Till(clerk_);
  clerk->AddItemByCode("ABC");
  EXPECT_FALSE(clerk->Commands().adjust_price_shown);
  // A salesperson gets false with no message at all, unlike the paid sale further down, which
  // shows its refusal.
  EXPECT_FALSE(clerk->BeginAdjust(AdjustKind::kPrice, 0));  // does nothing for a salesperson
  EXPECT_TRUE(prompter_.log().empty());

  SaleScreen nobody(*folder_, prompter_);
  // A screen with no one logged on cannot change: AddItemByCode still returns no error, but it
  // adds no row.
  EXPECT_FALSE(nobody.Changeable());
  EXPECT_EQ(nobody.AddItemByCode("ABC"), std::nullopt);
  EXPECT_TRUE(nobody.Rows().empty());

  // A paid sale answers the adjust and delete commands with their refusals.
  auto session = clerk->BeginPayment(nullptr, {});
  // The second argument of BeginPayment is the source of a gift card code; it is left empty
  // because no card is used. 20.00 covers the 19.99 due.
  ASSERT_EQ(session.AddPayment("Cash", "20.00", ""), std::nullopt);
  ASSERT_TRUE(session.Confirm().closed);
  ASSERT_TRUE(clerk->CompletePayment(session.Outcome()));
  // Once the sale is paid, the adjust and delete commands each show their refusal, in the order
  // they were called.
  EXPECT_FALSE(clerk->BeginAdjust(AdjustKind::kDiscount, 0));
  EXPECT_FALSE(clerk->DeleteRows({0}));
  EXPECT_EQ(
      prompter_.log(),
      (std::vector<std::string>{
          "! Editing Not Allowed | Adjusting discount is not allowed.",
          "! Deletion Not Allowed | Deleting the item(s) not allowed from this transaction."}));
}

TEST_F(SaleScreenTest, ManualItemsShippingAndDelete) {
  auto till = Till();
  ManualItemForm form;
  form.code = "M1";
  form.description = "Hand made";
  form.value_text = "2.50";
  // The two manual adds use the same code and description; unlike a catalogue scan they stay as
  // two rows.
  ASSERT_EQ(till->AddManualItem(form), std::nullopt);
  ASSERT_EQ(till->AddManualItem(form), std::nullopt);  // the same item again: a second row
  form.description = "Other";
  // A changed description under the same code still returns no field error; the refusal comes as a
  // message and no row is added.
  EXPECT_EQ(till->AddManualItem(form), std::nullopt);
  EXPECT_EQ(prompter_.log().back(),
            "! Error adding manual item | An item with the same code, but different description, "
            "already exists in the current transaction.");
  ASSERT_EQ(till->Rows().size(), 2u);

  // A negative shipping cost is refused at its field.
  EXPECT_EQ(till->SetShipping("-1")->message, "Please enter a valid shipping cost.");
  // Two manual rows of 2.50 make a $5.00 subtotal, and $7.00 shipping makes a $12.00 total.
  ASSERT_EQ(till->SetShipping("7.00"), std::nullopt);
  EXPECT_EQ(till->TotalsRows(),
            (std::vector<PanelRow>{
                {"Subtotal: ", "$5.00"}, {"Shipping:", "$7.00"}, {"Total: ", "$12.00"}}));
  ASSERT_EQ(till->SetShipping("0"), std::nullopt);
  // With shipping at zero the panel drops the subtotal and shipping rows and shows only the total.
  EXPECT_EQ(till->TotalsRows(), (std::vector<PanelRow>{{"Total: ", "$5.00"}}));

  // No answer is queued, so the confirmation closes unanswered and neither row is deleted.
  EXPECT_FALSE(till->DeleteRows({0, 1}));  // the question was closed
  prompter_.Answer("Delete");
  ASSERT_TRUE(till->DeleteRows({1}));
  EXPECT_EQ(prompter_.log().back(),
            "? Confirm Delete | Are you sure you want to remove the item from the transaction? | "
            "Delete | Cancel");
  EXPECT_EQ(till->Rows().size(), 1u);
  // Removing a row is logged at the notable level, hence the "[2] " prefix.
  EXPECT_TRUE(Logged("[2] ITEM REMOVED. Item code: M1"));
}

// Descriptions are cut by characters: a two-byte letter or a four-byte
// symbol (two units) is kept whole or left out, never split.
TEST_F(SaleScreenTest, DescriptionsAreCutByCharacters) {
  // Builds a text from a repeated piece, so the lengths in the expectations below are counts of
  // whole characters.
  auto repeat = [](const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
  };
  const std::string e_acute = "\xC3\x89";
  const std::string emoji = "\xF0\x9F\x98\x80";
  testing::AddItem(data_folder(), "LONG", repeat(e_acute, 200), 100);
  testing::AddCoupon(data_folder(), "CPN", 5, true);
  {
    Record coupon;
    // Coupons live in the items table under their code, so the fixture's coupon description is
    // replaced here with 300 two-byte letters.
    ASSERT_TRUE(coupon.Open(ItemsTablePath(data_folder()), "CPN"));
    coupon.SetText(kItemDescriptionField, repeat(e_acute, 300));
    ASSERT_TRUE(coupon.Flush().ok());
  }
  auto till = Till();
  ASSERT_EQ(till->AddItemByCode("LONG"), std::nullopt);
  // 200 two-byte letters are kept whole in the sale line, while the log line shows only the first
  // 20 of them.
  EXPECT_EQ(till->sale().lines.at(0).description, repeat(e_acute, 200));
  EXPECT_TRUE(Logged("Item added. Item: " + repeat(e_acute, 20) + "; Code: LONG"));
  ASSERT_EQ(till->AddItemByCode("CPN"), std::nullopt);
  // The 300-letter coupon description is cut to 259 letters; each of these letters is one UTF-16
  // unit.
  EXPECT_EQ(till->sale().lines.at(1).description, repeat(e_acute, 259));

  // AdjustPrice is called without BeginAdjust and takes a new description along with the price;
  // the same 259 limit applies.
  ASSERT_EQ(till->AdjustPrice(0, repeat(e_acute, 300), "1.00"), std::nullopt);
  EXPECT_EQ(till->sale().lines.at(0).description, repeat(e_acute, 259));
  // 129 symbols fill 258 units; the 130th does not fit whole.
  ASSERT_EQ(till->AdjustDiscount(0, "a" + repeat(emoji, 200), "0"), std::nullopt);
  // "a" plus 129 four-byte symbols is 1 + 258 = 259 units, the same limit the two-byte letters
  // reached.
  EXPECT_EQ(till->sale().lines.at(0).description, "a" + repeat(emoji, 129));
  // Every captured log line must still be valid UTF-8, so the 20-letter cut in the log never
  // splits a letter.
  for (const std::string& line : log_) EXPECT_TRUE(IsValidUtf8(line)) << line;
}

TEST_F(SaleScreenTest, PayThenSaveThenNewTransaction) {
  auto till = Till();
  till->AddItemByCode("ABC");
  EXPECT_EQ(till->Title(), "New Transaction");
  ASSERT_TRUE(till->Commands().pay);
  PaymentSession session = till->BeginPayment(nullptr, {});
  EXPECT_EQ(session.selected_method(), "Cash");
  // The amount due is in cents: the one ABC row at 1999.
  EXPECT_EQ(session.amount_due(), 1999);
  // The third argument is the payment's reference, which is shown in the payment panel and stored
  // with the payment.
  ASSERT_EQ(session.AddPayment("Cash", "25.00", "drawer 2"), std::nullopt);
  ASSERT_TRUE(session.Confirm().closed);
  // CompletePayment stores the sale; the first paid sale gets the code 10000 and the screen
  // switches to editing it.
  ASSERT_TRUE(till->CompletePayment(session.Outcome()));

  EXPECT_EQ(till->sale().code, "10000");
  EXPECT_EQ(till->Title(), "Edit Transaction [10000]");
  EXPECT_FALSE(till->Changeable());
  EXPECT_EQ(till->PaymentRows(),
            (std::vector<PanelRow>{{"Cash (Ref: drawer 2)", "$25.00"}, {"Change Given", "$5.01"}}));
  EXPECT_TRUE(Logged("======> Transaction Paid. Saved transaction code: 10000"));
  Record stored;
  ASSERT_TRUE(stored.Open(folder_->transactions_path(), "10000"));
  EXPECT_EQ(stored.GetInt64(kChangeGivenField), 501);
  EXPECT_EQ(GetPaymentRef(stored, 0), "drawer 2");

  // The code box ignores a blank entry on the paid sale; a scanned code starts
  // the next sale without a question.
  ASSERT_TRUE(till->NextSaleStartsOnEntry());
  // A blank entry is ignored, so the screen still shows paid sale 10000.
  EXPECT_EQ(till->EnterItemCode("  "), std::nullopt);
  EXPECT_EQ(till->sale().code, "10000");
  // A scan on a paid sale starts a new sale holding the scanned item, and no question is asked.
  EXPECT_EQ(till->EnterItemCode("abc"), std::nullopt);
  EXPECT_TRUE(prompter_.log().empty());
  EXPECT_EQ(till->Title(), "New Transaction");
  EXPECT_EQ(till->Rows().size(), 1u);

  // An unpaid sale is not cleared by the code box.
  EXPECT_FALSE(till->NextSaleStartsOnEntry());
  // The new sale is unpaid, so this scan merges into its only row instead of starting another
  // sale.
  ASSERT_EQ(till->EnterItemCode("ABC"), std::nullopt);
  EXPECT_EQ(till->Rows().size(), 1u) << "merged into the one row";
  EXPECT_TRUE(till->Changeable());

  // Viewing it from the lists.
  SaleScreen view(*folder_, prompter_, SaleScreenMode::kView);
  // View mode loads the stored sale by code and hides the item entry.
  ASSERT_TRUE(view.LoadStored("10000"));
  EXPECT_EQ(view.Title(), "Transaction [10000]");
  EXPECT_FALSE(view.Commands().item_entry_shown);
  EXPECT_EQ(view.Rows().size(), 1u);
}

TEST_F(SaleScreenTest, DraftsAndVoid) {
  auto till = Till();
  till->AddItemByCode("ABC");
  {
    // A draft that cannot be stored stays on the screen, and the message says why.
    testing::UnwritableTable broken(folder_->drafts_path());
    // The scripted log is cleared so back() below is the message of this failed save.
    prompter_.Clear();
    prompter_.Answer("Save Draft");
    // The save is refused while the drafts table is broken; the row stays, and the message
    // includes the system's error text.
    EXPECT_FALSE(till->SaveAsDraft());
    EXPECT_EQ(till->Rows().size(), 1u);
    ASSERT_FALSE(prompter_.log().empty());
    EXPECT_NE(prompter_.log().back().find("The draft could not be stored."), std::string::npos);
    EXPECT_NE(prompter_.log().back().find("Not a directory"), std::string::npos)
        << prompter_.log().back();
  }
  prompter_.Answer("Save Draft");
  // A stored draft clears the screen.
  ASSERT_TRUE(till->SaveAsDraft());
  EXPECT_TRUE(till->Rows().empty());

  SaleScreen view(*folder_, prompter_, SaleScreenMode::kView);
  // After one failed and one successful save, the stored draft is found under the key DFT2.
  ASSERT_TRUE(view.LoadStored("DFT2"));
  EXPECT_EQ(view.Title(), "Draft Transaction [DFT2]");

  till->AddItemByCode("ABC");
  // Opening a draft while a row is on screen asks to void that sale; with no answer queued the
  // open is refused.
  EXPECT_FALSE(till->ConfirmOpenDraft());  // the void question was closed
  prompter_.Answer("Void transaction");
  ASSERT_TRUE(till->ConfirmOpenDraft());
  // The opened draft is loaded onto the screen while its stored record is kept.
  ASSERT_TRUE(till->OpenDraft("DFT2"));
  EXPECT_EQ(till->Rows().size(), 1u);
  EXPECT_TRUE(Record::Exists(folder_->drafts_path(), "DFT2")) << "kept until paid or voided";

  log_.clear();
  prompter_.Answer("Void transaction");
  // Starting a new sale with the answer "Void transaction" logs the three lines below in this
  // order and deletes the draft that was opened.
  ASSERT_TRUE(till->NewTransaction());
  EXPECT_EQ(log_, (std::vector<std::string>{
                      "[2] TRANSACTION CLEARED WITHOUT RECORDING",
                      "--------------------------------------------------------------",
                      "Transaction panel cleared and new transaction initiated"}));
  EXPECT_FALSE(Record::Exists(folder_->drafts_path(), "DFT2")) << "voided by the salesperson";
}

TEST_F(SaleScreenTest, LogOnWithAndWithoutPassword) {
  SaleScreen till(*folder_, prompter_);
  // A wrong password returns a field error and leaves the privilege level at kNobody.
  EXPECT_EQ(till.LogOn(clerk_, "wrong")->message, "Please enter correct password.");
  EXPECT_EQ(till.privilege_level(), kNobody);
  EXPECT_EQ(till.LogOn(clerk_, "secret"), std::nullopt);
  EXPECT_EQ(till.salesperson_name(), "Sam Clerk");
  EXPECT_TRUE(till.Changeable());
  // LogOff makes the screen read-only again until the next logon.
  ASSERT_TRUE(till.LogOff());
  EXPECT_FALSE(till.Changeable());
  // The administrator's empty password is accepted, and this logon is recorded as the last one.
  EXPECT_EQ(till.LogOn(admin_, ""), std::nullopt);
  EXPECT_EQ(till.privilege_level(), kAdministratorLevel);
  EXPECT_EQ(LastLogonStaff(data_folder()), admin_);
  EXPECT_TRUE(Logged("Salesperson logged on: Sam Clerk"));
  EXPECT_TRUE(Logged("Salesperson logged off: Sam Clerk"));
  // A line of 80 '=' characters is among the logged lines.
  EXPECT_TRUE(Logged(std::string(80, '=')));
  EXPECT_TRUE(Logged("Salesperson logged on: Ada Admin"));
}

TEST_F(SaleScreenTest, EditModeSavesAnAdministratorsChange) {
  auto till = Till();
  till->AddItemByCode("ABC");
  PaymentSession session = till->BeginPayment(nullptr, {});
  ASSERT_EQ(session.AddPayment("Cash", "19.99", ""), std::nullopt);
  ASSERT_TRUE(till->CompletePayment(session.Outcome()));

  SaleScreen edit(*folder_, prompter_, SaleScreenMode::kEdit);
  edit.SetLoggedOn(admin_);
  ASSERT_TRUE(edit.LoadStored("10000"));
  EXPECT_EQ(edit.Title(), "Edit Transaction [10000]");
  ASSERT_TRUE(edit.Changeable());
  // In edit mode the administrator can add to a stored, paid sale; the scan merges into its row,
  // raising the total to 3998.
  ASSERT_EQ(edit.AddItemByCode("ABC"), std::nullopt);
  Money asked = 0;
  // The collector's callback plays the payment dialog: it records the amount due, pays it by
  // check, and reports success when the session closes.
  SessionPaymentCollector collector(*folder_, prompter_, nullptr, {},
                                    [&asked](PaymentSession& payment) {
                                      asked = payment.amount_due();
                                      payment.AddPayment("Check", "19.99", "");
                                      return payment.Confirm().closed;
                                    });
  EXPECT_EQ(edit.SaveEdits(collector), SaveEditsResult::kSaved);
  // Only the difference is asked for: 3998 − 1999 = 1999.
  EXPECT_EQ(asked, 1999);
  Record stored;
  ASSERT_TRUE(stored.Open(folder_->transactions_path(), "10000"));
  // The stored sale now carries the original cash payment plus the check.
  EXPECT_EQ(GetPayCount(stored), 2);
  EXPECT_EQ(GetTotal(stored), 3998);
}

// --- A sale is never lost, doubled or overflowed ---------------------------

class PaidSaleSafetyTest : public SaleScreenTest {
 protected:
  // Turns gift cards on in the transaction settings and issues card G1 with 5000 cents, so every
  // test here starts with a $50.00 card.
  void SetUp() override {
    SaleScreenTest::SetUp();
    Record settings;
    OpenTransactionSettings(data_folder(), settings);
    settings.SetFlag(kAllowGiftCardsField, true);
    ASSERT_TRUE(settings.Flush().ok());
    ASSERT_TRUE(IssueGiftCard(data_folder(), "G1", 5000));
  }
  // Rings up ABC (19.99) and pays 10.00 from G1 and the rest by Credit with a
  // reference; returns whether the sale was stored.
  bool PayWithCard(SaleScreen& till) {
    // The card source returns "G1", and the session uses it for the gift card payment. 10.00 +
    // 9.99 covers the 19.99 due exactly.
    till.AddItemByCode("ABC");
    PaymentSession session = till.BeginPayment(nullptr, [] { return std::string("G1"); });
    EXPECT_EQ(session.AddPayment("Gift Card", "10.00", ""), std::nullopt);
    EXPECT_EQ(session.AddPayment("Credit", "9.99", "AUTH7"), std::nullopt);
    EXPECT_TRUE(session.Confirm().closed);
    return till.CompletePayment(session.Outcome());
  }
  // Rings up ABC and pays it with 20.00 cash; returns whether it was stored.
  bool PayCash() {
    // A separate administrator till is made and discarded for each call, so every paid sale is
    // stored by a new screen.
    auto till = Till();
    till->AddItemByCode("ABC");
    PaymentSession session = till->BeginPayment(nullptr, {});
    EXPECT_EQ(session.AddPayment("Cash", "20.00", ""), std::nullopt);
    return till->CompletePayment(session.Outcome());
  }
  std::vector<std::string> Keys(const std::string& table) {
    // Walks every record in the table folder and collects its key; an empty table gives an empty
    // list.
    std::vector<std::string> keys;
    Record record;
    for (RecordEnumerator walk(table, record); walk.Next();) keys.push_back(record.key());
    return keys;
  }
  // Makes the pending record look like one of a process that is gone.
  void OrphanPendingPayments() {
    // The forked child exits at once and is reaped, so its pid names no running process unless the
    // system reuses it. Writing that pid into every pending record makes recovery treat them as
    // left by a dead till.
    pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    std::string table = TablePath(data_folder(), kPendingPaymentsTable);
    for (const std::string& key : Keys(table)) {
      Record pending;
      ASSERT_TRUE(pending.Open(table, key));
      pending.SetText("Pid", std::to_string(child));
      ASSERT_TRUE(pending.Flush().ok());
    }
  }
};

TEST_F(PaidSaleSafetyTest, ASaleThatCannotBeStoredLeavesEveryCardAsItWas) {
  struct Case {
    const char* what;
    std::function<std::unique_ptr<testing::UnwritableTable>()> break_store;
    const char* prefix;
    const char* cause;  // what the message and the log line name
  };
  // Two ways the store can fail: the transactions table cannot be written, and the sale number
  // prefix "A/B" cannot be used as a file name.
  const Case cases[] = {
      {"Transactions cannot be written",
       [this] { return std::make_unique<testing::UnwritableTable>(folder_->transactions_path()); },
       "", "Transactions/10000.dat: Not a directory"},
      {"a hand-edited prefix the store refuses as a key", [] { return nullptr; }, "A/B",
       "the sale number prefix \"A/B\" cannot start a file name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The card is issued again at 5000 before each case, so the balance check starts from the same
    // point every time.
    ASSERT_TRUE(IssueGiftCard(data_folder(), "G1", 5000));
    Record settings;
    OpenTransactionSettings(data_folder(), settings);
    settings.SetText(kNumberPrefixField, c.prefix);
    ASSERT_TRUE(settings.Flush().ok());
    {
      // The broken store lives only until the end of this block, so the checks after it run with
      // the store working again.
      auto broken = c.break_store();
      auto till = Till();
      prompter_.Clear();
      EXPECT_FALSE(PayWithCard(*till));
      // The failed store gave the $10.00 card payment back, so the balance is 5000 again.
      EXPECT_EQ(GiftCardBalance(data_folder(), "G1"), 5000);
      ASSERT_FALSE(prompter_.log().empty());
      // The final message still lists the approved credit charge with its reference.
      EXPECT_NE(prompter_.log().back().find("Credit (Ref: AUTH7): $9.99"), std::string::npos)
          << "the approved charge is reported, not lost";
      EXPECT_NE(prompter_.log().back().find(c.cause), std::string::npos) << prompter_.log().back();
      EXPECT_TRUE(std::any_of(log_.begin(), log_.end(), [&](const std::string& line) {
        return line.starts_with("The paid sale could not be stored: ") && line.ends_with(c.cause);
      }));
      EXPECT_TRUE(till->Changeable()) << "the sale stays on screen unpaid";
    }
    // No sale, no pending record and no empty file is left behind by the failed attempt.
    EXPECT_EQ(Keys(folder_->transactions_path()), std::vector<std::string>{});
    EXPECT_EQ(Keys(TablePath(data_folder(), kPendingPaymentsTable)), std::vector<std::string>{});
    EXPECT_EQ(testing::EmptyFilesIn(folder_->transactions_path()), std::vector<std::string>{});
  }
  // Once the store works again, paying spends the card once.
  Record settings;
  OpenTransactionSettings(data_folder(), settings);
  settings.SetText(kNumberPrefixField, "");
  ASSERT_TRUE(settings.Flush().ok());
  auto till = Till();
  // With the prefix cleared the same payment stores sale 10000 and takes 1000 once: 5000 − 1000 =
  // 4000.
  ASSERT_TRUE(PayWithCard(*till));
  EXPECT_EQ(GiftCardBalance(data_folder(), "G1"), 4000);
  EXPECT_EQ(Keys(folder_->transactions_path()), std::vector<std::string>{"10000"});
  EXPECT_EQ(Keys(TablePath(data_folder(), kPendingPaymentsTable)), std::vector<std::string>{});
  // No "Hold" text is left in the card's file once the sale is stored.
  EXPECT_EQ(testing::ReadFile(TablePath(data_folder(), kGiftCardsTable) + "/G1.dat").find("Hold"),
            std::string::npos);
}

TEST_F(PaidSaleSafetyTest, ADebitWhoseSaleNeverArrivedIsGivenBackAtTheNextStart) {
  {
    // The till dies with the card debited and the dialog open.
    auto till = Till();
    // The card is debited as soon as the gift card payment is added, before the dialog closes.
    till->AddItemByCode("ABC");
    PaymentSession session = till->BeginPayment(nullptr, [] { return std::string("G1"); });
    ASSERT_EQ(session.AddPayment("Gift Card", "10.00", ""), std::nullopt);
    EXPECT_EQ(GiftCardBalance(data_folder(), "G1"), 4000);
    // A start while that till still runs leaves its payment alone.
    RecoverInterruptedSales(*folder_);
    // The pending record names this still-running test process, so recovery leaves the 1000 taken.
    EXPECT_EQ(GiftCardBalance(data_folder(), "G1"), 4000);
    OrphanPendingPayments();
  }
  // Now the pending record names a dead process and no sale holds its payment, so recovery gives
  // back the 1000 and removes the record.
  RecoverInterruptedSales(*folder_);
  EXPECT_EQ(GiftCardBalance(data_folder(), "G1"), 5000);
  EXPECT_TRUE(
      Logged("Gift card payment of a sale that was never stored given back. Gift card: G1; Amount: "
             "$10.00"));
  EXPECT_EQ(Keys(TablePath(data_folder(), kPendingPaymentsTable)), std::vector<std::string>{});

  // Killed after the sale was stored but before its holds were cleared: the
  // sale carries the payment's token, so nothing is given back.
  const std::string token = NewPaymentToken();
  // These steps build by hand what a payment leaves behind when the sale was stored but the holds
  // were not yet cleared: a pending card, a debit of 700 and a pending sale.
  ASSERT_TRUE(NotePendingCard(data_folder(), token, "G1"));
  ASSERT_TRUE(SpendGiftCard(data_folder(), "G1", 700, token));
  ASSERT_TRUE(NotePendingSale(data_folder(), token, "10000"));
  // The stored sale is written directly, with the payment's token in it, so recovery can match the
  // sale to the debit.
  testing::WriteFile(folder_->transactions_path() + "/10000.dat", "Status=1&PaymentToken=" + token);
  OrphanPendingPayments();
  RecoverInterruptedSales(*folder_);
  // The debit stays: 5000 − 700 = 4300.
  EXPECT_EQ(GiftCardBalance(data_folder(), "G1"), 4300);
  EXPECT_EQ(testing::ReadFile(TablePath(data_folder(), kGiftCardsTable) + "/G1.dat").find("Hold"),
            std::string::npos);
}

TEST_F(PaidSaleSafetyTest, AStockQueueCutShortIsCompletedFromTheStoredSale) {
  Record options(OptionsRecordCipherKey());
  options.OpenOrNew(TablePath(data_folder(), kMiscTable), kOptionsRecord);
  // With ClientEnabled set in the options record, a paid sale also queues a stock change in the
  // sync items table.
  options.SetInt("ClientEnabled", 1);
  ASSERT_TRUE(options.Flush().ok());
  ASSERT_TRUE(PayCash());
  FinishSaleFollowUps();
  const std::string sync = TablePath(data_folder(), kSyncItemsTable);
  ASSERT_EQ(Keys(sync).size(), 1u);
  // Once the follow-ups are finished, the sale's marker file is gone.
  EXPECT_FALSE(std::filesystem::exists(folder_->transactions_path() + "/.followups/10000.stock"));

  // As if killed after the sale was stored and before its queue was written.
  std::filesystem::remove_all(sync);
  // An empty marker without its queued change stands for a sale whose queue was never written.
  testing::WriteFile(folder_->transactions_path() + "/.followups/10000.stock", "");
  // Completion rebuilds the one change from stored sale 10000: item ABC, quantity −1 for the unit
  // sold.
  EXPECT_EQ(CompleteInterruptedSales(*folder_), 1);
  ASSERT_EQ(Keys(sync).size(), 1u);
  Record change;
  ASSERT_TRUE(change.Open(sync, Keys(sync)[0]));
  EXPECT_EQ(change.GetText("Name"), "ABC");
  EXPECT_EQ(change.GetDouble("Qty"), -1);
  // The marker was consumed, so a second run finds nothing and does not queue the change twice.
  EXPECT_EQ(CompleteInterruptedSales(*folder_), 0);
  EXPECT_EQ(Keys(sync).size(), 1u);

  // A marker an older version left among the sales is found once after the
  // upgrade, and the sale's queue completed.
  std::filesystem::remove_all(sync);
  std::filesystem::remove_all(folder_->transactions_path() + "/.followups");
  // A marker placed directly in the transactions folder is also found, completed and deleted.
  testing::WriteFile(folder_->transactions_path() + "/10000.stock", "");
  EXPECT_EQ(CompleteInterruptedSales(*folder_), 1);
  EXPECT_EQ(Keys(sync).size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(folder_->transactions_path() + "/10000.stock"));
  EXPECT_EQ(CompleteInterruptedSales(*folder_), 0);
}

// With the link off a sale's follow-up (its change-log line, its usage
// dates) is written unsynced and rests on the journal entry until this till's
// checkpoint passes it. A power cut before that loses the follow-up; the next
// start writes it again from the journal, and the summaries, which had read
// the lost line, read on from where the disk still had the log.
TEST_F(PaidSaleSafetyTest, AFollowUpAPowerCutTookIsWrittenAgainFromTheJournal) {
  const std::string transactions = folder_->transactions_path();
  ASSERT_TRUE(PayCash());
  // Waits for the sale's follow-ups, so the checkpoint file exists before the folder is listed.
  WaitForSaleFollowUps();
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(transactions + "/.followups")) {
    if (entry.path().extension() == ".since") files.push_back(entry.path());
  }
  ASSERT_EQ(files.size(), 1u) << "this till's checkpoint";
  const std::string checkpoint = testing::ReadFile(files[0].string());
  EXPECT_EQ(ReadTransactionSummaries(transactions).size(), 1u);

  // What the power cut leaves: the change log as it was before the sale,
  // the item's older date, and the checkpoint of a till that is gone.
  const long long log_size = std::stoll(checkpoint.substr(21, 20));
  // The checkpoint holds two 20-character fields separated by a space; substr(21, 20) reads the
  // second, which is used as the change log size to cut back to.
  std::filesystem::resize_file(ChangeLogPath(transactions), static_cast<uintmax_t>(log_size));
  ASSERT_TRUE(MarkItemUsed(data_folder(), "ABC", "2000-01-01"));
  // The checkpoint is copied under the name of a till that no longer runs, which is the kind of
  // file a start redoes from.
  testing::WriteFile(transactions + "/.followups/till-gone.since", checkpoint);
  // After the restart another till stores a change, whose line stands
  // where the lost one stood.
  Record other;
  // Another till stores sale 10001 directly, so its change-log line is written where the cut line
  // stood.
  other.NewWithKey(transactions, "10001");
  other.SetInt("Status", kStatusPaid);
  ASSERT_TRUE(other.Flush().ok());

  // One interrupted follow-up is redone: the summaries show both sales and the item's date is no
  // longer the old one.
  EXPECT_EQ(CompleteInterruptedSales(*folder_), 1);
  std::vector<std::string> codes;
  for (const TransactionSummary& summary : ReadTransactionSummaries(transactions)) {
    codes.push_back(summary.code);
  }
  std::sort(codes.begin(), codes.end());
  EXPECT_EQ(codes, (std::vector<std::string>{"10000", "10001"}));
  ItemRecord item;
  ASSERT_TRUE(LoadItem(data_folder(), "ABC", &item));
  EXPECT_NE(item.last_used, "2000-01-01");
  // Only the dead till's checkpoint is removed; this till's file stays while this till is still
  // running.
  EXPECT_FALSE(std::filesystem::exists(transactions + "/.followups/till-gone.since"));
  EXPECT_TRUE(std::filesystem::exists(files[0])) << "a live till's checkpoint is left be";
  EXPECT_EQ(CompleteInterruptedSales(*folder_), 0);

  // The end of the program syncs what is written and drops the checkpoint.
  FinishSaleFollowUps();
  // FinishSaleFollowUps removes this till's own checkpoint.
  EXPECT_FALSE(std::filesystem::exists(files[0]));

  // A checkpoint left long ago, with more of the journal past it than a
  // start redoes: the summaries check the whole table once instead, and the
  // usage dates stay as they are.
  {
    // More than 1 MiB (1 << 20 bytes) is appended to the journal, so a checkpoint with both fields
    // zero leaves more journal to redo than a start does.
    std::ofstream journal(JournalPath(data_folder()), std::ios::app);
    journal << std::string(1 << 20, 'x') << "\n";
  }
  ASSERT_TRUE(MarkItemUsed(data_folder(), "ABC", "2000-01-01"));
  testing::WriteFile(transactions + "/.followups/till-old.since",
                     std::string(20, '0') + " " + std::string(20, '0') + "\n");
  // The stale checkpoint still counts as one completion, but the change log is removed instead of
  // replayed, and the summaries are rebuilt from the whole table.
  EXPECT_EQ(CompleteInterruptedSales(*folder_), 1);
  EXPECT_FALSE(std::filesystem::exists(ChangeLogPath(transactions)));
  ASSERT_TRUE(LoadItem(data_folder(), "ABC", &item));
  // The usage date set by hand stays, because nothing was replayed from the journal.
  EXPECT_EQ(item.last_used, "2000-01-01");
  EXPECT_EQ(ReadTransactionSummaries(transactions).size(), 2u);
}

// Another program's restore may put a folder without this till's checkpoint
// in place: the next sale makes it again rather than rest on a file no start
// would find.
TEST_F(PaidSaleSafetyTest, ACheckpointARestoreTookIsMadeAgainAtTheNextSale) {
  const std::string followups = folder_->transactions_path() + "/.followups";
  // Counts the .since files in the follow-ups folder, and gives 0 when the folder does not exist.
  auto checkpoints = [&] {
    int count = 0;
    if (std::filesystem::exists(followups)) {
      for (const auto& entry : std::filesystem::directory_iterator(followups)) {
        count += entry.path().extension() == ".since";
      }
    }
    return count;
  };
  // The folder is removed after each sale, so the second sale must write its checkpoint again for
  // the count to be 1.
  for (int sale = 0; sale < 2; ++sale) {
    ASSERT_TRUE(PayCash());
    WaitForSaleFollowUps();
    EXPECT_EQ(checkpoints(), 1) << "sale " << sale;
    std::filesystem::remove_all(followups);
  }
  FinishSaleFollowUps();
}

TEST_F(PaidSaleSafetyTest, AmountsThatWouldOverflowAreRefusedAtTheirField) {
  auto till = Till();
  till->AddItemByCode("ABC");
  const std::string nines(30, '9');
  // Thirty nines cannot be parsed as a quantity and are refused at the quantity field.
  EXPECT_EQ(till->AdjustQuantity(0, nines)->message, "Please enter a valid new quantity.");
  EXPECT_EQ(till->SetShipping(std::string(20, '9'))->message,
            "Please enter a valid shipping cost.");
  // A barcode scanned into the quantity box: its line total passes the cap.
  EXPECT_EQ(till->AdjustQuantity(0, "4006381333931")->message,
            "Please enter a valid new quantity.");
  // 4006381333931 × 1999 cents is past the cap, so the quantity stays 1.
  EXPECT_EQ(till->sale().lines[0].quantity, 1);
  // A large quantity that fits is asked about before it is used.
  EXPECT_EQ(till->AdjustQuantity(0, "40063"), std::nullopt);
  // Without an answer the confirmation closes unanswered: no error is returned, but the quantity
  // is unchanged.
  EXPECT_EQ(till->sale().lines[0].quantity, 1);
  EXPECT_EQ(prompter_.log().back(),
            "? Confirm Quantity | Quantity 40063 is unusually large. Use it? | Use It | Cancel");
  prompter_.Answer("Use It");
  EXPECT_EQ(till->AdjustQuantity(0, "40063"), std::nullopt);
  // With "Use It" queued the quantity is taken, and the total stays positive rather than
  // overflowing.
  EXPECT_EQ(till->sale().lines[0].quantity, 40063);
  EXPECT_GT(till->sale().totals.total, 0);

  // A typed tender is capped as money parsing caps amounts.
  ASSERT_EQ(till->AdjustQuantity(0, "1"), std::nullopt);
  // The quantity is set back to 1 first, so the amount due is 1999 again.
  PaymentSession session = till->BeginPayment(nullptr, {});
  ASSERT_EQ(session.AddPayment("Cash", std::string(20, '9'), ""), std::nullopt);
  // Twenty nines are clamped to kMaxParsedMoney rather than refused, so the change is the cap
  // minus 1999.
  EXPECT_EQ(session.payments()[0].amount, kMaxParsedMoney);
  EXPECT_EQ(session.change(), kMaxParsedMoney - 1999);
}

// Catalogue values written into the item files by hand are held to the limits
// a typed price has; the largest value the item dialog allows still sells.
TEST_F(PaidSaleSafetyTest, CatalogueValuesPastTheCapAreRefusedWhenAdded) {
  struct Case {
    const char* value;
    const char* box;  // the refusal, or "" when the row is added
  } cases[] = {
      {"1000000000000000", "! Error | The item value must be no more than 10000000000000."},
      {"-9223372036854775808", "! Error | The item value must be positive."},
      {"10000000000000", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Record item;
    // The same BIG record is overwritten for each case and closed before the till reads it.
    item.OpenOrNew(ItemsTablePath(data_folder()), "BIG");
    item.SetText(kItemDescriptionField, "Placed by hand");
    item.SetText(kItemValueField, c.value);
    ASSERT_TRUE(item.Flush().ok());
    item.Close();
    prompter_.Clear();
    auto till = Till();
    // AddItemByCode returns no field error in every case; refusals of catalogue values come as
    // prompter messages.
    EXPECT_EQ(till->AddItemByCode("BIG"), std::nullopt);
    if (*c.box == '\0') {
      EXPECT_TRUE(prompter_.log().empty());
      ASSERT_EQ(till->sale().lines.size(), 1u);
      // A second unit would pass the cap: refused, the row stays as it was.
      EXPECT_EQ(till->AddItemByCode("BIG"), std::nullopt);
      // Two units of 10000000000000 are past the cap, so the merge is refused and the row keeps
      // quantity 1.
      EXPECT_EQ(prompter_.log().back(), "! Error | Please enter a valid quantity.");
      EXPECT_EQ(till->sale().lines[0].quantity, 1);
    } else {
      EXPECT_EQ(prompter_.log(), std::vector<std::string>{c.box});
      EXPECT_TRUE(till->sale().lines.empty());
    }
  }
}

TEST_F(PaidSaleSafetyTest, EditsCountCashRoundingOnceAndGiveBackALowerTotal) {
  auto till = Till();
  till->AddItemByCode("ABC");
  PaymentSession session = till->BeginPayment(nullptr, {});
  ASSERT_EQ(session.AddPayment("Cash", "19.99", ""), std::nullopt);
  ASSERT_TRUE(till->CompletePayment(session.Outcome()));
  {
    // As stored by a till rounding cash to 0.05: 19.99 paid with 19.95.
    Record stored;
    ASSERT_TRUE(stored.Open(folder_->transactions_path(), "10000"));
    // Tendered 1995 with a rounding of −4: 1995 − 0 change − (−4) = 1999, the stored total.
    SetAmountTendered(stored, 0, 1995);
    stored.SetInt64(kRoundingAmtField, -4);
    ASSERT_TRUE(stored.Flush().ok());
  }
  Money asked = 0;
  SessionPaymentCollector collector(*folder_, prompter_, nullptr, {},
                                    [&asked](PaymentSession& payment) {
                                      asked = payment.amount_due();
                                      // A positive amount due is paid in cash; when nothing is due
                                      // the callback only closes the dialog.
                                      if (asked > 0) payment.AddPayment("Cash", "19.99", "");
                                      return payment.Confirm().closed;
                                    });
  SaleScreen edit(*folder_, prompter_, SaleScreenMode::kEdit);
  edit.SetLoggedOn(admin_);
  ASSERT_TRUE(edit.LoadStored("10000"));
  ASSERT_EQ(edit.AddItemByCode("ABC"), std::nullopt);
  ASSERT_EQ(edit.SaveEdits(collector), SaveEditsResult::kSaved);
  // The edit raises the total to 3998, and 3998 − 1999 counted as paid = 1999; the −4 already
  // written off is not asked for again.
  EXPECT_EQ(asked, 1999) << "the rounding already written off is not asked for again";
  Record stored;
  ASSERT_TRUE(stored.Open(folder_->transactions_path(), "10000"));
  EXPECT_EQ(stored.GetInt64(kRoundingAmtField), -4);

  // Lowering the total (the one merged row goes) gives the difference back
  // as change.
  SaleScreen lower(*folder_, prompter_, SaleScreenMode::kEdit);
  // A new edit screen loads the stored sale again, now with its one merged row at quantity 2.
  lower.SetLoggedOn(admin_);
  ASSERT_TRUE(lower.LoadStored("10000"));
  prompter_.Answer("Delete");
  // Deleting the only row takes the total from 3998 to 0.
  ASSERT_TRUE(lower.DeleteRows({0}));
  ASSERT_EQ(lower.SaveEdits(collector), SaveEditsResult::kSaved);
  // The amount due is negative: 0 − 3998 = −3998, so the callback adds no payment.
  EXPECT_EQ(asked, -3998);
  ASSERT_TRUE(stored.Open(folder_->transactions_path(), "10000"));
  Money tendered = GetAmountTendered(stored, 0) + GetAmountTendered(stored, 1);
  // Tendered is 1995 + 1999 = 3994, and the total is 0, so change − (−4) must equal 3994. The
  // change given is therefore 3990.
  EXPECT_EQ(tendered - stored.GetInt64(kChangeGivenField) - stored.GetInt64(kRoundingAmtField),
            GetTotal(stored));
}

}  // namespace
}  // namespace zentil
