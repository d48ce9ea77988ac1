// `zentilctl import-transactions`, run as the real program on a temporary
// data folder.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "money/business.h"
#include "store/table.h"
#include "support/program_run.h"
#include "support/test_env.h"

namespace zentil {
namespace {

class ImportCommandTest : public testing::ZentilTest {
 protected:
  // Runs the built program against the test's data folder; both paths are wrapped in single quotes
  // so that spaces in them survive the shell.
  testing::ProgramRun Import(const std::string& file) {
    return testing::RunZentilctl("--folder '" + data_folder() + "' import-transactions '" + file +
                                 "'");
  }
  void SetUp() override {
    testing::ZentilTest::SetUp();
    // A business folder as the program makes it: the tables and the settings.
    Business business(PrimaryDataFolder());
    // TablePath is called here only for its effect on the folder; the path it returns is not kept.
    for (const char* table : {kItemsTable, kStaffTable, kMiscTable}) {
      TablePath(business.path(), table);
    }
  }
};

// One bare transaction of one item with no XML declaration or wrapper; tests join two copies to
// make a file of two transactions.
constexpr char kSale[] =
    "<transaction><items><item><itemcode>A</itemcode><itemqty>1</itemqty>"
    "<itemunitvalue>2.5</itemunitvalue></item></items></transaction>";

TEST_F(ImportCommandTest, PrintsTheNewCodesAndReportsTheErrorOnStderr) {
  std::string file = root() + "/sales.xml";
  testing::WriteFile(file, std::string(kSale) + kSale);
  // Each recorded sale prints its code on its own line, numbered on from 10000, and the second
  // sale's file carries Status=1.
  testing::ProgramRun run = Import(file);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "10000\n10001\n");
  EXPECT_EQ(testing::ReadFile(data_folder() + "/Transactions/10001.dat").find("Status=1") !=
                std::string::npos,
            true);

  // The first transaction is recorded and printed as 10002 before the second, with an out-of-range
  // tax rate, stops the run with exit status 1 and the error text on stderr.
  testing::WriteFile(file, std::string(kSale) + "<transaction><taxrate>7</taxrate></transaction>");
  run = Import(file);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "10002\n");
  EXPECT_NE(run.err.find("there are errors in the file: 'taxrate' should be 0(default rate) or "
                         "1(tax exempt)"),
            std::string::npos)
      << run.err;

  // A missing file records and prints nothing and fails with its own message.
  run = Import(root() + "/missing.xml");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("File does not exist: "), std::string::npos);
}

}  // namespace
}  // namespace zentil
