// zentilctl refuses what the store could never read back, and settles what a
// killed till left behind.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "catalogue/gift_card.h"
#include "money/business.h"
#include "sales/pending_payment.h"
#include "store/record.h"
#include "store/table.h"
#include "support/program_run.h"
#include "support/test_env.h"

namespace zentil {
namespace {

class ZentilctlSafetyTest : public testing::ZentilTest {
 protected:
  // Runs zentilctl on the data folder; returns its exit status and output
  // (stdout, then stderr).
  int Run(const std::string& args, std::string* out = nullptr) {
    testing::ProgramRun run = testing::RunZentilctl("--folder '" + data_folder() + "' " + args);
    if (out != nullptr) *out = run.out + run.err;
    return run.status;
  }
};

TEST_F(ZentilctlSafetyTest, SetRefusesAFieldNameReadingWouldCut) {
  Business folder(data_folder());
  TablePath(data_folder(), kItemsTable);  // a data folder, as zentilctl recognises one
  TablePath(data_folder(), kStaffTable);
  std::string out;
  EXPECT_NE(Run("set Items A1 " + std::string(64, 'n') + "=1", &out), 0);
  EXPECT_NE(out.find("longer than 63"), std::string::npos) << out;
  EXPECT_FALSE(Record::Exists(TablePath(data_folder(), kItemsTable), "A1"));
  EXPECT_EQ(Run("set Items A1 " + std::string(63, 'n') + "=1"), 0);
}

TEST_F(ZentilctlSafetyTest, RecoverGivesBackADebitWhoseProcessIsGone) {
  Business folder(data_folder());
  ASSERT_TRUE(IssueGiftCard(data_folder(), "G1", 1000));
  const std::string token = NewPaymentToken();
  ASSERT_TRUE(NotePendingCard(data_folder(), token, "G1"));
  ASSERT_TRUE(SpendGiftCard(data_folder(), "G1", 400, token));
  // This process is alive: its payment is left alone.
  EXPECT_EQ(Run("recover"), 0);
  EXPECT_EQ(GiftCardBalance(data_folder(), "G1"), 600);
  Record pending;
  ASSERT_TRUE(pending.Open(TablePath(data_folder(), kPendingPaymentsTable), token));
  pending.SetText("Pid", "999999999");
  ASSERT_TRUE(pending.Flush().ok());
  EXPECT_EQ(Run("recover"), 0);
  EXPECT_EQ(GiftCardBalance(data_folder(), "G1"), 1000);
}

}  // namespace
}  // namespace zentil
