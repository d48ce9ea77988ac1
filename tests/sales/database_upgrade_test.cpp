/*
 * Checks the database upgrade, which fills in missing per-line totals in sale records and marks a
 * folder as version 2. It also checks CheckAndUpgradeAll, which looks at a primary folder and its
 * MultiBus subfolders, asks one backup question, and then upgrades, exits or does nothing. Folders
 * are built on disk by hand: an options record without a version mark, and sale records whose
 * fields are raw text. Results are checked field by field or by comparing whole file contents
 * before and after.
 */
#include "sales/database_upgrade.h"

#include <gtest/gtest.h>

#include "money/business.h"
#include "money/option_fields.h"
#include "store/record.h"
#include "store/table.h"
#include "support/test_env.h"

namespace zentil {
namespace {

using testing::ReadFile;

class DatabaseUpgradeTest : public testing::ZentilTest {
 protected:
  // A folder from before the version mark: settings but no DatabaseVersion.
  void MakeUnmarkedFolder(const std::string& folder, const char* decimal = ".") {
    // The options record is written with its own cipher key. The decimal symbol stored here is the
    // one later used to read discount text.
    Record options(OptionsRecordCipherKey());
    options.OpenOrNew(TablePath(folder, kMiscTable), kOptionsRecord);
    options.SetText(kInitField, "1");
    options.SetText(kDecimalSymbolField, decimal);
    EXPECT_TRUE(options.Flush().ok());
  }
  // NewWithKey lets the test choose the key, and every value is stored exactly as the text given.
  void WriteSale(const std::string& folder, const char* table, const char* key,
                 const std::vector<std::pair<std::string, std::string>>& fields) {
    Record sale;
    sale.NewWithKey(TablePath(folder, table), key);
    for (const auto& [name, value] : fields) sale.SetText(name, value);
    ASSERT_TRUE(sale.Flush().ok());
  }
  // Placeholder strings make a missing record or field visible in failure output instead of
  // reading as empty.
  std::string Field(const std::string& folder, const char* table, const char* key,
                    const char* name) {
    Record record;
    if (!record.Open(TablePath(folder, table), key)) return "<no record>";
    return record.GetText(name, "<absent>");
  }
};

// Item0 has no total: 2 * 1250 = 2500, less 10%, gives 2250. Item1 keeps its stored 450. Item2's
// stored "0" is replaced with 3 * 100 = 300, even though it lies past ItemCount 2. The refund's
// "33" is taken as a percent. The COUPON draft line has no quantity, and its file stays
// byte-identical.
TEST_F(DatabaseUpgradeTest, FillsMissingLineTotalsAndMarksVersionTwo) {
  const std::string folder = data_folder();
  MakeUnmarkedFolder(folder);
  WriteSale(folder, kTransactionsTable, "S10000",
            {{"ItemCount", "2"},
             {"Item0Qty", "2.000000"},
             {"Item0UnitValue", "1250"},
             {"Item0Discount", "10%"},
             {"Item1Qty", "1.000000"},
             {"Item1UnitValue", "500"},
             {"Item1LineTotal", "450"},
             {"Item2Qty", "3.000000"},
             {"Item2UnitValue", "100"},
             {"Item2LineTotal", "0"}});
  WriteSale(folder, kRefundsTable, "RFD1",
            {{"ItemCount", "1"},
             {"Item1Qty", "-1.000000"},
             {"Item1UnitValue", "999"},
             {"Item1Discount", "33"}});
  WriteSale(folder, kDraftsTable, "DFT1", {{"ItemCount", "1"}, {"Item1Code", "COUPON"}});
  const std::string draft_before = ReadFile(TablePath(folder, kDraftsTable) + "/DFT1.dat");
  ASSERT_EQ(DatabaseVersion(folder), 0);

  UpgradeDatabase(folder);

  EXPECT_EQ(Field(folder, kTransactionsTable, "S10000", "Item0LineTotal"), "2250");
  EXPECT_EQ(Field(folder, kTransactionsTable, "S10000", "Item1LineTotal"), "450");
  EXPECT_EQ(Field(folder, kTransactionsTable, "S10000", "Item2LineTotal"), "300");
  EXPECT_EQ(Field(folder, kRefundsTable, "RFD1", "Item1LineTotal"), "-669");  // -669.33 truncated
  EXPECT_EQ(ReadFile(TablePath(folder, kDraftsTable) + "/DFT1.dat"), draft_before);
  EXPECT_EQ(DatabaseVersion(folder), 2);
}

// Under a comma decimal symbol, "12,5%" reads as 12.5%, so 1000 less 12.5% gives 875. Opening a
// Business on the folder first leaves the upgrade to run.
TEST_F(DatabaseUpgradeTest, DiscountReadWithTheFolderDecimalSymbol) {
  const std::string folder = data_folder();
  MakeUnmarkedFolder(folder, ",");
  WriteSale(folder, kDraftsTable, "DFT1",
            {{"ItemCount", "1"},
             {"Item1Qty", "1.000000"},
             {"Item1UnitValue", "1000"},
             {"Item1Discount", "12,5%"}});
  Business business(folder);  // opening it first must not skip the upgrade
  UpgradeDatabase(business);
  EXPECT_EQ(Field(folder, kDraftsTable, "DFT1", "Item1LineTotal"), "875");
  EXPECT_EQ(business.currency().decimal_symbol, ",");
}

// This folder has sales but no options record. Opening a Business leaves it at version 0, and the
// upgrade then fills 2 * 1250 = 2500 and marks version 2.
TEST_F(DatabaseUpgradeTest, UnmarkedFolderWithSalesIsNotMarkedByFirstRun) {
  const std::string folder = data_folder();
  WriteSale(folder, kTransactionsTable, "S10000",
            {{"ItemCount", "1"}, {"Item1Qty", "2"}, {"Item1UnitValue", "1250"}});
  Business business(folder);
  EXPECT_EQ(DatabaseVersion(folder), 0);
  UpgradeDatabase(business);
  EXPECT_EQ(Field(folder, kTransactionsTable, "S10000", "Item1LineTotal"), "2500");
  EXPECT_EQ(DatabaseVersion(folder), 2);
}

// The primary folder and Alpha are created by Business and count as current. Beta is unmarked and
// holds a sale without line totals. Snapshot captures the options file of all three folders plus
// Beta's sale file.
class UpgradeCheckTest : public DatabaseUpgradeTest {
 protected:
  void SetUp() override {
    DatabaseUpgradeTest::SetUp();
    primary_ = data_folder();
    current_ = primary_ + "/MultiBus/Alpha";
    stale_ = primary_ + "/MultiBus/Beta";
    Business{primary_};
    Business{current_};
    MakeUnmarkedFolder(stale_);
    WriteSale(stale_, kTransactionsTable, "S10000",
              {{"ItemCount", "1"}, {"Item1Qty", "2"}, {"Item1UnitValue", "1250"}});
    before_ = Snapshot();
  }
  std::vector<std::string> Snapshot() {
    return {ReadFile(primary_ + "/Misc/Options.dat"), ReadFile(current_ + "/Misc/Options.dat"),
            ReadFile(stale_ + "/Misc/Options.dat"), ReadFile(stale_ + "/Transactions/S10000.dat")};
  }
  const std::string kPrompt =
      "? Data Update | Zentil needs to update the database to the current version.\r\n\r\n"
      "It is recommended that you back up your data before continuing. | Backup | Skip Backup | "
      "Exit Zentil";
  std::string primary_, current_, stale_;
  std::vector<std::string> before_;
  testing::ScriptedPrompter prompter_;
};

// One question covers all the folders. Skip Backup never calls the backup callback, and only Beta
// changes. A second run finds everything current and asks nothing.
TEST_F(UpgradeCheckTest, SkipBackupAsksOnceAndUpgradesOnlyTheStaleBusiness) {
  int backups = 0;
  prompter_.Answer("Skip Backup");
  EXPECT_EQ(CheckAndUpgradeAll(prompter_, primary_, [&] { ++backups; }),
            UpgradeCheckResult::kUpgraded);
  EXPECT_EQ(prompter_.log(), std::vector<std::string>{kPrompt});
  EXPECT_EQ(backups, 0);
  const std::vector<std::string> after = Snapshot();
  EXPECT_EQ(after[0], before_[0]);
  EXPECT_EQ(after[1], before_[1]);
  EXPECT_EQ(DatabaseVersion(stale_), 2);
  EXPECT_EQ(Field(stale_, kTransactionsTable, "S10000", "Item1LineTotal"), "2500");

  prompter_.Clear();
  EXPECT_EQ(CheckAndUpgradeAll(prompter_, primary_, nullptr), UpgradeCheckResult::kCurrent);
  EXPECT_TRUE(prompter_.log().empty());
}

// The callback sees Beta still at version 0, which shows the backup runs before any folder is
// upgraded.
TEST_F(UpgradeCheckTest, BackupRunsBeforeAnythingIsUpgraded) {
  int version_at_backup = -1;
  Business active(primary_);
  prompter_.Answer("Backup");
  EXPECT_EQ(CheckAndUpgradeAll(
                prompter_, primary_, [&] { version_at_backup = DatabaseVersion(stale_); }, &active),
            UpgradeCheckResult::kUpgraded);
  EXPECT_EQ(version_at_backup, 0);
  EXPECT_EQ(DatabaseVersion(stale_), 2);
}

// Both "Exit Zentil" and a closed question with no scripted answer return kExit and write nothing.
// Each run asks once, so the log holds two entries.
TEST_F(UpgradeCheckTest, ExitOrClosingLeavesEveryFolderUntouched) {
  prompter_.Answer("Exit Zentil");
  EXPECT_EQ(CheckAndUpgradeAll(prompter_, primary_, nullptr), UpgradeCheckResult::kExit);
  EXPECT_EQ(Snapshot(), before_);
  // No scripted answer: the question is closed.
  EXPECT_EQ(CheckAndUpgradeAll(prompter_, primary_, nullptr), UpgradeCheckResult::kExit);
  EXPECT_EQ(Snapshot(), before_);
  EXPECT_EQ(prompter_.log().size(), 2u);
}

}  // namespace
}  // namespace zentil
