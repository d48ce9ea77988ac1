/*
 * Exercises the transaction store end to end: paid sales written field by field and read back,
 * code numbering for sales, drafts and refunds, two processes saving at once, clearing and voiding
 * with their log lines, edits that ask for extra payment, the stock-change queue, deletion, the
 * draft lifecycle and the transaction options page. The fixture opens a Business on the test data
 * folder. Its helpers write tax settings, catalogue items and the link option straight into the
 * store, and read or empty the queued stock changes. Each test works on its own data folder, and
 * the fixture clock reads 10:20:30 unless a test advances it.
 */
#include "sales/transaction_store.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>

#include "catalogue/item_record.h"
#include "log/activity_log.h"
#include "money/business.h"
#include "money/tax_settings.h"
#include "platform/shared_file.h"
#include "sales/numbering.h"
#include "sales/sale_follow_up.h"
#include "sales/transaction_options.h"
#include "sales/transaction_record.h"
#include "store/record_enumerator.h"
#include "store/table.h"
#include "support/sale_lines.h"
#include "support/test_env.h"

namespace zentil {
namespace {

using testing::Coupon;
using testing::Item;

using testing::ScriptedPrompter;

// Fixture whose helpers set up store state directly so each test can drive the sales functions
// against known tax, catalogue and option records.
class TransactionStoreTest : public testing::ZentilTest {
 protected:
  // The base SetUp runs first because data_folder() and the clock come from it.
  void SetUp() override {
    ZentilTest::SetUp();
    folder_ = std::make_unique<Business>(data_folder());
  }

  const Business& folder() { return *folder_; }

  // Rewrites the tax record in place through OpenOrNew, so a second call inside a loop replaces
  // the first call's rates and inclusive flag instead of adding a record; the third slot is always
  // rate 0.
  void SetTaxes(double rate1, double rate2, bool inclusive) {
    Record tax;
    tax.OpenOrNew(TablePath(data_folder(), kMiscTable), kTaxRecord);
    TaxSettings settings;
    settings.tax_system = 2;
    settings.names = {"Tax A", "Tax B", "Sales Tax 3"};
    settings.rates = {rate1, rate2, 0};
    settings.default_rate = 1;
    settings.inclusive = inclusive;
    WriteTaxSettings(tax, settings);
    ASSERT_TRUE(tax.Flush().ok());
  }

  // The description is always the code plus " desc", which is where the expected "A desc" of a
  // stored sale comes from.
  void AddCatalogue(const std::string& code, int item_type, int tax_code, double discount = 0) {
    Record item;
    item.NewWithKey(ItemsTablePath(data_folder()), code);
    item.SetText("Description", code + " desc");
    item.SetInt("ItemType", item_type);
    item.SetInt("TaxRate", tax_code);
    item.SetDouble("Discount", discount);
    ASSERT_TRUE(item.Flush().ok());
  }

  // The options record is opened with its cipher key; ClientEnabled is the switch the stock-queue
  // and delete-prompt tests turn on.
  void SetLinkEnabled(bool on) {
    Record options(OptionsRecordCipherKey());
    options.OpenOrNew(TablePath(data_folder(), kMiscTable), kOptionsRecord);
    options.SetInt("ClientEnabled", on ? 1 : 0);
    ASSERT_TRUE(options.Flush().ok());
  }

 public:
  // A single Cash payment of `amount` with empty references; the change is stored separately, so
  // callers pass tendered minus total, e.g. Cash(4000, 968) for a 3032 sale.
  static PaymentOutcome Cash(Money amount, Money change = 0) {
    PaymentOutcome outcome;
    outcome.payments.push_back({"Cash", "", amount, ""});
    outcome.change = change;
    return outcome;
  }

 protected:
  // (Name, Qty) of every queued stock change, sorted.
  std::vector<std::pair<std::string, std::string>> StockQueue() {
    // Sorting makes the comparison independent of the order the enumerator returns queued records
    // in.
    std::vector<std::pair<std::string, std::string>> queue;
    Record record;
    RecordEnumerator walk(TablePath(data_folder(), kSyncItemsTable), record);
    while (walk.Next()) queue.emplace_back(record.GetText("Name"), record.GetText("Qty"));
    std::sort(queue.begin(), queue.end());
    return queue;
  }

  // Keys are gathered first and removed afterwards so the enumeration does not walk a table it is
  // deleting from.
  void ClearStockQueue() {
    std::string table = TablePath(data_folder(), kSyncItemsTable);
    std::vector<std::string> keys;
    Record record;
    RecordEnumerator walk(table, record);
    while (walk.Next()) keys.push_back(record.key());
    for (const std::string& key : keys) Record::Remove(table, key);
  }

  // The log file is named after the fixture clock's day, so this only finds lines written under
  // that clock.
  std::string LogText() {
    return testing::ReadFile(LogFolder() + "/2026-03-05 Zentil Point of Sale Software Log.txt");
  }

  std::unique_ptr<Business> folder_;
};

// The whole-sale example: three tax slots, an amount coupon of each kind and a
// percentage coupon, 700 shipping.
Transaction WholeSale() {
  // Eight rows go in, but the empty one is skipped when numbering, so the stored sale has Item1 to
  // Item7 with ALL as Item5 and PCT as Item7.
  Transaction sale;
  sale.salesperson_key = "3";
  sale.salesperson_name = "Ann Lee";
  sale.customer_key = "12";
  sale.lines = {
      Item("A", 1000, 2, "Tax A"),
      Item("B", 500, 1, "Tax B", 10),
      Item("C", 300, 1, "None"),
      Coupon("SLOT1", 100),
      SaleLine(),  // an empty row uses no line number
      Coupon("ALL", 200),
      Coupon("MFR", 50),
      Coupon("PCT", 0, 10),
  };
  sale.shipping = 700;
  return sale;
}

// Runs the same sale with tax exclusive and inclusive; in both, Total = SubTotal − CouponSavings +
// TaxAmount1 + TaxAmount2 + ShippingCost, e.g. 2750 − 595 + 158 + 19 + 700 = 3032 and 2588 − 595 +
// 144 + 18 + 700 = 2855.
TEST_F(TransactionStoreTest, WholeSaleIsStoredFieldByField) {
  struct Case {
    bool inclusive;
    Money sub_total, tax1, tax2, total;
  };
  // Exclusive: slots after coupons 249 / 1580 / 376 -> tax 158 and 19.
  // Inclusive: the same slots carry 144 and 18 of tax.
  for (const Case& c : {Case{false, 2750, 158, 19, 3032}, Case{true, 2588, 144, 18, 2855}}) {
    // Taxes and catalogue are rewritten on every pass so the second pass sees the inclusive
    // setting; the coupons' discounts and tax codes come from these catalogue records.
    SetTaxes(10, 5, c.inclusive);
    AddCatalogue("SLOT1", 2, 2);
    AddCatalogue("ALL", 2, -1);
    AddCatalogue("MFR", 2, 1);
    AddCatalogue("PCT", 2, 1, 10);
    AddCatalogue("A", 0, 2);
    Transaction sale = WholeSale();
    // Change is whatever 4000 leaves over the expected total: 968 exclusive, 1145 inclusive.
    ASSERT_TRUE(SavePaidSale(folder(), sale, Cash(4000, 4000 - c.total)).ok());
    // Lets the save's follow-up work finish before the stored record and the item's last-used
    // value are checked.
    FinishSaleFollowUps();
    Record stored;
    ASSERT_TRUE(stored.Open(folder().transactions_path(), sale.code));
    // Item2LineTotal 450 is 500 less B's 10% discount; Item1LineTotal 2000 is 1000 × 2; the amount
    // coupon SLOT1 of 100 is stored as Discount 1.000000 with DiscountType 0, while PCT keeps
    // 10.000000 with DiscountType 1.
    std::map<std::string, std::string> want = {
        {"Date", "2026-03-05"},
        {"Time", "10:20:30"},
        {"SalesPersonKey", "3"},
        {"SalesPerson", "Ann Lee"},
        {"CustomerKey", "12"},
        {"Item1Description", "A desc"},
        {"Item1Qty", "2.000000"},
        {"Item1Code", "A"},
        {"Item1Discount", "0.000000"},
        {"Item1DiscountType", "1"},
        {"Item1TaxRate", "10.000000/0.000000/0"},
        {"Item1TaxName", "Tax A"},
        {"Item1UnitValue", "1000"},
        {"Item1LineTotal", "2000"},
        {"Item2Discount", "10.000000"},
        {"Item2TaxRate", "5.000000/0.000000/0"},
        {"Item2LineTotal", "450"},
        {"Item3TaxRate", "0.000000/0.000000/0"},
        {"Item3TaxName", "None"},
        {"Item4Code", "SLOT1"},
        {"Item4Type", "COUPON"},
        {"Item4Discount", "1.000000"},
        {"Item4DiscountType", "0"},
        {"Item5Code", "ALL"},
        {"Item5Discount", "2.000000"},
        {"Item7Code", "PCT"},
        {"Item7Discount", "10.000000"},
        {"Item7DiscountType", "1"},
        {"ItemCount", "7"},
        {"SubTotal", std::to_string(c.sub_total)},
        {"TaxAmount1", std::to_string(c.tax1)},
        {"TaxAmount2", std::to_string(c.tax2)},
        {"TaxAmount3", "0"},
        {"IsTaxInclusive", c.inclusive ? "1" : "0"},
        {"Total", std::to_string(c.total)},
        {"CouponSavings", "595"},
        {"Status", "1"},
        {"ShippingCost", "700"},
        {"PayCount", "1"},
        {"PaymentMethod1", "Cash"},
        {"AmountTendered1", "4000"},
        {"PaymentRef1", ""},
        {"ChangeGiven", std::to_string(4000 - c.total)},
    };
    // The "<absent>" default makes a missing field fail visibly instead of matching an expected
    // empty value such as PaymentRef1.
    for (const auto& [name, value] : want) {
      EXPECT_EQ(stored.GetText(name, "<absent>"), value) << name << " inclusive=" << c.inclusive;
    }
    // Coupons carry no unit value, plain items carry no Type field, the skipped empty row leaves
    // no Item8, and this sale writes no rounding field.
    EXPECT_FALSE(stored.Has("Item4UnitValue"));
    EXPECT_FALSE(stored.Has("Item1Type"));
    EXPECT_FALSE(stored.Has("Item8Code"));
    EXPECT_FALSE(stored.Has("RoundingAmt"));
    // The field order of a sale written from the screen.
    auto fields = stored.Fields();
    // Date comes first and Item1Description sixth, after the time, salesperson key, salesperson
    // name and customer key; ChangeGiven is always written last.
    ASSERT_GE(fields.size(), 8u);
    EXPECT_EQ(fields[0].first, "Date");
    EXPECT_EQ(fields[5].first, "Item1Description");
    EXPECT_EQ(fields.back().first, "ChangeGiven");
    // Reading it back gives the same lines and totals.
    Transaction back = ReadTransaction(stored, LoadTaxSettings(data_folder()), 2);
    ASSERT_EQ(back.lines.size(), 7u);
    EXPECT_EQ(back.lines[1].discount_percent, 10);
    EXPECT_EQ(back.lines[3].discount_amount, 100);
    EXPECT_EQ(back.totals, sale.totals);
    ItemRecord item;
    ASSERT_TRUE(LoadItem(data_folder(), "A", &item));
    // Saving the sale stamps the catalogue item it sold with the clock's day.
    EXPECT_EQ(item.last_used, "2026-03-05");
  }
}

// The fields of a stored transaction of `status`.
std::vector<RecordField> Fields(const char* status) { return {{"Status", status, false, false}}; }

// On an empty folder sales start at 10000, drafts at DFT2 and refunds at RFD1, each series
// counting on its own; NextDraftCode reports DFT2 here without advancing, since the next stored
// draft still gets DFT3.
TEST_F(TransactionStoreTest, NumberingOnAnEmptyFolder) {
  EXPECT_EQ(StoreNewSale(folder(), Fields("1")), "10000");
  EXPECT_EQ(StoreNewSale(folder(), Fields("1")), "10001");
  EXPECT_EQ(StoreNewDraft(folder(), Fields("2")), "DFT2");
  EXPECT_EQ(NextDraftCode(folder()), "DFT2");
  EXPECT_EQ(StoreNewDraft(folder(), Fields("2")), "DFT3");
  EXPECT_EQ(StoreNewRefund(folder(), Fields("1")), "RFD1");
  EXPECT_EQ(StoreNewRefund(folder(), Fields("1")), "RFD2");
  // Only the fields passed in are written, so the file holds exactly "Status=1".
  EXPECT_EQ(testing::ReadFile(folder().transactions_path() + "/10001.dat"), "Status=1");
}

// With prefix "dft" codes become "dft-10000" and "dft-10001"; after the prefix is cleared and the
// counter set to 10005, the taken 10005 is skipped and left untouched, and the empty 10006 is
// claimed, so the counter ends at 10007.
TEST_F(TransactionStoreTest, NumberingPrefixAndTakenCodes) {
  {
    Record settings;
    OpenTransactionSettings(data_folder(), settings);
    settings.SetText(kNumberPrefixField, "dft");
    ASSERT_TRUE(settings.Flush().ok());
  }
  EXPECT_EQ(StoreNewSale(folder(), Fields("1")), "dft-10000");
  EXPECT_EQ(StoreNewSale(folder(), Fields("1")), "dft-10001");
  {
    Record settings;
    OpenTransactionSettings(data_folder(), settings);
    settings.SetText(kNumberPrefixField, "");
    settings.SetInt(kNumberField, 10005);
    ASSERT_TRUE(settings.Flush().ok());
  }
  testing::WriteFile(folder().transactions_path() + "/10005.dat", "Status=1");
  // The sale takes this code over instead of skipping past it.
  testing::WriteFile(folder().transactions_path() + "/10006.dat", "");  // a killed claim
  testing::WriteFile(folder().drafts_path() + "/DFT2.dat", "Status=2");
  EXPECT_EQ(StoreNewSale(folder(), Fields("1")), "10006");
  EXPECT_EQ(testing::ReadFile(folder().transactions_path() + "/10005.dat"), "Status=1");
  // DFT2 already exists, so the draft gets DFT3 and the draft counter is left at 3.
  EXPECT_EQ(StoreNewDraft(folder(), Fields("2")),
            "DFT3");  // an existing draft is never overwritten
  Record settings;
  OpenTransactionSettings(data_folder(), settings);
  EXPECT_EQ(settings.GetInt(kNumberField), 10007);
  EXPECT_EQ(settings.GetInt(kDraftNumberField), 3);
}

// Two forked processes each save 15 sales into the same folder; all 30 codes must differ and every
// record must hold exactly one payment.
TEST_F(TransactionStoreTest, TwoTillsPayingAtOnceNeverShareACode) {
  // Set before forking so both children start with this setting.
  SetDurableWrites(false);
  constexpr int kSalesPerTill = 15;
  pid_t children[2];
  for (pid_t& child : children) {
    child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Each child opens its own Business, acting as a separate till on the shared folder.
      Business till(data_folder());
      bool ok = true;
      for (int i = 0; i < kSalesPerTill; ++i) {
        Transaction sale;
        sale.lines = {Item("X", 100, 1, "None")};
        // Every save is attempted even after a failure; one failed save makes the child exit 1.
        ok = SavePaidSale(till, sale, Cash(100)).ok() && ok;
      }
      // Follow-up work is finished before _exit, which skips normal process cleanup and the test
      // framework's own teardown in the child.
      FinishSaleFollowUps();
      _exit(ok ? 0 : 1);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::set<std::string> codes;
  Record record;
  RecordEnumerator walk(folder().transactions_path(), record);
  while (walk.Next()) {
    codes.insert(record.key());
    EXPECT_EQ(record.GetText("PayCount"), "1") << record.key();  // never two sales merged
  }
  EXPECT_EQ(codes.size(), 2u * kSalesPerTill);
}

// Three clears give five log lines: the first, with a total of 500 and a changeable sale, logs the
// not-recorded warning plus separator and cleared line; the second, total 0, logs only separator
// and cleared line; the third logs nothing.
TEST_F(TransactionStoreTest, VoidLogsByTotalAndChangeability) {
  Transaction sale;
  sale.lines = {Item("A", 500, 1, "None")};
  // Computes a total of 500 so the first clear sees a nonzero total.
  RecomputeSaleTotals(folder(), sale, true);
  ClearSale(sale, true);
  EXPECT_TRUE(sale.lines.empty());
  EXPECT_EQ(sale.totals.total, 0);
  ClearSale(sale, true);   // total 0: no "cleared without recording"
  ClearSale(sale, false);  // not changeable: nothing logged
  std::string log = LogText();
  const std::string sep = "--------------------------------------------------------------";
  EXPECT_EQ(log,
            "10:20:30 TRANSACTION CLEARED WITHOUT RECORDING\r\n"
            "10:20:30 " +
                sep + "\r\n" +
                "10:20:30 Transaction panel cleared and new transaction initiated\r\n"
                "10:20:30 " +
                sep + "\r\n" +
                "10:20:30 Transaction panel cleared and new transaction initiated\r\n");
}

// An empty sale and a paid sale are voided without a prompt; only a new sale with lines asks,
// where "Cancel" refuses and "Void transaction" allows; the prompter logs each question as title,
// text and buttons joined by " | ".
TEST_F(TransactionStoreTest, ConfirmVoidAsksOnlyForAnUnpaidSaleWithLines) {
  ScriptedPrompter prompter;
  Transaction sale;
  EXPECT_TRUE(ConfirmVoid(sale, prompter));
  sale.lines = {Item("A", 500, 1, "None")};
  sale.status = kStatusPaid;
  EXPECT_TRUE(ConfirmVoid(sale, prompter));
  EXPECT_TRUE(prompter.log().empty());
  sale.status = kStatusNew;
  prompter.Answer("Cancel");
  EXPECT_FALSE(ConfirmVoid(sale, prompter));
  prompter.Answer("Void transaction");
  EXPECT_TRUE(ConfirmVoid(sale, prompter));
  EXPECT_EQ(prompter.log()[0],
            "? Confirm Clear Transaction | Are you sure you want to void the current "
            "transaction? | Void transaction | Cancel");
}

// Quantities sold are queued as negative changes; the two A lines, 2 and 0.5, merge into one entry
// of −2.5.
TEST_F(TransactionStoreTest, StockQueueForANewSaleAndForAnEditOnlyWithTheLinkOn) {
  // With the link off nothing is queued, so nothing piles up for later.
  Transaction unlinked;
  unlinked.lines = {Item("A", 100, 1, "None")};
  ASSERT_TRUE(SavePaidSale(folder(), unlinked, Cash(100)).ok());
  FinishSaleFollowUps();
  EXPECT_TRUE(StockQueue().empty());

  SetLinkEnabled(true);
  Transaction sale;
  sale.lines = {Item("A", 100, 2, "None"), Item("B", 100, 1, "None"), Item("A", 100, 0.5, "None")};
  ASSERT_TRUE(SavePaidSale(folder(), sale, Cash(250)).ok());
  FinishSaleFollowUps();
  EXPECT_EQ(StockQueue(), (std::vector<std::pair<std::string, std::string>>{{"A", "-2.500000"},
                                                                            {"B", "-1.000000"}}));
  ClearStockQueue();

  // The edit sells one more A and takes B off the sale; the total grows by
  // 100 - 100 + 50 = 50 over the 250 kept, so a payment of 50 is asked.
  struct FakeCollector : EditPaymentCollector {
    // The payment is added to `outcome` even when declining; the final PayCount of 2 shows a
    // declined attempt's payment is not kept.
    bool CollectPayment(Money amount_due, PaymentOutcome* outcome) override {
      asked.push_back(amount_due);
      outcome->payments.push_back({"Check", "77", amount_due, ""});
      return answer;
    }
    std::vector<Money> asked;
    bool answer = true;
  } collector;
  sale.lines = {Item("A", 100, 3, "None")};
  collector.answer = false;
  // A declined payment leaves the stored sale and the stock queue untouched, but the amount asked,
  // 50, is still recorded.
  EXPECT_EQ(SaveEdits(folder(), sale, collector), SaveEditsResult::kPaymentCancelled);
  EXPECT_TRUE(StockQueue().empty());
  collector.answer = true;
  // Moving the clock 60 seconds shows an edit restamps the sale's time, to 10:21:30.
  clock().Advance(60);
  EXPECT_EQ(SaveEdits(folder(), sale, collector), SaveEditsResult::kSaved);
  EXPECT_EQ(collector.asked, (std::vector<Money>{50, 50}));
  // The queue holds only the difference between old and new lines: A goes from 2.5 to 3 (−0.5) and
  // B from 1 to 0 (+1).
  EXPECT_EQ(StockQueue(), (std::vector<std::pair<std::string, std::string>>{{"A", "-0.500000"},
                                                                            {"B", "1.000000"}}));
  Record stored;
  ASSERT_TRUE(stored.Open(folder().transactions_path(), sale.code));
  // Fields of lines the edit removed are dropped, not left behind under Item2.
  EXPECT_EQ(stored.GetText("ItemCount"), "1");
  EXPECT_FALSE(stored.Has("Item2Code"));
  EXPECT_EQ(stored.GetText("Time"), "10:21:30");
  EXPECT_EQ(stored.GetText("PayCount"), "2");
  EXPECT_EQ(stored.GetText("PaymentMethod2"), "Check");
  EXPECT_EQ(stored.GetText("AmountTendered2"), "50");

  // An edit that leaves the total as it was asks for no payment.
  sale.lines[0].description = "renamed";
  // The total is unchanged, so the collector is not called and its list stays at two entries.
  EXPECT_EQ(SaveEdits(folder(), sale, collector), SaveEditsResult::kSaved);
  EXPECT_EQ(collector.asked.size(), 2u);
}

// With the link off a delete neither asks nor queues; with it on the prompter is asked, and a null
// prompter is taken as yes; a draft is deleted without the stock question, and a second delete of
// the same code returns false.
TEST_F(TransactionStoreTest, DeleteAsksTheStockQuestionOnlyWithTheLinkOn) {
  Transaction sale;
  sale.lines = {Item("A", 100, 2, "None")};
  ASSERT_TRUE(SavePaidSale(folder(), sale, Cash(200)).ok());
  FinishSaleFollowUps();
  Transaction second;
  second.lines = {Item("B", 100, 1, "None")};
  ASSERT_TRUE(SavePaidSale(folder(), second, Cash(100)).ok());
  FinishSaleFollowUps();
  Transaction third = second;
  // The copied code and status are those the save gave `second`; clearing them makes this save
  // store a separate sale under a new code.
  third.code.clear();
  third.status = 0;
  ASSERT_TRUE(SavePaidSale(folder(), third, Cash(100)).ok());
  FinishSaleFollowUps();
  ClearStockQueue();
  ScriptedPrompter prompter;

  EXPECT_TRUE(DeleteTransaction(folder(), sale.code, &prompter, false));
  EXPECT_TRUE(prompter.log().empty());
  EXPECT_TRUE(StockQueue().empty());
  EXPECT_FALSE(DeleteTransaction(folder(), sale.code, &prompter, false));

  SetLinkEnabled(true);
  prompter.Answer("Yes, Receive Stock");
  EXPECT_TRUE(DeleteTransaction(folder(), second.code, &prompter, false));
  ASSERT_EQ(prompter.log().size(), 1u);
  EXPECT_EQ(prompter.log()[0],
            "? Bodrell Synchronization | Do you want to update stock counts in Bodrell to "
            "reflect this deletion? | Yes, Receive Stock | No");
  // Deleting a sale of one B returns it to stock as +1.
  EXPECT_EQ(StockQueue(), (std::vector<std::pair<std::string, std::string>>{{"B", "1.000000"}}));
  ClearStockQueue();
  EXPECT_TRUE(DeleteTransaction(folder(), third.code, nullptr, false));  // no owner: yes
  EXPECT_EQ(StockQueue(), (std::vector<std::pair<std::string, std::string>>{{"B", "1.000000"}}));
  EXPECT_FALSE(Record::Exists(folder().transactions_path(), third.code));

  // A draft is deleted without a stock question, and says so.
  Transaction draft;
  draft.lines = {Item("C", 100, 1, "None")};
  ASSERT_TRUE(SaveAsDraft(folder(), draft).ok());
  EXPECT_TRUE(DeleteTransaction(folder(), draft.code, &prompter, false));
  EXPECT_FALSE(Record::Exists(folder().drafts_path(), draft.code));
  // The draft delete added no question to the prompter's log.
  EXPECT_EQ(prompter.log().size(), 1u);
  EXPECT_FALSE(DeleteTransaction(folder(), draft.code, &prompter, false));
}

// Re-saving a draft keeps its code and replaces its lines, giving ItemCount 2 under DFT2; paying
// it issues the first sale code and removes the draft.
TEST_F(TransactionStoreTest, DraftsKeepLaterLinesAndArePaidIntoTransactions) {
  Transaction sale;
  sale.lines = {Item("A", 100, 1, "None")};
  ASSERT_TRUE(SaveAsDraft(folder(), sale).ok());
  EXPECT_EQ(sale.code, "DFT2");
  sale.lines.push_back(Item("B", 200, 1, "None"));
  ASSERT_TRUE(SaveAsDraft(folder(), sale).ok());
  EXPECT_EQ(sale.code, "DFT2");
  Record draft;
  ASSERT_TRUE(draft.Open(folder().drafts_path(), "DFT2"));
  EXPECT_EQ(draft.GetText("ItemCount"), "2");
  EXPECT_EQ(draft.GetText("Status"), "2");
  draft.Close();

  ASSERT_TRUE(SavePaidSale(folder(), sale, Cash(300)).ok());
  FinishSaleFollowUps();
  EXPECT_EQ(sale.code, "10000");
  EXPECT_FALSE(Record::Exists(folder().drafts_path(), "DFT2"));
  Record paid;
  ASSERT_TRUE(FindTransaction(folder(), "10000", paid));
  EXPECT_EQ(paid.GetText("Status"), "1");
  EXPECT_EQ(paid.GetText("Total"), "300");
  paid.Close();

  // A paid sale is never written as a draft.
  EXPECT_FALSE(SaveAsDraft(folder(), sale).ok());
  EXPECT_FALSE(Record::Exists(folder().drafts_path(), "DFT3"));
  std::string log = LogText();
  EXPECT_NE(log.find("Transaction saved as draft. Draft transaction code: DFT2\r\n"),
            std::string::npos);
  EXPECT_NE(log.find("======> Transaction Paid. Saved transaction code: 10000\r\n"),
            std::string::npos);
}

// A draft survives a cleared screen but goes when its sale is voided, saved again as a new draft
// or paid; each time the new record is stored before the old draft is removed.
TEST_F(TransactionStoreTest, ADraftGoesOnlyWhenItsSaleIsPaidSavedOrVoided) {
  Transaction sale;
  sale.salesperson_name = "Ann Lee";
  sale.lines = {Item("A", 100, 2, "None")};
  sale.shipping = 50;
  ASSERT_TRUE(SaveAsDraft(folder(), sale).ok());
  Transaction draft;
  // A code with no draft file is reported as kMissing rather than as a read.
  EXPECT_EQ(ReadDraft(folder(), "DFT9", &draft), DraftRead::kMissing);
  ASSERT_EQ(ReadDraft(folder(), "DFT2", &draft), DraftRead::kRead);
  ASSERT_EQ(draft.lines.size(), 1u);
  EXPECT_EQ(draft.salesperson_name, "Ann Lee");
  EXPECT_EQ(draft.shipping, 50);

  // A sale opened from it: clearing the screen keeps the draft, a void by
  // the salesperson deletes it.
  Transaction screen;
  screen.lines = draft.lines;
  screen.opened_draft = "DFT2";
  ClearSale(screen, true);
  EXPECT_TRUE(Record::Exists(folder().drafts_path(), "DFT2"));
  screen.lines = draft.lines;
  screen.opened_draft = "DFT2";
  VoidSale(folder(), screen, true);
  EXPECT_FALSE(Record::Exists(folder().drafts_path(), "DFT2"));

  // Saved as a draft again: the new draft is stored, then the old one goes.
  Transaction parked;
  parked.lines = draft.lines;
  ASSERT_TRUE(SaveAsDraft(folder(), parked).ok());
  Transaction reopened;
  reopened.lines = draft.lines;
  reopened.opened_draft = parked.code;
  ASSERT_TRUE(SaveAsDraft(folder(), reopened).ok());
  // DFT3 is still held by the parked draft when this save is numbered, so the new draft takes DFT4
  // and DFT3 is removed afterwards.
  EXPECT_EQ(reopened.code, "DFT4");
  EXPECT_TRUE(reopened.opened_draft.empty());
  EXPECT_FALSE(Record::Exists(folder().drafts_path(), "DFT3"));

  // Paid: the sale is stored, then its draft goes.
  Transaction paid;
  paid.lines = draft.lines;
  paid.opened_draft = "DFT4";
  ASSERT_TRUE(SavePaidSale(folder(), paid, Cash(200)).ok());
  EXPECT_TRUE(Record::Exists(folder().transactions_path(), paid.code));
  EXPECT_FALSE(Record::Exists(folder().drafts_path(), "DFT4"));
  // Paying clears the link to the opened draft, as saving it as a new draft did.
  EXPECT_TRUE(paid.opened_draft.empty());
}

// An unknown draft code yields an empty code; a known one becomes sale 10000 with Status 1 and its
// lines, and the draft is removed.
TEST_F(TransactionStoreTest, TurnDraftIntoSale) {
  Transaction sale;
  sale.lines = {Item("A", 100, 1, "None")};
  ASSERT_TRUE(SaveAsDraft(folder(), sale).ok());
  EXPECT_EQ(TurnDraftIntoSale(folder(), "DFT9"), "");
  EXPECT_EQ(TurnDraftIntoSale(folder(), "DFT2"), "10000");
  Record paid;
  ASSERT_TRUE(paid.Open(folder().transactions_path(), "10000"));
  EXPECT_EQ(paid.GetText("Status"), "1");
  EXPECT_EQ(paid.GetText("Item1Code"), "A");
  EXPECT_FALSE(Record::Exists(folder().drafts_path(), "DFT2"));
}

// Defaults are number 10000, methods "Cash,Credit,Check" and card method "Credit"; an empty list
// or one containing a digit returns an error message, and a valid save returns none.
TEST_F(TransactionStoreTest, TransactionOptionPage) {
  TransactionOptionsForm form = LoadTransactionOptions(data_folder());
  EXPECT_EQ(form.number, 10000);
  EXPECT_EQ(form.payment_methods, "Cash,Credit,Check");
  EXPECT_EQ(form.card_method, "Credit");
  form.payment_methods = "";
  EXPECT_EQ(SaveTransactionOptions(data_folder(), form)->message,
            "Please enter payment methods separated by commas eg. Cash,Credit,Check");
  form.payment_methods = "Cash,Credit,3";
  EXPECT_EQ(SaveTransactionOptions(data_folder(), form)->message,
            "Numbers not allowed. Please enter payment methods separated by commas eg. "
            "Cash,Credit,Check");
  form.payment_methods = "Cash,Card";
  form.card_method = "Card";
  form.number = 500;
  // number_changed is false, so the 500 is not written and the settings keep no number field.
  EXPECT_FALSE(SaveTransactionOptions(data_folder(), form).has_value());
  Record settings;
  OpenTransactionSettings(data_folder(), settings);
  EXPECT_FALSE(settings.Has(kNumberField));
  EXPECT_EQ(settings.GetText(kPaymentMethodCCField), "Card");
  settings.Close();
  form.number_changed = true;
  // Only with number_changed set is the number stored, so reloading then shows 500.
  EXPECT_FALSE(SaveTransactionOptions(data_folder(), form).has_value());
  EXPECT_EQ(LoadTransactionOptions(data_folder()).number, 500);
  // The card method choices are the listed methods followed by "None".
  EXPECT_EQ(CardMethodChoices("Cash,Card"), (std::vector<std::string>{"Cash", "Card", "None"}));
}

}  // namespace
}  // namespace zentil
