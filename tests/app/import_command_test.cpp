// `zentilctl import-transactions`, run as the real program on a temporary
// data folder.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "money/data_folder.h"
#include "store/table.h"
#include "support/test_env.h"

namespace zentil {
namespace {

struct CtlOutcome {
  // Stays -1 when the pipe could not be opened or the program did not exit normally.
  int status = -1;
  std::string out;
  std::string err;
};

class ImportCommandTest : public testing::ZentilTest {
 protected:
  // Runs the program through the shell with the paths single-quoted. Its standard output is
  // captured through the pipe, and its standard error is redirected to a file read afterwards.
  // Without ZENTILCTL the expectation fails, and the name is then looked up on the PATH.
  CtlOutcome Import(const std::string& file) {
    const char* program = std::getenv("ZENTILCTL");
    EXPECT_NE(program, nullptr) << "ZENTILCTL names the program under test";
    std::string err_path = root() + "/stderr.txt";
    std::string command = std::string(program ? program : "zentilctl") + " --folder '" +
                          data_folder() + "' import-transactions '" + file + "' 2>'" + err_path +
                          "'";
    CtlOutcome run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = testing::ReadFile(err_path);
    return run;
  }
  void SetUp() override {
    testing::ZentilTest::SetUp();
    // A business folder as the program makes it: the tables and the settings.
    DataFolder business(PrimaryDataFolder());
    // Each table the import reads is placed in the business folder before any test runs.
    for (const char* table : {kItemsTable, kStaffTable, kMiscTable}) {
      TablePath(business.path(), table);
    }
  }
};

constexpr char kSale[] =
    "<transaction><items><item><itemcode>A</itemcode><itemqty>1</itemqty>"
    "<itemunitvalue>2.5</itemunitvalue></item></items></transaction>";

TEST_F(ImportCommandTest, PrintsTheNewCodesAndReportsTheErrorOnStderr) {
  std::string file = root() + "/sales.xml";
  // Two identical sales in one file; the new transaction codes are printed one per line, starting
  // at 10000.
  testing::WriteFile(file, std::string(kSale) + kSale);
  CtlOutcome run = Import(file);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "10000\n10001\n");
  EXPECT_EQ(testing::ReadFile(data_folder() + "/Transactions/10001.dat").find("Status=1") !=
                std::string::npos,
            true);

  // The first transaction is still stored and printed as 10002, while the invalid tax rate in the
  // second makes the exit status 1.
  testing::WriteFile(file, std::string(kSale) + "<transaction><taxrate>7</taxrate></transaction>");
  run = Import(file);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "10002\n");
  EXPECT_NE(run.err.find("there are errors in the file: 'taxrate' should be 0(default rate) or "
                         "1(tax exempt)"),
            std::string::npos)
      << run.err;

  // A missing file stores nothing and prints no code.
  run = Import(root() + "/missing.xml");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("File does not exist: "), std::string::npos);
}

}  // namespace
}  // namespace zentil
