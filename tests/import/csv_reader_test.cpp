// Reading CSV files: splitting lines into fields, the UTF-16 and single-byte
// files spreadsheets write, empty and over-long lines.
#include <string>
#include <vector>

#include "import/csv_import_file.h"
#include "platform/utf16_bytes.h"
#include "support/test_env.h"

namespace zentil {
namespace {

using Fields = std::vector<std::string>;

std::vector<std::string> Lines(const std::string& path) {
  CsvFile file;
  std::vector<std::string> lines;
  if (!file.Open(path)) return lines;
  std::string line;
  while (file.NextLine(&line)) lines.push_back(line);
  return lines;
}

// Each row's fields, split as the import splits them.
std::vector<Fields> Rows(const std::string& path) {
  CsvFile file;
  std::vector<Fields> rows;
  if (!file.Open(path)) return rows;
  std::string line;
  while (file.NextLine(&line)) rows.push_back(SplitCsvLine(line, file.separator()));
  return rows;
}

TEST(CsvSplitTest, FieldsFollowTheQuotingRules) {
  struct Case {
    const char* what;
    std::string line;
    Fields fields;
  };
  const Case cases[] = {
      {"plain", "A1,Pen,1.50", {"A1", "Pen", "1.50"}},
      {"blanks around unquoted fields", "  A1 ,\tPen\t, 2 ", {"A1", "Pen", "2"}},
      {"doubled quotes and commas in quotes",
       "\"Say \"\"hi\"\", now\",x",
       {"Say \"hi\", now", "x"}},
      {"quoted blanks are kept", "\" a \",b", {" a ", "b"}},
      {"text after the closing quote is dropped", "\"ab\"cd,e", {"ab", "e"}},
      {"two commas give an empty field", "a,,c", {"a", "", "c"}},
      {"a comma at the end adds no field", "a,b,", {"a", "b"}},
      {"an unclosed quote runs to the end", "\"a,b", {"a,b"}},
      {"a line of blanks has no fields", "   ", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitCsvLine(c.line), c.fields) << c.what;
}

class CsvFileTest : public testing::ZentilTest {};

TEST_F(CsvFileTest, SkipsEmptyLinesAndByteOrderMarkAndSplitsOverlongLines) {
  std::string path = root() + "/a.csv";
  std::string long_line(kMaxCsvLineBytes + 10, 'x');
  testing::WriteFile(path,
                     "\xEF\xBB\xBF"
                     "Code,Name\r\n\r\n\nA,B\r\n" +
                         long_line + "\nlast");
  std::vector<std::string> lines = Lines(path);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "Code,Name");
  EXPECT_EQ(lines[1], "A,B");
  EXPECT_EQ(lines[2], std::string(kMaxCsvLineBytes, 'x'));
  EXPECT_EQ(lines[3], std::string(10, 'x'));
  EXPECT_EQ(lines[4], "last");

  CsvFile file;
  ASSERT_TRUE(file.Open(path));
  EXPECT_EQ(file.CountLines(), 5);
  std::string first;
  ASSERT_TRUE(file.NextLine(&first));
  EXPECT_EQ(first, "Code,Name") << "counting rewinds";

  EXPECT_FALSE(file.Open(root() + "/missing.csv"));
  EXPECT_TRUE(ReadCsvHeaders(root() + "/missing.csv").empty());
}

// The spreadsheets' "Unicode text": UTF-16 split on tabs, so a comma inside a
// cell is text, and a blank cell between two tabs is a cell.
TEST_F(CsvFileTest, TabSeparatedUtf16ReadsLikeItsCommaForm) {
  const std::string tabs =
      "Code\tDescription\tPrice\tTax\n"
      "A1\tCafé au lait \xF0\x9F\x98\x80\t2.50\tnone\n"
      "U2\tSecond, with comma\t3\tnone\n"
      "U3\t\t4\n";
  const std::string commas =
      "Code,Description,Price,Tax\n"
      "A1,Café au lait \xF0\x9F\x98\x80,2.50,none\n"
      "U2,\"Second, with comma\",3,none\n"
      "U3,,4\n";
  testing::WriteFile(root() + "/tabs.csv", "\xFF\xFE" + Utf8ToUtf16Le(tabs));
  testing::WriteFile(root() + "/commas.csv", commas);
  EXPECT_EQ(Rows(root() + "/tabs.csv"), Rows(root() + "/commas.csv"));
  EXPECT_EQ(Rows(root() + "/tabs.csv")[2], (Fields{"U2", "Second, with comma", "3", "none"}));
  EXPECT_EQ(ReadCsvHeaders(root() + "/tabs.csv"), (Fields{"Code", "Description", "Price", "Tax"}));

  // Without a tab in the first 1024 characters the file is comma-separated.
  const std::string first(1100, 'a');
  testing::WriteFile(root() + "/u16.csv", "\xFF\xFE" + Utf8ToUtf16Le(first + "\nc\td,e\n"));
  EXPECT_EQ(Rows(root() + "/u16.csv"), (std::vector<Fields>{{first}, {"c\td", "e"}}));
}

// A quoted cell holding a line break is one cell of its row; a quote never
// closed within the row limit leaves the lines after it their own rows.
TEST_F(CsvFileTest, AQuotedCellRunsOverLines) {
  const std::string path = root() + "/multi.csv";
  testing::WriteFile(path,
                     "Code,Description,Price\r\n"
                     "A1,\"First line\r\n\r\nthird \"\"line\"\"\",1.50\r\n"
                     "B2,\"Bread\",2\r\n");
  EXPECT_EQ(Rows(path), (std::vector<Fields>{{"Code", "Description", "Price"},
                                             {"A1", "First line\n\nthird \"line\"", "1.50"},
                                             {"B2", "Bread", "2"}}));
  CsvFile file;
  ASSERT_TRUE(file.Open(path));
  EXPECT_EQ(file.CountLines(), 3);

  const std::string open = root() + "/open.csv";
  testing::WriteFile(open, "Code,Description\nA1,\"never closed\n" +
                               std::string(kMaxCsvLineBytes, 'x') + "\nB2,Bread\n");
  const std::vector<Fields> rows = Rows(open);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[1], (Fields{"A1", "never closed"}));
  EXPECT_EQ(rows[3], (Fields{"B2", "Bread"}));
}

TEST_F(CsvFileTest, FromTheFirstInvalidUtf8LineOnTheRestIsSingleByte) {
  std::string path = root() + "/mixed.csv";
  testing::WriteFile(path,
                     "Code,Name\n"
                     "A,Caf\xC3\xA9\n"    // UTF-8
                     "B,Caf\xE9 \x80\n"   // Latin 1 with the euro sign
                     "C,Caf\xC3\xA9\n");  // valid UTF-8, but after the switch
  EXPECT_EQ(Lines(path), (Fields{"Code,Name", "A,Café", "B,Café €", "C,CafÃ©"}));
}

}  // namespace
}  // namespace zentil
