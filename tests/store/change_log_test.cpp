// The change log of the transactions tables: one line per record change,
// after the change, and none for a save that changed nothing or for other
// tables.
#include "store/change_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "store/append_log.h"
#include "store/record.h"
#include "store/record_file.h"
#include "store/table.h"
#include "support/test_env.h"

namespace zentil {
namespace {

// Fixture that reads a table's change log from its start. A log that does not exist yet reads as
// empty, so Lines gives an empty list before the first change.
class ChangeLogTest : public testing::ZentilTest {
 protected:
  std::vector<std::string> Lines(const std::string& table) const {
    std::vector<std::string> lines;
    long long next = 0;
    EXPECT_TRUE(AppendLog(ChangeLogPath(table)).ReadFrom(0, &lines, &next));
    return lines;
  }
};

// The cases run in order against one record, "10000", so each builds on the one before. The third
// case writes "6" again, which the second case already saved, so it must add no line. A key change
// logs the old key and then the new one.
TEST_F(ChangeLogTest, EveryChangeOfATransactionsRecordAddsItsKey) {
  const std::string sales = TablePath(root(), kTransactionsTable);
  struct Case {
    const char* what;
    std::function<void()> change;
    std::vector<std::string> added;
  };
  const Case cases[] = {
      {"a new record",
       [&] {
         ASSERT_EQ(CreateRecordFile(sales, "10000", {{"Total", "5", false, false}}),
                   CreateResult::kCreated);
       },
       {"10000"}},
      {"a changed record",
       [&] {
         Record r;
         ASSERT_TRUE(r.Open(sales, "10000"));
         r.SetText("Total", "6");
         ASSERT_TRUE(r.Flush().ok());
       },
       {"10000"}},
      {"a save that changes nothing",
       [&] {
         Record r;
         ASSERT_TRUE(r.Open(sales, "10000"));
         r.SetText("Total", "6");
         ASSERT_TRUE(r.Flush().ok());
       },
       {}},
      {"a key change names both keys",
       [&] {
         Record r;
         ASSERT_TRUE(r.Open(sales, "10000"));
         r.SetKey("10001");
         ASSERT_TRUE(r.Flush().ok());
       },
       {"10000", "10001"}},
      {"a removal", [&] { ASSERT_TRUE(Record::Remove(sales, "10001")); }, {"10001"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Only the lines a change appends are compared, so the count is taken before each change. A
    // change that logs nothing leaves an empty slice, which matches its {}.
    const size_t before = Lines(sales).size();
    c.change();
    const std::vector<std::string> lines = Lines(sales);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<long>(before), lines.end()),
              c.added);
  }
}

// The refunds and drafts tables keep a log, and the trailing slash on the drafts path is still
// recognised. The items table keeps none, and saving an items record must not create a log file.
TEST_F(ChangeLogTest, OnlyTheTransactionsTablesKeepOne) {
  EXPECT_TRUE(KeepsChangeLog(TablePath(root(), kRefundsTable)));
  EXPECT_TRUE(KeepsChangeLog(TablePath(root(), kDraftsTable) + "/"));
  const std::string items = TablePath(root(), kItemsTable);
  EXPECT_FALSE(KeepsChangeLog(items));
  ASSERT_EQ(CreateRecordFile(items, "A1", {{"Value", "5", false, false}}), CreateResult::kCreated);
  EXPECT_FALSE(std::filesystem::exists(ChangeLogPath(items)));
}

}  // namespace
}  // namespace zentil
