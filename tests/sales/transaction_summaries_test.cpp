#include "sales/transaction_summaries.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <tuple>

#include "sales/transaction_list.h"
#include "sales/transaction_record.h"
#include "store/change_log.h"
#include "store/record.h"
#include "store/record_enumerator.h"
#include "store/table.h"
#include "support/test_env.h"

namespace zentil {
namespace {

using Row = std::tuple<std::string, std::string, std::string, Money>;  // code, date, staff, total

long long DayNumber(const std::string& date) {
  const std::optional<Day> day = ParseDay(date);
  return day ? static_cast<long long>(day->year) * 10000 + day->month * 100 + day->day : 0;
}

class TransactionSummariesTest : public testing::ZentilTest {
 protected:
  std::string table() const { return TablePath(data_folder(), kTransactionsTable); }

  // What a walk of every record finds in `days` (every record for nullopt).
  std::vector<Row> FullWalk(std::optional<SummaryDays> days) const {
    std::vector<Row> rows;
    Record record;
    RecordEnumerator records(table(), record);
    while (records.Next()) {
      const std::string date = record.GetShortText(kDateField);
      const long long day = DayNumber(date);
      if (days && (day == 0 || day < days->first || day > days->last)) continue;
      rows.emplace_back(record.key(), date, record.GetShortText(kSalesPersonKeyField),
                        GetTotal(record));
    }
    std::sort(rows.begin(), rows.end());
    return rows;
  }

  std::vector<Row> FromCache(std::optional<SummaryDays> days) const {
    std::vector<Row> rows;
    for (const TransactionSummary& s :
         days ? ReadTransactionSummaries(table(), *days) : ReadTransactionSummaries(table())) {
      rows.emplace_back(s.code, s.date, s.salesperson_key, s.total);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
  }

  // The keys the cache names for `days` hold every record of them.
  void ExpectKeysCover(SummaryDays days) const {
    std::vector<std::string> keys = TransactionKeysInDays(table(), days);
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end()) << "a key named twice";
    for (const Row& row : FullWalk(days)) {
      EXPECT_TRUE(std::binary_search(keys.begin(), keys.end(), std::get<0>(row)))
          << std::get<0>(row) << " missing";
    }
  }

  void ExpectEqualToFullWalk(const char* when) const {
    SCOPED_TRACE(when);
    const std::vector<SummaryDays> questions = {
        {20250301, 20250331}, {20250101, 20251231}, {20260210, 20260305}, {20240101, 20261231}};
    for (const SummaryDays& days : questions) {
      EXPECT_EQ(FromCache(days), FullWalk(days)) << days.first << " to " << days.last;
      ExpectKeysCover(days);
    }
    EXPECT_EQ(FromCache(std::nullopt), FullWalk(std::nullopt));
  }

  static void Store(const std::string& table, const std::string& key, const std::string& date,
                    Money total, const std::string& staff) {
    Record record;
    record.OpenOrNew(table, key);
    record.SetText(kDateField, date);
    record.SetText(kTimeField, "10:00:00");
    record.SetText(kSalesPersonKeyField, staff);
    record.SetInt(kStatusField, kStatusPaid);
    SetTotal(record, total);
    (void)record.Flush();
  }

  // Another till: `changes` random saves, edits that move a sale to another
  // day, removals and files removed behind the program's back, in a process
  // of its own. Returns the child's pid (not waited for).
  pid_t OtherTill(unsigned seed, int changes) const {
    const std::string sales = table();
    pid_t pid = fork();
    if (pid != 0) return pid;
    std::mt19937 random(seed);
    for (int i = 0; i < changes; ++i) {
      const std::string key = std::to_string(10000 + random() % 400);
      char date[16];
      std::snprintf(date, sizeof date, "%04d-%02d-%02d", 2024 + static_cast<int>(random() % 3),
                    1 + static_cast<int>(random() % 12), 1 + static_cast<int>(random() % 28));
      switch (random() % 6) {
        case 0:
          Record::Remove(sales, key);
          break;
        case 1:
          unlink((sales + "/" + key + ".dat").c_str());
          break;
        case 2:
          Store(sales, key, random() % 2 ? "no date" : "2025-3-7", 11, "9");
          break;
        default:
          Store(sales, key, date, static_cast<Money>(random() % 100000),
                std::to_string(random() % 3));
      }
    }
    _exit(0);
  }

  static void Wait(pid_t pid) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
};

TEST_F(TransactionSummariesTest, AnswersEqualAFullWalkWhileAnotherTillChangesRecords) {
  const std::string sales = table();
  Wait(OtherTill(1, 300));
  ExpectEqualToFullWalk("first use builds the cache");
  for (unsigned round = 2; round < 6; ++round) {
    Wait(OtherTill(round, 120));
    ExpectEqualToFullWalk("after another till's changes");
  }
  // Questions asked while the other till is at work see some of its changes;
  // once it is done they see all of them.
  const pid_t busy = OtherTill(7, 400);
  for (int i = 0; i < 20; ++i) FromCache(SummaryDays{20250101, 20251231});
  Wait(busy);
  ExpectEqualToFullWalk("after changes made during questions");
}

TEST_F(TransactionSummariesTest, ABrokenChangeLogFallsBackToAFullCheck) {
  const std::string sales = table();
  Wait(OtherTill(11, 200));
  ExpectEqualToFullWalk("built");
  struct Case {
    const char* what;
    std::function<void(const std::string& log)> damage;
  };
  const Case cases[] = {
      {"a log cut short", [](const std::string& log) { ASSERT_EQ(truncate(log.c_str(), 3), 0); }},
      {"a log removed", [](const std::string& log) { ASSERT_EQ(unlink(log.c_str()), 0); }},
      {"a log replaced by a longer one",
       [](const std::string& log) {
         const std::string text = testing::ReadFile(log);
         ASSERT_EQ(unlink(log.c_str()), 0);
         testing::WriteFile(log, text + text);
       }},
      {"a torn last line",
       [](const std::string& log) { testing::WriteFile(log, testing::ReadFile(log) + "1000"); }},
  };
  unsigned seed = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Changes the log does not tell: files removed or rewritten behind the
    // program's back, then the log damaged.
    Wait(OtherTill(seed++, 60));
    c.damage(ChangeLogPath(sales));
    Store(sales, "10001", "2025-03-04", 4242, "1");
    ExpectEqualToFullWalk(c.what);
  }
}

TEST_F(TransactionSummariesTest, ASaleMovedToAnotherMonthIsFoundThere) {
  const std::string sales = table();
  Store(sales, "10000", "2025-01-15", 100, "1");
  Store(sales, "10001", "2025-02-15", 200, "1");
  EXPECT_EQ(FromCache(SummaryDays{20250101, 20250131}), FullWalk(SummaryDays{20250101, 20250131}));
  // A sale an edit moved from February into January is found there, and
  // February's entry of it goes.
  Store(sales, "10001", "2025-01-20", 300, "1");
  EXPECT_EQ(FromCache(SummaryDays{20250101, 20250131}), FullWalk(SummaryDays{20250101, 20250131}));
  EXPECT_TRUE(FromCache(SummaryDays{20250201, 20250228}).empty());
}

// Another user of the shared folder plants links among the cache files: the
// cache never writes through them, and its answers stay those of a full walk.
TEST_F(TransactionSummariesTest, LinksPlantedInTheCacheFolderAreNotFollowed) {
  const std::string sales = table();
  Store(sales, "10000", "2025-03-15", 100, "1");
  ExpectEqualToFullWalk("built");
  const std::string outside = root() + "/outside.txt";
  testing::WriteFile(outside, "keep me\n");
  for (const auto& entry : std::filesystem::directory_iterator(sales + "/.summaries")) {
    const std::string path = entry.path().string();
    ASSERT_EQ(unlink(path.c_str()), 0);
    ASSERT_EQ(symlink(outside.c_str(), path.c_str()), 0);
  }
  Store(sales, "10001", "2025-03-16", 200, "1");
  ExpectEqualToFullWalk("with links planted");
  EXPECT_EQ(testing::ReadFile(outside), "keep me\n");
}

}  // namespace
}  // namespace zentil
