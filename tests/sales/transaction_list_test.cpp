/*
 * Tests the transaction list. It covers fixed period ranges, stored-date parsing, and listing
 * sales, refunds and drafts by viewer level, period and an excluded code. It also covers the
 * status line, the period filter kept in the data folder, the row menu, deletion with its
 * confirmation and stock questions, and the summary cache kept in step with the record files. The
 * fixture opens a Business over the test data folder. Store writes one flushed record per call,
 * with a fixed time, a salesperson key and name, a total and payment methods, so each test builds
 * its own records before listing them.
 */
#include "sales/transaction_list.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "log/activity_log.h"
#include "money/business.h"
#include "sales/transaction_record.h"
#include "sales/transaction_summaries.h"
#include "store/record.h"
#include "store/record_enumerator.h"
#include "store/table.h"
#include "support/test_env.h"

namespace zentil {
namespace {

using testing::ScriptedPrompter;

// Days are compared in their text form, so a failure prints readable dates.
std::string Text(const Day& day) { return DayText(day); }

TEST(ListPeriodTest, FixedPeriodsOnFixedDays) {
  struct Case {
    const char* what;
    Day today;
    int period;
    const char* start;
    const char* end;
  };
  // Weeks run Sunday to Saturday, so the weeks of a Wednesday, a Sunday and a Saturday coincide.
  // Last week, last month, yesterday and this month are tried across month ends, a year end and
  // leap and common Februaries.
  const Case cases[] = {
      {"a Wednesday's week runs Sunday to Saturday",
       {2026, 3, 4},
       kPeriodThisWeek,
       "2026-03-01",
       "2026-03-07"},
      {"a Sunday starts its own week", {2026, 3, 1}, kPeriodThisWeek, "2026-03-01", "2026-03-07"},
      {"a Saturday ends its own week", {2026, 3, 7}, kPeriodThisWeek, "2026-03-01", "2026-03-07"},
      {"last week across a month end", {2026, 3, 4}, kPeriodLastWeek, "2026-02-22", "2026-02-28"},
      {"1 January's last month is December before",
       {2026, 1, 1},
       kPeriodLastMonth,
       "2025-12-01",
       "2025-12-31"},
      {"February of a leap year ends on the 29th",
       {2024, 2, 10},
       kPeriodThisMonth,
       "2024-02-01",
       "2024-02-29"},
      {"February of another year ends on the 28th",
       {2026, 2, 10},
       kPeriodThisMonth,
       "2026-02-01",
       "2026-02-28"},
      {"yesterday across a year end", {2026, 1, 1}, kPeriodYesterday, "2025-12-31", "2025-12-31"},
      {"today", {2026, 3, 5}, kPeriodToday, "2026-03-05", "2026-03-05"},
  };
  for (const Case& c : cases) {
    std::optional<DayRange> range = FixedPeriodRange(c.period, c.today);
    ASSERT_TRUE(range) << c.what;
    EXPECT_EQ(Text(range->start), c.start) << c.what;
    EXPECT_EQ(Text(range->end), c.end) << c.what;
  }
  // All and custom have no fixed range, so no value is returned.
  EXPECT_FALSE(FixedPeriodRange(kPeriodAll, {2026, 3, 4}));
  EXPECT_FALSE(FixedPeriodRange(kPeriodCustom, {2026, 3, 4}));
}

TEST(ListPeriodTest, StoredDatesAreReadWithOrWithoutLeadingZeros) {
  // Month and day may have one or two digits. An empty text, a day the month lacks and trailing
  // characters all fail.
  EXPECT_EQ(ParseDay("2024-3-7"), (Day{2024, 3, 7}));
  EXPECT_EQ(ParseDay("2024-03-07"), (Day{2024, 3, 7}));
  EXPECT_FALSE(ParseDay(""));
  EXPECT_FALSE(ParseDay("2024-2-30"));
  EXPECT_FALSE(ParseDay("2024-03-07x"));
}

class TransactionListTest : public testing::ZentilTest {
 protected:
  void SetUp() override {
    ZentilTest::SetUp();
    // This runs after the base SetUp, and the Business is opened over that fixture's data folder.
    folder_ = std::make_unique<Business>(data_folder());
  }

  // Writes one record with status 1 and the given methods in order, with the pay count equal to
  // the number of methods. The flush must succeed, or the test stops here.
  void Store(const std::string& table, const std::string& code, const std::string& date,
             const std::string& staff, Money total, const std::vector<std::string>& methods = {}) {
    Record record;
    record.NewWithKey(table, code);
    record.SetText(kDateField, date);
    record.SetText(kTimeField, "10:00:00");
    record.SetText(kSalesPersonKeyField, staff);
    record.SetText(kSalesPersonField, "Person " + staff);
    SetTotal(record, total);
    record.SetInt(kPayCountField, static_cast<int>(methods.size()));
    for (size_t i = 0; i < methods.size(); ++i) {
      SetPaymentMethod(record, static_cast<int>(i), methods[i]);
    }
    record.SetInt(kStatusField, 1);
    ASSERT_TRUE(record.Flush().ok());
  }

  std::vector<std::string> Codes(const TransactionList& list) {
    std::vector<std::string> codes;
    for (const TransactionRow& row : list.rows) codes.push_back(row.code);
    return codes;
  }

  const Business& folder() { return *folder_; }
  std::unique_ptr<Business> folder_;
};

const StaffActor kAdmin{"1", kAdministratorLevel, true};
const StaffActor kClerk{"2", kSalespersonLevel, false};

TEST_F(TransactionListTest, ListsBySalespersonLevelAndPeriod) {
  const std::string& sales = folder().transactions_path();
  Store(sales, "10000", "2026-02-28", "1", 1000, {"Cash", "Cash", "Credit"});
  Store(sales, "10001", "2026-3-1", "2", 250, {"Check"});
  Store(sales, "10002", "2026-03-07", "2", 100);
  Store(sales, "10003", "2026-03-08", "2", 40);
  Store(folder().refunds_path(), "RFD1", "2026-03-02", "1", 300);

  // Rows come newest date first, so 10003 of 8 March leads and 10000 of 28 February ends. The date
  // 2026-3-1 without leading zeros still sorts between them. The sum is 1000+250+100+40 = 1390.
  // The repeated Cash on 10000 shows once, and its 1000 cents read as $10.00.
  TransactionList all = ListTransactions(folder(), {TransactionListKind::kSales, kAdmin, {}, ""});
  EXPECT_EQ(Codes(all), (std::vector<std::string>{"10003", "10002", "10001", "10000"}));
  EXPECT_EQ(all.sum, 1390);
  EXPECT_EQ(all.rows.back().payment_methods, "Cash,Credit");
  EXPECT_EQ(all.rows.back().total_text, "$10.00");

  // A salesperson sees only his own sales, and the week of Wednesday 4 March.
  ListQuery week{TransactionListKind::kSales, kClerk,
                 FixedPeriodRange(kPeriodThisWeek, {2026, 3, 4}), ""};
  // The week is 1 to 7 March, so 10003 on the 8th falls out, and 10000 belongs to key 1 rather
  // than the clerk.
  EXPECT_EQ(Codes(ListTransactions(folder(), week)), (std::vector<std::string>{"10002", "10001"}));
  // leave_out drops that one code from an otherwise matching list.
  week.leave_out = "10002";
  EXPECT_EQ(Codes(ListTransactions(folder(), week)), (std::vector<std::string>{"10001"}));

  // Refunds are shown to both levels; nobody logged on sees nothing.
  EXPECT_EQ(Codes(ListTransactions(folder(), {TransactionListKind::kRefunds, kClerk, {}, ""})),
            (std::vector<std::string>{"RFD1"}));
  // An empty StaffActor gets no rows at all. The refund RFD1 carries key 1, yet the clerk saw it
  // just above, so refunds are not narrowed by salesperson key.
  EXPECT_TRUE(
      ListTransactions(folder(), {TransactionListKind::kSales, StaffActor{}, {}, ""}).rows.empty());
}

TEST_F(TransactionListTest, StatusLineCountsAllOrTheSelectedRows) {
  const std::string& sales = folder().transactions_path();
  Store(sales, "10000", "2026-03-01", "1", 1000);
  Store(sales, "10001", "2026-03-02", "1", 250);
  Store(sales, "10002", "2026-03-03", "1", 5);
  // Rows are newest first, at 5, 250 and 1000 cents, which total $12.55. No selection or a single
  // selected row reports every row. Two or more selected rows report only those, here 5+250 =
  // $2.55.
  TransactionList list = ListTransactions(folder(), {TransactionListKind::kSales, kAdmin, {}, ""});
  EXPECT_EQ(ListStatusLine(folder(), list, {}), "3 Transactions. Total $12.55");
  EXPECT_EQ(ListStatusLine(folder(), list, {0}), "3 Transactions. Total $12.55");
  EXPECT_EQ(ListStatusLine(folder(), list, {0, 1}), "Selected 2 Transactions. Total $2.55");
}

TEST_F(TransactionListTest, PeriodChoicesAreStoredAndPickersFollow) {
  const Day today{2026, 3, 4};
  // With nothing stored yet, the filter is All, its start is today and it has no range.
  ListFilter filter = LoadListFilter(data_folder(), today);
  EXPECT_EQ(filter.period, kPeriodAll);
  EXPECT_EQ(filter.start, today);
  EXPECT_FALSE(filter.Range());

  // ChoosePeriod both computes the range around today and stores the choice, which the next load
  // reads back.
  filter = ChoosePeriod(data_folder(), kPeriodLastMonth, today);
  EXPECT_EQ(Text(filter.start), "2026-02-01");
  EXPECT_EQ(Text(filter.end), "2026-02-28");
  EXPECT_EQ(LoadListFilter(data_folder(), today).period, kPeriodLastMonth);

  // A start after the end moves the end to the start and makes the period custom.
  filter = ChangePickers(data_folder(), {2026, 3, 10}, {2026, 3, 2});
  // Because the start fell after the end, the end moved up to 10 March, and the corrected pair is
  // stored together with Custom.
  EXPECT_EQ(filter.period, kPeriodCustom);
  EXPECT_EQ(Text(filter.end), "2026-03-10");
  ListFilter again = LoadListFilter(data_folder(), today);
  EXPECT_EQ(again.period, kPeriodCustom);
  EXPECT_EQ(Text(again.start), "2026-03-10");
  EXPECT_EQ(Text(again.end), "2026-03-10");

  // "All" shows the stored custom dates in the pickers.
  again = ChoosePeriod(data_folder(), kPeriodAll, today);
  EXPECT_EQ(Text(again.start), "2026-03-10");
}

// Labels are joined with ';' and the default entry gets '*', so one string captures both order and
// defaults. One selected admin sale gets all five entries, while several get only Delete and Print
// Receipt. A clerk loses Delete and Edit, and refunds never offer Edit. A drafts picker makes
// Select the default for one row and offers just Delete for two, and no selection gives nothing.
TEST(ListRowMenuTest, EntriesFollowKindSelectionAndLevel) {
  auto labels = [](TransactionListKind kind, bool picker, size_t selected,
                   const StaffActor& viewer) {
    std::string text;
    for (const ListMenuEntry& entry : ListRowMenu(kind, picker, selected, viewer)) {
      text += entry.label + (entry.is_default ? "*" : "") + ";";
    }
    return text;
  };
  using K = TransactionListKind;
  EXPECT_EQ(labels(K::kSales, false, 1, kAdmin),
            "Delete Transaction(s);Edit (Administrator only);View Transaction;Print "
            "Receipt...;Print Preview;");
  EXPECT_EQ(labels(K::kSales, false, 3, kAdmin), "Delete Transaction(s);Print Receipt...;");
  EXPECT_EQ(labels(K::kSales, false, 1, kClerk),
            "View Transaction;Print Receipt...;Print Preview;");
  EXPECT_EQ(labels(K::kRefunds, false, 1, kAdmin),
            "Delete Transaction(s);View Transaction;Print Receipt...;Print Preview;");
  EXPECT_EQ(labels(K::kDrafts, true, 1, kClerk), "Select Transaction*;View Transaction;");
  EXPECT_EQ(labels(K::kDrafts, true, 2, kAdmin), "Delete Transaction(s);");
  EXPECT_EQ(labels(K::kSales, false, 0, kAdmin), "");
}

TEST_F(TransactionListTest, DeletingSeveralSalesAsksOnceAndTheStockQuestionPerSale) {
  {
    // The options record is opened with its cipher key and ClientEnabled is set to 1 before any
    // sale exists. The stock changes counted at the end are read from the sync items table.
    Record options(OptionsRecordCipherKey());
    options.OpenOrNew(TablePath(data_folder(), kMiscTable), kOptionsRecord);
    options.SetInt("ClientEnabled", 1);
    ASSERT_TRUE(options.Flush().ok());
  }
  const std::string& sales = folder().transactions_path();
  // Each sale gets one item line, code A, with quantity 2, which is the quantity the queued stock
  // changes are checked against.
  for (const char* code : {"10000", "10001", "10002"}) {
    Store(sales, code, "2026-03-01", "1", 100);
    Record record;
    ASSERT_TRUE(record.Open(sales, code));
    record.SetInt(kItemCountField, 1);
    SetItemCode(record, 0, "A");
    SetItemQty(record, 0, 2);
    ASSERT_TRUE(record.Flush().ok());
  }
  ScriptedPrompter prompter;
  EXPECT_TRUE(DeleteListedTransactions(folder(), TransactionListKind::kSales, {"10000", "10001"},
                                       kClerk, prompter)
                  .empty());
  EXPECT_TRUE(prompter.log().empty()) << "salespeople do not delete";

  // Answers are consumed in order: one Delete for the whole batch, then one stock answer per sale.
  prompter.Answer("Delete");
  prompter.Answer("Yes, Receive Stock");
  prompter.Answer("No");
  prompter.Answer("Yes, Receive Stock");
  std::vector<std::string> deleted = DeleteListedTransactions(
      folder(), TransactionListKind::kSales, {"10000", "10001", "10002"}, kAdmin, prompter);
  // Sales come back in reverse of the given order. Four prompts means one confirmation plus one
  // stock question per sale.
  EXPECT_EQ(deleted, (std::vector<std::string>{"10002", "10001", "10000"}));
  ASSERT_EQ(prompter.log().size(), 4u);
  EXPECT_EQ(prompter.log()[0],
            "? Delete Transactions | Are you sure you want to delete the selected 3 "
            "transactions? | Delete | Cancel");
  for (const char* code : {"10000", "10001", "10002"}) EXPECT_FALSE(Record::Exists(sales, code));

  std::string log =
      testing::ReadFile(LogFolder() + "/2026-03-05 Zentil Point of Sale Software Log.txt");
  size_t lines = 0;
  // Each deleted sale writes one TRANSACTION DELETED line. The search restarts one character past
  // each hit, so every line is counted once, and the code is followed by CR LF.
  for (size_t at = log.find("*** TRANSACTION DELETED *** Transaction Code: ");
       at != std::string::npos; at = log.find("*** TRANSACTION DELETED ***", at + 1)) {
    ++lines;
  }
  EXPECT_EQ(lines, 3u);
  EXPECT_NE(log.find("Transaction Code: 10002\r\n"), std::string::npos);

  // Two of the three answers were yes: two stock changes of +2 were queued.
  int queued = 0;
  Record change;
  // Walks every record in the sync items table; each must hold the item's quantity written as
  // 2.000000.
  RecordEnumerator walk(TablePath(data_folder(), kSyncItemsTable), change);
  while (walk.Next()) {
    EXPECT_EQ(change.GetText("Qty"), "2.000000");
    ++queued;
  }
  EXPECT_EQ(queued, 2);
}

TEST_F(TransactionListTest, DeletingAnswersCancelWithNothingDeleted) {
  Store(folder().drafts_path(), "DFT2", "2026-03-01", "1", 100);
  ScriptedPrompter prompter;
  // Cancel leaves the draft in place and returns no codes. A single draft gets the singular title
  // and question.
  prompter.Answer("Cancel");
  EXPECT_TRUE(
      DeleteListedTransactions(folder(), TransactionListKind::kDrafts, {"DFT2"}, kAdmin, prompter)
          .empty());
  EXPECT_EQ(prompter.log().at(0),
            "? Delete Transaction | Are you sure you want to delete the selected transaction? | "
            "Delete | Cancel");
  EXPECT_TRUE(Record::Exists(folder().drafts_path(), "DFT2"));
  // The same call with Delete answered removes the draft and returns its code.
  prompter.Answer("Delete");
  EXPECT_EQ(
      DeleteListedTransactions(folder(), TransactionListKind::kDrafts, {"DFT2"}, kAdmin, prompter),
      (std::vector<std::string>{"DFT2"}));
  EXPECT_FALSE(Record::Exists(folder().drafts_path(), "DFT2"));
}

}  // namespace
}  // namespace zentil

namespace zentil {
namespace {

// The listing must follow every kind of change. Editing 10000 to 150, removing 10001 and adding
// 10002 at 7 give 150 + 7 = 157, with 10002 listed first.
TEST_F(TransactionListTest, TheSummaryCacheFollowsEveryChangeToTheRecords) {
  const std::string& sales = folder().transactions_path();
  Store(sales, "10000", "2026-03-01", "1", 100);
  Store(sales, "10001", "2026-03-01", "1", 200);
  const ListQuery all{TransactionListKind::kSales, kAdmin, {}, ""};
  EXPECT_EQ(ListTransactions(folder(), all).sum, 300);

  {
    Record record;
    ASSERT_TRUE(record.Open(sales, "10000"));
    SetTotal(record, 150);
    ASSERT_TRUE(record.Flush().ok());
  }
  Record::Remove(sales, "10001");
  Store(sales, "10002", "2026-03-02", "1", 7);
  TransactionList list = ListTransactions(folder(), all);
  EXPECT_EQ(Codes(list), (std::vector<std::string>{"10002", "10000"}));
  EXPECT_EQ(list.sum, 157);

  // A damaged cache is rebuilt from the records.
  for (const auto& entry : std::filesystem::directory_iterator(SummaryCacheFolder(sales))) {
    if (!entry.is_regular_file()) continue;
    // Every cache file is overwritten with a valid-looking first line followed by a malformed
    // entry, and the next listing must still total 157.
    testing::WriteFile(entry.path().string(), "zentil-transaction-summaries 1\ngarbage\t\t\n");
  }
  EXPECT_EQ(ListTransactions(folder(), all).sum, 157);

  // A file rewritten in place behind the program's back (no line in the
  // change log) is seen by its changed stamp; a save is seen from its line.
  {
    const std::string path = sales + "/10002.dat";
    std::string text = testing::ReadFile(path);
    // The same-length swap keeps the file size, and r+b writes over the bytes without truncating,
    // so only the contents differ.
    text.replace(text.find("Total=7"), 7, "Total=8");
    std::FILE* file = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(file, nullptr);
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    // Both the access and modification times are set an hour back, so the rewrite does not look
    // like a newer file. The next listing must still read 8, giving 158.
    const std::time_t hour_ago = std::time(nullptr) - 3600;
    const struct timespec quiet[2] = {{hour_ago, 0}, {hour_ago, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), quiet, 0), 0);
  }
  EXPECT_EQ(ListTransactions(folder(), all).sum, 158);
  // A normal Store of 10003 at 3 follows, which must raise the sum to 161.
  Store(sales, "10003", "2026-03-02", "1", 3);
  EXPECT_EQ(ListTransactions(folder(), all).sum, 161);
}

}  // namespace
}  // namespace zentil
