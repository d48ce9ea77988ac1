// Runs the real zentilctl program on a temporary data folder.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "money/business.h"
#include "printers/escpos_receipt.h"
#include "store/record.h"
#include "store/table.h"
#include "support/fake_printer.h"
#include "support/program_run.h"
#include "support/receipt_fixture.h"
#include "support/test_env.h"

namespace zentil {
namespace {

using testing::ReadFile;
using testing::WriteFile;

// Fixture whose commands reach data_folder() even without --folder: the first test writes with a
// bare `set` and then finds Items/A1.dat there, which relies on PrimaryDataFolder having run in
// SetUp. Folder() is prepended only where a test names the folder explicitly.
class ZentilctlTest : public testing::ZentilTest {
 protected:
  // Runs zentilctl with `args` (already shell-quoted).
  testing::ProgramRun Ctl(const std::string& args) { return testing::RunZentilctl(args); }
  // Names the direct entries of a folder, without recursing, in the order the directory iterator
  // yields them; the tests compare its result only where it holds one name or none, so that order
  // never matters.
  static std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }
  std::string Folder() { return "--folder '" + data_folder() + "' "; }
  // Calls the base SetUp before PrimaryDataFolder, so every test starts from the primary data
  // folder that the bare commands use.
  void SetUp() override {
    testing::ZentilTest::SetUp();
    PrimaryDataFolder();
  }
};

// The double quotes keep `Name=Joe's Café` as one shell argument. On disk the fields are joined by
// '&' in the order they were set, with values percent-encoded: the apostrophe becomes %27, the
// space %20 and é its two UTF-8 bytes %C3%A9. `get` with field names prints one value per line,
// and an empty line for a field the record lacks.
TEST_F(ZentilctlTest, SetWritesTheRecordFormatAndGetReadsItBack) {
  ASSERT_EQ(Ctl("set Items A1 \"Name=Joe's Café\" Qty=3").status, 0);
  EXPECT_EQ(ReadFile(data_folder() + "/Items/A1.dat"), "Name=Joe%27s%20Caf%C3%A9&Qty=3");
  EXPECT_EQ(Ctl("get Items A1").out, "Name=Joe's Café\nQty=3\n");
  EXPECT_EQ(Ctl("get Items A1 Qty Missing Name").out, "3\n\nJoe's Café\n");
  // A later set merges: the untouched field stays, the value splits at the first '='.
  ASSERT_EQ(Ctl(Folder() + "set Items A1 Qty=a=b").status, 0);
  // The '=' inside the value is stored as %3D, so reading splits each pair only at its first '='.
  EXPECT_EQ(ReadFile(data_folder() + "/Items/A1.dat"), "Name=Joe%27s%20Caf%C3%A9&Qty=a%3Db");
}

TEST_F(ZentilctlTest, ReceiptGoesToAFileOrANamedPrinterAsPrinterCommands) {
  Business business(data_folder());               // the first-run settings
  for (const char* table : {"Items", "Staff"}) {  // with Misc and Transactions: a data folder
    std::filesystem::create_directories(data_folder() + "/" + table);
  }
  testing::StoreSale(data_folder(), testing::PlainSale());
  const std::string with_drawer = root() + "/with-drawer.bin", plain = root() + "/plain.bin";
  // The first file must start with the printer reset ESC @ followed by the drawer pulse; rfind(x,
  // 0) == 0 below is the starts-with test.
  ASSERT_EQ(Ctl(Folder() + "receipt 10000 --escpos '" + with_drawer + "' --open-drawer").status, 0);
  ASSERT_EQ(Ctl(Folder() + "receipt 10000 --escpos '" + plain + "'").status, 0);
  const std::string bytes = ReadFile(with_drawer);
  EXPECT_EQ(bytes.rfind("\x1b@" + EscPosDrawerPulse(), 0), 0u);  // paid in cash
  // The last three bytes are compared with kEscPosCut, so this holds only while the cut command is
  // three bytes long.
  EXPECT_EQ(bytes.substr(bytes.size() - 3), kEscPosCut);
  EXPECT_NE(bytes.find("Tea mug"), std::string::npos);
  EXPECT_EQ(ReadFile(plain).find(EscPosDrawerPulse()), std::string::npos);

  testing::FakePrinter printer;
  ASSERT_EQ(
      Ctl(Folder() + "receipt 10000 --printer 127.0.0.1:" + std::to_string(printer.port())).status,
      0);
  // The network printer must receive exactly the bytes written for the receipt without
  // --open-drawer.
  EXPECT_EQ(printer.Received(), ReadFile(plain));

  // An unknown transaction key fails, and so does a receipt with neither --escpos nor --printer
  // given.
  EXPECT_NE(Ctl(Folder() + "receipt 99999 --escpos '" + plain + "'").status, 0);
  EXPECT_NE(Ctl(Folder() + "receipt 10000").status, 0);
}

TEST_F(ZentilctlTest, ListIsSortedAndDeleteRemoves) {
  for (const char* key : {"b", "c", "a"})
    ASSERT_EQ(Ctl(std::string("set Staff ") + key + " X=1").status, 0);
  // The keys were created as b, c, a, so this output shows that list sorts them rather than
  // keeping creation order.
  EXPECT_EQ(Ctl("list Staff").out, "a\nb\nc\n");
  EXPECT_EQ(Ctl("delete Staff b").status, 0);
  EXPECT_EQ(Ctl("list Staff").out, "a\nc\n");
}

TEST_F(ZentilctlTest, RefusesBadKeysAndMissingRecords) {
  struct Case {
    const char* args;
    const char* why;
  } cases[] = {
      {"get Items Nope", "missing record"},
      {"delete Items Nope", "missing record"},
      {"set Items ../escape X=1", "key leaving the table"},
      {"set .. Options X=1", "table leaving the folder"},
      {"get Items ..", "dot-dot key"},
      {"set Items A NoEquals", "argument without ="},
  };
  // Each case must exit with exactly status 1, not just any nonzero status.
  for (const Case& c : cases) {
    EXPECT_EQ(Ctl(c.args).status, 1) << c.why;
  }
  // The refused paths must not have produced a file where the escape would have led; ReadFile is
  // expected to give an empty string for both.
  EXPECT_EQ(ReadFile(data_folder() + "/escape.dat"), "");
  EXPECT_EQ(ReadFile(data_folder() + "/Options.dat"), "");
}

TEST_F(ZentilctlTest, UpgradeNeedsYesWhenAFolderIsOutOfDate) {
  // The first write makes the folder a data folder at the current version.
  ASSERT_EQ(Ctl("set Misc Scratch X=1").status, 0);
  ASSERT_EQ(Ctl("get Misc Options DatabaseVersion").out, "2\n");
  // An old-format line: quantity 2 at 1250 with a 10% discount (%25 is the encoded '%'), and no
  // Item1LineTotal field.
  WriteFile(data_folder() + "/Transactions/10000.dat",
            "ItemCount=1&Item1Qty=2.000000&Item1UnitValue=1250&Item1Discount=10%25");
  ASSERT_EQ(Ctl("set Misc Options DatabaseVersion=1").status, 0);

  // Without --yes the out-of-date folder is reported with status 1, and the line total stays
  // unwritten.
  EXPECT_EQ(Ctl("upgrade").status, 1);
  EXPECT_EQ(Ctl("get Transactions 10000 Item1LineTotal").out, "\n");

  EXPECT_EQ(Ctl("upgrade --yes").status, 0);
  // 2 × 1250 = 2500, less 10%, gives 2250, written by the upgrade along with version 2; a second
  // plain upgrade then has nothing to do and exits 0.
  EXPECT_EQ(Ctl("get Transactions 10000 Item1LineTotal").out, "2250\n");
  EXPECT_EQ(Ctl("get Misc Options DatabaseVersion").out, "2\n");
  EXPECT_EQ(Ctl("upgrade").status, 0);

  // A version that is no version at all is upgraded, not reported as current.
  ASSERT_EQ(Ctl("set Transactions 10000 Item1LineTotal=0").status, 0);
  // The line total was zeroed first, so seeing 2250 again proves that version -1 made the upgrade
  // run rather than count as current.
  ASSERT_EQ(Ctl("set Misc Options DatabaseVersion=-1").status, 0);
  EXPECT_EQ(Ctl("upgrade --yes").out, "Every business is now at the current database version.\n");
  EXPECT_EQ(Ctl("get Transactions 10000 Item1LineTotal").out, "2250\n");
  EXPECT_EQ(Ctl("get Misc Options DatabaseVersion").out, "2\n");
}

// Reading commands leave a folder that is not a data folder as it was (a
// restore would otherwise take it for one); only a write into an empty folder
// makes a new data folder.
TEST_F(ZentilctlTest, OnlyAWriteIntoAnEmptyFolderMakesADataFolder) {
  const std::string plain = root() + "/plain";
  WriteFile(plain + "/notes.txt", "mine");
  // Every command, the write included, exits 1 on a folder that holds other files, and none of
  // them adds anything beside notes.txt.
  for (const char* args : {"get Items A", "list Items", "delete Items A", "set Items A X=1"}) {
    EXPECT_EQ(Ctl("--folder '" + plain + "' " + args).status, 1) << args;
  }
  EXPECT_EQ(Entries(plain), std::vector<std::string>{"notes.txt"});

  const std::string empty = root() + "/empty";
  std::filesystem::create_directory(empty);
  // A read on an empty folder also fails without creating anything; only the set below turns it
  // into a data folder.
  EXPECT_EQ(Ctl("--folder '" + empty + "' list Items").status, 1);
  EXPECT_TRUE(Entries(empty).empty());
  ASSERT_EQ(Ctl("--folder '" + empty + "' set Misc A X=1").status, 0);
  EXPECT_TRUE(IsDataFolder(empty));
  EXPECT_EQ(Ctl("--folder '" + empty + "' get Misc A X").out, "1\n");
}

TEST_F(ZentilctlTest, ListShowsEveryKeyAndGetPrintsOneLinePerValue) {
  ASSERT_EQ(Ctl("set Items .hidden X=1").status, 0);
  ASSERT_EQ(Ctl("set Items shown X=1").status, 0);
  // A key starting with a dot is listed like any other.
  EXPECT_EQ(Ctl("list Items").out, ".hidden\nshown\n");
  EXPECT_EQ(Ctl("get Items .hidden X").out, "1\n");

  {
    Record record;
    ASSERT_TRUE(record.Open(data_folder() + "/Items", "shown"));
    record.SetText("Note", "two\nlines C:\\x");
    ASSERT_TRUE(record.Flush().ok());
  }
  // `get` escapes a newline as \n and a backslash as \\, so the stored two-line value prints as a
  // single line.
  EXPECT_EQ(Ctl("get Items shown Note").out, "two\\nlines C:\\\\x\n");
  EXPECT_EQ(Ctl("get Items shown").out, "X=1\nNote=two\\nlines C:\\\\x\n");
}

TEST_F(ZentilctlTest, LogWritesAnEntry) {
  ASSERT_EQ(Ctl("log Till 2 opened").status, 0);
  // The child runs on the real clock, so read whichever day file it wrote.
  std::string logs = data_folder() + "/Logs";
  // The day file's name comes from the child's clock, so a shell glob reads whatever .txt files
  // Logs holds; at most 255 bytes are read, which is enough for the one entry.
  FILE* ls = popen(("cat '" + logs + "'/*.txt").c_str(), "r");
  ASSERT_NE(ls, nullptr);
  char buffer[256] = {};
  size_t n = fread(buffer, 1, sizeof buffer - 1, ls);
  pclose(ls);
  std::string text(buffer, n);
  // The entry must end with a carriage return and line feed.
  EXPECT_NE(text.find(" Till 2 opened\r\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace zentil
