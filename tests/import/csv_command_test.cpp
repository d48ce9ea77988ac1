// `zentilctl import-items` and `import-staff`, run as the real program, also
// on a CSV file written by a real spreadsheet program.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "catalogue/item_record.h"
#include "money/business.h"
#include "money/option_fields.h"
#include "people/staff.h"
#include "store/record.h"
#include "store/table.h"
#include "support/test_env.h"

namespace zentil {
namespace {

// Status stays -1 when the program could not be started or did not exit normally.
struct CtlOutcome {
  int status = -1;
  std::string out;
  std::string err;
};

class CsvCommandTest : public testing::ZentilTest {
 protected:
  // Runs before each test so the program finds a business folder with its settings and the items,
  // staff and misc tables; TablePath is called only for that, and its result is dropped.
  void SetUp() override {
    testing::ZentilTest::SetUp();
    // A business folder as the program makes it: the tables and the settings.
    Business business(PrimaryDataFolder());
    for (const char* table : {kItemsTable, kStaffTable, kMiscTable}) {
      TablePath(business.path(), table);
    }
  }

  // Runs zentilctl with `args` (already shell-quoted) on the data folder.
  CtlOutcome Ctl(const std::string& args) {
    // The program comes from ZENTILCTL; if that is unset the test fails but still tries
    // `zentilctl` from the search path.
    const char* program = std::getenv("ZENTILCTL");
    EXPECT_NE(program, nullptr) << "ZENTILCTL names the program under test";
    // stderr goes to a file in the test root and is read after pclose, while stdout is read from
    // the pipe, so the two stay apart.
    std::string err_path = root() + "/stderr.txt";
    std::string command = std::string(program ? program : "zentilctl") + " --folder '" +
                          data_folder() + "' " + args + " 2>'" + err_path + "'";
    CtlOutcome run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
    int status = pclose(pipe);
    // A child that did not exit normally gives -1 rather than an exit code.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = testing::ReadFile(err_path);
    return run;
  }
};

TEST_F(CsvCommandTest, ImportsWithAMapAndPrintsTheResults) {
  std::string path = root() + "/team.csv";
  testing::WriteFile(path, "Given,Family,Mobile\nAnn,Lee,555\nBob,,1\n");
  CtlOutcome run =
      Ctl("import-staff '" + path + "' --map 'first name=Given' 'Last Name=Family' 'Phone2=#3'");
  // Bob's row is row 3, counting the header as row 1, and has no family name; one failed row makes
  // the exit status 1 while Ann is still imported.
  EXPECT_EQ(run.status, 1) << "a row failed";
  EXPECT_EQ(run.out,
            "The CSV import operation has completed with the following results:\n"
            "1 successful imports\n1 failed imports\nRow #0003: Please provide a full name.\n");
  StaffMember ann;
  ASSERT_TRUE(LoadStaffMember(data_folder(), FindStaffByName(data_folder(), "Ann", "Lee"), &ann));
  EXPECT_EQ(ann.phone2, "555");

  // Without --map the headers named like the data fields are used.
  testing::WriteFile(path, "Item Code,Price\nX1,3\n");
  // The headers Item Code and Price match the field names, so no map is needed.
  run = Ctl("import-items '" + path + "'");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(ItemExists(data_folder(), "X1"));

  run = Ctl("import-items '" + path + "' --start 0");
  EXPECT_EQ(run.status, 1);
  // Refusals go to stderr as the program name, then the refusal title and its text.
  EXPECT_EQ(run.err,
            "zentilctl: Invalid Start Row: Please enter a positive number for the starting row.\n");
  run = Ctl("import-items '" + path + "' --map Price=Price");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "zentilctl: Required Field Unassigned: Field \"Item Code\" must be assigned a "
            "header.\n");
  run = Ctl("import-items '" + root() + "/none.csv'");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("Invalid File"), std::string::npos) << run.err;
  // An unknown field in --map exits with 2, apart from the status 1 used for refusals.
  EXPECT_EQ(Ctl("import-items '" + path + "' --map Colour=Price").status, 2);
}

// A flat OpenDocument sheet, made here, saved as CSV by the office suite.
constexpr char kSheet[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
 <office:body><office:spreadsheet><table:table table:name="Items">
  <table:table-row>
   <table:table-cell office:value-type="string"><text:p>Code</text:p></table:table-cell>
   <table:table-cell office:value-type="string"><text:p>Description</text:p></table:table-cell>
   <table:table-cell office:value-type="string"><text:p>Price</text:p></table:table-cell>
   <table:table-cell office:value-type="string"><text:p>Tax</text:p></table:table-cell>
  </table:table-row>
  <table:table-row>
   <table:table-cell office:value-type="string"><text:p>A1</text:p></table:table-cell>
   <table:table-cell office:value-type="string"><text:p>Crème "brûlée", large</text:p></table:table-cell>
   <table:table-cell office:value-type="float" office:value="2.5"><text:p>2.5</text:p></table:table-cell>
   <table:table-cell office:value-type="string"><text:p>none</text:p></table:table-cell>
  </table:table-row>
  <table:table-row>
   <table:table-cell office:value-type="float" office:value="1042"><text:p>1042</text:p></table:table-cell>
   <table:table-cell office:value-type="string"><text:p>  Tea  </text:p></table:table-cell>
   <table:table-cell/>
   <table:table-cell office:value-type="float" office:value="1"><text:p>1</text:p></table:table-cell>
  </table:table-row>
 </table:table></office:spreadsheet></office:body></office:document>
)";

TEST_F(CsvCommandTest, ImportsACsvSavedByASpreadsheetProgram) {
  // The test is skipped rather than failed where soffice is absent.
  if (std::system("command -v soffice >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "the office suite (soffice) is not installed";
  }
  testing::WriteFile(root() + "/items.fods", kSheet);
  // The office profile is kept inside the test root so the conversion neither uses nor changes a
  // profile elsewhere; the CSV lands in root()/out under the sheet's own name.
  std::string command = "cd '" + root() + "' && soffice -env:UserInstallation=file://" + root() +
                        "/office-profile --headless --convert-to "
                        "'csv:Text - txt - csv (StarCalc):44,34,76' --outdir '" +
                        root() + "/out' items.fods >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::string csv = root() + "/out/items.csv";
  ASSERT_FALSE(testing::ReadFile(csv).empty());

  // Tax system 1 is stored before the import so the Tax column is read: none gives kTaxCodeNone
  // and 1 gives kTaxCode1. The record is closed before the child runs.
  Record tax;
  tax.OpenOrNew(TablePath(data_folder(), kMiscTable), kTaxRecord);
  tax.SetInt(kTaxSystemField, 1);
  ASSERT_TRUE(tax.Flush().ok());
  tax.Close();
  CtlOutcome run = Ctl("import-items '" + csv +
                       "' --map 'Item Code=Code' Description=Description"
                       " Price=Price Tax=Tax");
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  ItemRecord item;
  ASSERT_TRUE(LoadItem(data_folder(), "A1", &item));
  // The quoted cell keeps its inner quotes and comma through the office suite's CSV quoting.
  EXPECT_EQ(item.description, "Crème \"brûlée\", large");
  EXPECT_EQ(item.value, 250);
  EXPECT_EQ(item.tax_code, kTaxCodeNone);
  // The numeric code cell 1042 becomes the item key "1042"; its padded description is trimmed, and
  // its empty price becomes 0.
  ASSERT_TRUE(LoadItem(data_folder(), "1042", &item));
  EXPECT_EQ(item.description, "Tea");
  EXPECT_EQ(item.value, 0);
  EXPECT_EQ(item.tax_code, kTaxCode1);
}

}  // namespace
}  // namespace zentil
