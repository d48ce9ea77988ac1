// Reading CSV files: splitting lines into fields, the UTF-16 and single-byte
// files spreadsheets write, empty and over-long lines.
#include <string>
#include <vector>

#include "app/csv_import_file.h"
#include "app/utf16_bytes.h"
#include "support/test_env.h"

namespace zentil {
namespace {

using Fields = std::vector<std::string>;

// Reads every line through NextLine. A file that cannot be opened gives no lines, so comparisons
// involving it see an empty list.
std::vector<std::string> Lines(const std::string& path) {
  CsvFile file;
  std::vector<std::string> lines;
  if (!file.Open(path)) return lines;
  std::string line;
  while (file.NextLine(&line)) lines.push_back(line);
  return lines;
}

TEST(CsvSplitTest, FieldsFollowTheQuotingRules) {
  struct Case {
    const char* what;
    std::string line;
    Fields fields;
  };
  // Each case's description is printed when its comparison fails.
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
  // The over-long line comes back as one full-limit line followed by the 10 remaining bytes.
  EXPECT_EQ(lines[2], std::string(kMaxCsvLineBytes, 'x'));
  EXPECT_EQ(lines[3], std::string(10, 'x'));
  EXPECT_EQ(lines[4], "last");

  CsvFile file;
  ASSERT_TRUE(file.Open(path));
  // CountLines counts the same 5 lines, and reading afterwards starts again at the header.
  EXPECT_EQ(file.CountLines(), 5);
  std::string first;
  ASSERT_TRUE(file.NextLine(&first));
  EXPECT_EQ(first, "Code,Name") << "counting rewinds";

  EXPECT_FALSE(file.Open(root() + "/missing.csv"));
  EXPECT_TRUE(ReadCsvHeaders(root() + "/missing.csv").empty());
}

TEST_F(CsvFileTest, TabSeparatedUtf16ReadsLikeItsCommaForm) {
  const std::string text = "Code\tDescription\tPrice\nA1\tCafé au lait \xF0\x9F\x98\x80\t2.50\n";
  std::string commas = text;
  for (char& c : commas) {
    if (c == '\t') c = ',';
  }
  // UTF-16LE with its byte order mark and tab separators must read exactly like the UTF-8 comma
  // version built above, the tabs becoming commas.
  testing::WriteFile(root() + "/tabs.csv", "\xFF\xFE" + Utf8ToUtf16Le(text));
  testing::WriteFile(root() + "/commas.csv", commas);
  EXPECT_EQ(Lines(root() + "/tabs.csv"), Lines(root() + "/commas.csv"));
  EXPECT_EQ(Lines(root() + "/tabs.csv")[1], "A1,Café au lait \xF0\x9F\x98\x80,2.50");

  // Without a tab in the first 1024 characters the file is comma-separated.
  const std::string first(1100, 'a');
  // The first line is 1100 characters with no tab, so the tab on the second line lies beyond the
  // first 1024 and stays literal text.
  testing::WriteFile(root() + "/u16.csv", "\xFF\xFE" + Utf8ToUtf16Le(first + "\nc\td,e\n"));
  EXPECT_EQ(Lines(root() + "/u16.csv"), (Fields{first, "c\td,e"}));
}

TEST_F(CsvFileTest, FromTheFirstInvalidUtf8LineOnTheRestIsSingleByte) {
  std::string path = root() + "/mixed.csv";
  testing::WriteFile(path,
                     "Code,Name\n"
                     "A,Caf\xC3\xA9\n"    // UTF-8
                     "B,Caf\xE9 \x80\n"   // Latin 1 with the euro sign
                     "C,Caf\xC3\xA9\n");  // valid UTF-8, but after the switch
  // Once line B fails to read as UTF-8, each byte counts as one character. The two bytes of line
  // C's é therefore give two characters.
  EXPECT_EQ(Lines(path), (Fields{"Code,Name", "A,Café", "B,Café €", "C,CafÃ©"}));
}

}  // namespace
}  // namespace zentil
