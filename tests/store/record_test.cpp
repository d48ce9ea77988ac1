/*
 * Tests for Record: its file format, its accessors, saving and merging, keys, enumeration,
 * enciphered fields and failed saves. Each record is one ".dat" file per key in a table folder,
 * holding percent-encoded name=value pairs joined by '&'. The tests often write these files
 * directly and compare the bytes. A Record is bound to a table and key by Open, OpenOrNew, New or
 * NewWithKey. Setters collect changes, and Flush merges them with what the file holds at that
 * moment, then replaces the file. RecordEnumerator and ForEachRecordInParts walk a folder and load
 * each record in turn.
 */
#include "store/record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>

#include "platform/shared_file.h"
#include "store/record_enumerator.h"
#include "store/table.h"
#include "support/test_env.h"

namespace zentil {
namespace {

using testing::ReadFile;
using testing::WriteFile;

// Each test gets its own root from ZentilTest, and table_ is the "Items" folder under that root.
class RecordTest : public testing::ZentilTest {
 protected:
  void SetUp() override {
    ZentilTest::SetUp();
    table_ = TablePath(root(), "Items");
  }
  // This mirrors the naming the tests rely on: the key plus ".dat" directly in the table folder,
  // so files can be written and read without going through Record.
  std::string FileOf(const std::string& key) const { return table_ + "/" + key + ".dat"; }
  // A record holding exactly `text` as its file, loaded.
  void Load(Record& record, const std::string& text) {
    // Load always uses the key "r", so each call replaces the file the previous call wrote.
    WriteFile(FileOf("r"), text);
    ASSERT_TRUE(record.Open(table_, "r"));
  }

  std::string table_;
};

// --- File format ----------------------------------------------------------

TEST_F(RecordTest, WritesPercentEncodedPairsInFieldOrder) {
  // Fields are written in the order they were set. The apostrophe, the space and both UTF-8 bytes
  // of 'é' (C3 A9) are escaped.
  Record record;
  record.NewWithKey(table_, "joe");
  record.SetText("Name", "Joe's Café");
  record.SetText("Qty", "3");
  ASSERT_TRUE(record.Flush().ok());
  EXPECT_EQ(ReadFile(FileOf("joe")), "Name=Joe%27s%20Caf%C3%A9&Qty=3");
}

TEST_F(RecordTest, EncodesEveryByteOutsideTheUnreservedSet) {
  // Only letters, digits and - _ . ! ~ pass through unchanged. The characters * ' ( ) + = & % and
  // control bytes are escaped, and a four-byte UTF-8 character becomes four escapes. The space in
  // the name is escaped as well.
  std::vector<RecordField> fields = {{"a b", "-_.!~*'()+=&%\r\n\x01", false, false},
                                     {"Emoji", "\xF0\x9F\x98\x80", false, false}};
  EXPECT_EQ(EncodeFields(fields),
            "a%20b=-_.!~%2A%27%28%29%2B%3D%26%25%0D%0A%01&Emoji=%F0%9F%98%80");
}

TEST_F(RecordTest, ReadsLeniently) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::pair<std::string, std::string>> fields;
  };
  const std::string long_name(70, 'N');
  // Reading accepts text that writing never produces. A bad hex digit counts as 0, so "%G1" gives
  // byte 0x01. A zero byte, raw or escaped, is dropped. The invalid byte FF becomes the three
  // bytes of U+FFFD.
  const Case cases[] = {
      {"plus is a space", "A=a+b", {{"A", "a b"}}},
      {"lowercase hex", "A=%c3%a9", {{"A", "\xC3\xA9"}}},
      {"bad hex digit counts as 0", "A=%G1x", {{"A", "\x01x"}}},
      {"decoded zero byte dropped", "A=a%00b", {{"A", "ab"}}},
      {"trailing percent ends the item", "A=ab%&B=1", {{"A", "ab"}, {"B", "1"}}},
      {"percent with one digit ends the item", "A=ab%4", {{"A", "ab"}}},
      {"name without '=' has an empty value", "A&B=2", {{"A", ""}, {"B", "2"}}},
      {"empty names ignored", "=1&&%00=2&C=3", {{"C", "3"}}},
      {"value keeps later '='", "A=x=y", {{"A", "x=y"}}},
      {"invalid UTF-8 becomes U+FFFD", "A=%FFz", {{"A", "\xEF\xBF\xBDz"}}},
      {"escaped separators are data", "A%3DB=%26", {{"A=B", "&"}}},
      {"raw zero byte dropped as an escaped one is",
       std::string("A=a\0b&B=1", 9),
       {{"A", "ab"}, {"B", "1"}}},
  };
  for (const Case& c : cases) {
    Record record;
    Load(record, c.text);
    EXPECT_EQ(record.Fields(), c.fields) << c.what;
  }
  // Names are cut to 63 UTF-16 code units; a surrogate pair is never split.
  Record record;
  // The 70 N's are cut to 63. The second name is 62 x's plus an emoji of two UTF-16 units, 64
  // units in all. Cutting at 63 would split the pair, so the whole emoji goes and 62 x's remain.
  Load(record, long_name + "=v&" + std::string(62, 'x') + "%F0%9F%98%80=w");
  auto fields = record.Fields();
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_EQ(fields[0].first, std::string(63, 'N'));
  EXPECT_EQ(fields[1].first, std::string(62, 'x'));
}

TEST_F(RecordTest, AwkwardValuesRoundTrip) {
  // The value holds every separator and escape character, plus CR LF, a tab, non-ASCII text and a
  // trailing space.
  const std::string value = "a=b&c%d+e f\r\nline\tTab ü €  \xF0\x9F\x98\x80 ";
  {
    Record record;
    record.NewWithKey(table_, "k");
    record.SetText("V", value);
    record.SetText("Name with space=&", "x");
    ASSERT_TRUE(record.Flush().ok());
  }
  Record record;
  ASSERT_TRUE(record.Open(table_, "k"));
  EXPECT_EQ(record.GetText("V"), value);
  EXPECT_EQ(record.GetText("Name with space=&"), "x");
  // No raw CR, LF, space or '+' may reach the file. A raw '+' would read back as a space, so '+'
  // must be escaped too.
  EXPECT_EQ(ReadFile(FileOf("k")).find_first_of("\r\n +"), std::string::npos);
}

TEST_F(RecordTest, FirstOccurrenceOfANameCounts) {
  Record record;
  // With a duplicate name, reads and writes both use the first A. The second "A=2" stays in the
  // file at its place.
  Load(record, "A=1&A=2&B=x");
  EXPECT_EQ(record.GetText("A"), "1");
  record.SetText("A", "3");
  ASSERT_TRUE(record.Flush().ok());
  EXPECT_EQ(ReadFile(FileOf("r")), "A=3&A=2&B=x");
}

// --- Accessors ------------------------------------------------------------

TEST_F(RecordTest, NumericAccessors) {
  struct Case {
    const char* text;
    int as_int;
    int64_t as_int64;
    double as_double;
  };
  // Parsing skips leading whitespace, takes one sign and stops at the first character it can't
  // use, so "-0.5e1" gives int 0 but double -5, and "1,5" gives 1.0. Integers are clamped:
  // "2147483648" becomes INT_MAX for int but fits in int64.
  const Case cases[] = {
      {"", 0, 0, 0.0},
      {"42", 42, 42, 42.0},
      {"  42", 42, 42, 42.0},
      {"\t-7", -7, -7, -7.0},
      {"+5", 5, 5, 5.0},
      {"-12abc", -12, -12, -12.0},
      {"abc", 0, 0, 0.0},
      {"--1", 0, 0, 0.0},
      {"2147483647", 2147483647, 2147483647, 2147483647.0},
      {"2147483648", 2147483647, 2147483648LL, 2147483648.0},
      {"-2147483649", -2147483647 - 1, -2147483649LL, -2147483649.0},
      {"99999999999999999999", 2147483647, 9223372036854775807LL, 1e20},
      {"9223372036854775807", 2147483647, 9223372036854775807LL, 9223372036854775807.0},
      {"9223372036854775808", 2147483647, 9223372036854775807LL, 9223372036854775808.0},
      {"-9223372036854775809", -2147483647 - 1, -9223372036854775807LL, -9223372036854775809.0},
      {"3.75", 3, 3, 3.75},
      {"-0.5e1", 0, 0, -5.0},
      {"1,5", 1, 1, 1.0},
  };
  for (const Case& c : cases) {
    Record record;
    record.SetText("F", c.text);
    // The default of 99 is never used for a field that is present, even for "" or "abc", which
    // both give 0.
    EXPECT_EQ(record.GetInt("F", 99), c.as_int) << '"' << c.text << '"';
    EXPECT_EQ(record.GetInt64("F"), c.as_int64) << '"' << c.text << '"';
    EXPECT_DOUBLE_EQ(record.GetDouble("F"), c.as_double) << '"' << c.text << '"';
  }
}

// A deleted field acts as absent and gives the default. An empty field gives 0 for GetInt and
// GetInt64, but GetDouble returns its default (2.5) for an empty field.
TEST_F(RecordTest, DefaultsForAbsentEmptyAndDeletedFields) {
  Record record;
  record.SetText("Empty", "");
  record.SetText("Gone", "5");
  record.Delete("Gone");
  EXPECT_EQ(record.GetText("Missing", "d"), "d");
  EXPECT_EQ(record.GetText("Empty", "d"), "");
  EXPECT_EQ(record.GetText("Gone", "d"), "d");
  EXPECT_EQ(record.GetInt("Missing", 7), 7);
  EXPECT_EQ(record.GetInt("Empty", 7), 0);
  EXPECT_EQ(record.GetInt("Gone", 7), 7);
  EXPECT_EQ(record.GetDouble("Missing"), 0.0);
  EXPECT_EQ(record.GetDouble("Missing", 2.5), 2.5);
  EXPECT_EQ(record.GetDouble("Empty", 2.5), 2.5);
  EXPECT_EQ(record.GetInt64("Empty"), 0);
  EXPECT_TRUE(record.GetFlag("Missing", true));
  EXPECT_FALSE(record.Has("Gone"));
}

TEST_F(RecordTest, SettersFormatNumbersWhateverTheLocale) {
  // A locale with a decimal comma must not leak into the file.
  const char* german = std::setlocale(LC_ALL, "de_DE.UTF-8");
  Record record;
  record.SetInt("I", -42);
  record.SetInt64("L", -9223372036854775807LL - 1);
  record.SetDouble("D", 2.5);
  record.SetDouble("Small", -0.0000004);
  record.SetDouble("Big", 1e20);
  record.SetFlag("On", true);
  record.SetFlag("Off", false);
  record.SetText("Comma", "1.25");
  // Even under a decimal-comma locale, "1.25" must parse with its dot.
  EXPECT_EQ(record.GetDouble("Comma"), 1.25);
  // The C locale is restored before the checks, so later tests don't run under the comma locale.
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(record.GetText("I"), "-42");
  EXPECT_EQ(record.GetText("L"), "-9223372036854775808");
  // Doubles are written with a fixed six decimals. So -0.0000004 becomes "-0.000000", and 1e20 is
  // written out digit by digit.
  EXPECT_EQ(record.GetText("D"), "2.500000");
  EXPECT_EQ(record.GetText("Small"), "-0.000000");
  EXPECT_EQ(record.GetText("Big"), "100000000000000000000.000000");
  EXPECT_EQ(record.GetText("On"), "1");
  EXPECT_EQ(record.GetText("Off"), "0");
  (void)german;
}

TEST_F(RecordTest, ShortTextIsCutTo259Characters) {
  Record record;
  // This is 258 a's, then 'é' (two bytes), then 'b', which is 260 characters in 261 bytes.
  // GetShortText counts characters, so it keeps 259 and drops only 'b'.
  record.SetText("T", std::string(258, 'a') + "é" + "b");
  EXPECT_EQ(record.GetShortText("T"), std::string(258, 'a') + "é");
  EXPECT_EQ(record.GetText("T").size(), 258u + 2 + 1);
}

TEST_F(RecordTest, LargeRecordsKeepFirstMatchLookupAcrossChanges) {
  Record record;
  // There are 300 fields, enough that lookups go through the name index. Delete keeps the slot, so
  // setting F10 again fills index 10 instead of appending, and only "New" raises the size to 301.
  for (int i = 0; i < 300; ++i) record.SetInt("F" + std::to_string(i), i);
  record.Delete("F10");
  EXPECT_FALSE(record.Has("F10"));
  EXPECT_EQ(record.GetInt("F299"), 299);
  record.SetInt("F10", 1000);  // revives the original slot, not a new one
  EXPECT_EQ(record.Fields()[10].second, "1000");
  record.SetText("New", "n");
  EXPECT_EQ(record.GetText("New"), "n");
  EXPECT_EQ(record.Fields().size(), 301u);
}

TEST_F(RecordTest, LoadedLargeRecordsReadTheFirstOfEqualNames) {
  // Names of every length from 1 to 40 bytes, each written twice; after a few
  // lookups the record answers from its name index, which must agree.
  std::string text;
  std::vector<std::string> names;
  for (int length = 1; length <= 40; ++length) {
    // A name of length L is filled with the letter 'a' + L % 26 and ends in 'X', so all 40 names
    // differ by length. Each second copy holds -1, so a read must return i + 1 from the first
    // copy.
    std::string name(static_cast<size_t>(length), static_cast<char>('a' + length % 26));
    name.back() = 'X';
    names.push_back(name);
    text += name + "=" + std::to_string(length) + "&";
  }
  for (const std::string& name : names) text += name + "=-1&";
  // This drops the '&' left after the last pair.
  text.pop_back();
  WriteFile(FileOf("big"), text);
  Record record;
  ASSERT_TRUE(record.Open(table_, "big"));
  // There are three rounds, so early lookups scan and later ones go through the index; both must
  // give the first of equal names.
  for (int round = 0; round < 3; ++round) {
    for (size_t i = 0; i < names.size(); ++i) {
      EXPECT_EQ(record.GetInt(names[i]), static_cast<int>(i) + 1) << names[i];
    }
    EXPECT_FALSE(record.Has("Missing"));
  }
}

// --- Saving ---------------------------------------------------------------

TEST_F(RecordTest, SettingTheSameValueCausesNoWrite) {
  WriteFile(FileOf("r"), "A=1");
  struct stat before;
  ASSERT_EQ(stat(FileOf("r").c_str(), &before), 0);
  {
    Record record;
    ASSERT_TRUE(record.Open(table_, "r"));
    record.SetText("A", "1");
    // The value equals the file's value, so nothing is pending, and the record goes out of scope
    // without a write.
    EXPECT_FALSE(record.modified());
  }
  struct stat after;
  ASSERT_EQ(stat(FileOf("r").c_str(), &after), 0);
  // Flush replaces the file by rename, which gives a new inode, so an unchanged inode shows that
  // no save happened.
  EXPECT_EQ(before.st_ino, after.st_ino);  // a save would have replaced the file
}

TEST_F(RecordTest, DeletedFieldsStayGoneAcrossLaterSaves) {
  WriteFile(FileOf("r"), "A=1&B=2&C=3");
  Record record;
  ASSERT_TRUE(record.Open(table_, "r"));
  record.Delete("B");
  // SetOrDeleteFlag with false removes the field, as Delete does, so GetFlag on C then returns its
  // default of true.
  record.SetOrDeleteFlag("C", false);
  ASSERT_TRUE(record.Flush().ok());
  EXPECT_EQ(ReadFile(FileOf("r")), "A=1");
  EXPECT_TRUE(record.GetFlag("C", true));
  record.SetText("A", "9");
  ASSERT_TRUE(record.Flush().ok());
  EXPECT_EQ(ReadFile(FileOf("r")), "A=9");
  // Another writer brings B back; this record takes it from the file.
  WriteFile(FileOf("r"), "A=9&B=new");
  // A deletion is not remembered after its save. When the file gains B again, this save keeps it:
  // the record's own fields come first (A, D) and the file's other fields follow.
  record.SetText("D", "4");
  ASSERT_TRUE(record.Flush().ok());
  EXPECT_EQ(ReadFile(FileOf("r")), "A=9&D=4&B=new");
  EXPECT_EQ(record.GetText("B"), "new");
  record.SetOrDeleteFlag("Flag", true);
  ASSERT_TRUE(record.Flush().ok());
  EXPECT_EQ(ReadFile(FileOf("r")), "A=9&D=4&B=new&Flag=1");
}

TEST_F(RecordTest, SaveMergesWithWhatOtherWritersSaved) {
  WriteFile(FileOf("r"), "A=1&B=2&C=3");
  Record first, second;
  ASSERT_TRUE(first.Open(table_, "r"));
  ASSERT_TRUE(second.Open(table_, "r"));
  first.SetText("A", "first");
  second.SetText("B", "second");
  second.SetText("New", "x");
  // Each save writes only the fields that record changed over what the file holds then. So
  // second's save keeps first's A, and New is appended at the end.
  ASSERT_TRUE(first.Flush().ok());
  ASSERT_TRUE(second.Flush().ok());
  EXPECT_EQ(ReadFile(FileOf("r")), "A=first&B=second&C=3&New=x");
  EXPECT_EQ(second.GetText("A"), "first");  // the unchanged field took the file's value
  // first still holds the merged state, so changing C alone leaves the other three fields as
  // saved.
  first.SetText("C", "c");
  ASSERT_TRUE(first.Flush().ok());
  EXPECT_EQ(ReadFile(FileOf("r")), "A=first&B=second&C=c&New=x");
}

// In a batch (an import) a save replaces its file only after the batch's
// sync, so a power cut never finds a name over unwritten data; a later save
// or read of the same record in the batch sees it.
TEST_F(RecordTest, SavesInABatchReplaceTheirFilesAfterItsSync) {
  WriteFile(FileOf("r"), "A=1&B=2");
  {
    SyncBatch batch;
    Record first;
    first.NewWithKey(table_, "r");
    first.SetText("A", "first");
    // Flush reports success, but the rename waits for the batch's sync, so the file still shows
    // the old text.
    ASSERT_TRUE(first.Flush().ok());
    EXPECT_EQ(ReadFile(FileOf("r")), "A=1&B=2") << "replaced before the sync";
    Record second;
    second.NewWithKey(table_, "r");
    second.SetText("B", "second");
    // The second save of the same key merges with the first save's pending text, not with the old
    // file. That is why A=first survives and B comes first in the result.
    ASSERT_TRUE(second.Flush().ok());
    Record read;
    ASSERT_TRUE(read.Open(table_, "r"));
    EXPECT_EQ(read.GetText("A"), "first");
    EXPECT_EQ(read.GetText("B"), "second");
  }
  // The batch ends here and the pending file replaces the old one.
  EXPECT_EQ(ReadFile(FileOf("r")), "B=second&A=first");
}

// A read writes nothing back: on a mount that keeps access times, reading
// every record of a year would otherwise leave every one of their inodes to
// be written out.
TEST_F(RecordTest, ReadingARecordLeavesItsAccessTime) {
  WriteFile(FileOf("r"), "A=1");
  const std::time_t now = std::time(nullptr);
  // The access time is set three days back and the modify time four days back, so any read that
  // touched the access time would show up as a change.
  const struct timespec times[2] = {{now - 3 * 86400, 0}, {now - 4 * 86400, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, FileOf("r").c_str(), times, 0), 0);
  Record read;
  ASSERT_TRUE(read.Open(table_, "r"));
  // A direct read through a kUpdate handle is checked the same way as Record::Open.
  FileHandle locked = OpenShared(FileOf("r"), FileAccess::kUpdate, 0);
  ASSERT_TRUE(locked.valid());
  std::string bytes;
  ASSERT_TRUE(ReadAll(locked.fd(), &bytes));
  struct stat st;
  ASSERT_EQ(stat(FileOf("r").c_str(), &st), 0);
  EXPECT_EQ(st.st_atime, now - 3 * 86400);
}

TEST_F(RecordTest, NewRecordsTakeTheLowestFreeNumber) {
  auto save_new = [&] {
    Record record;
    record.New(table_);
    record.SetText("X", "1");
    EXPECT_TRUE(record.Flush().ok());
    return record.key();
  };
  // An empty table gives "1". With "3" holding a record and "4" empty, the next numbers are "2"
  // and then "4": an empty file counts as free, and "3" is skipped and left untouched.
  EXPECT_EQ(save_new(), "1");
  WriteFile(FileOf("3"), "Y=1");
  WriteFile(FileOf("4"), "");  // a name a killed save claimed: no record
  EXPECT_EQ(save_new(), "2");
  EXPECT_EQ(save_new(), "4");
  EXPECT_EQ(ReadFile(FileOf("3")), "Y=1");
  EXPECT_EQ(ReadFile(FileOf("2")), "X=1");
}

TEST_F(RecordTest, NewRecordInAMissingFolderFailsAndKeepsItsChanges) {
  Record record;
  record.New(root() + "/no/such/table");
  record.SetText("X", "1");
  // A failed save of a new record takes no number. It keeps its changes and stays modified, so the
  // caller can still try again.
  EXPECT_FALSE(record.Flush().ok());
  EXPECT_TRUE(record.modified());
  EXPECT_EQ(record.key(), "");
  EXPECT_EQ(record.GetText("X"), "1");
}

TEST_F(RecordTest, SetKeyRenamesTheFileAtTheNextSave) {
  {
    Record record;
    record.New(table_);
    record.SetText("A", "1");
    ASSERT_TRUE(record.Flush().ok());
    // SetKey changes key() at once, but stored_key() keeps the file's name until the next Flush
    // renames it.
    record.SetKey("CARD-7");
    EXPECT_EQ(record.stored_key(), "1");
    record.SetText("B", "2");
    ASSERT_TRUE(record.Flush().ok());
  }
  EXPECT_FALSE(Record::Exists(table_, "1"));
  EXPECT_EQ(ReadFile(FileOf("CARD-7")), "A=1&B=2");
}

TEST_F(RecordTest, FailedRenameWritesToTheOldNameAndRetriesLater) {
  WriteFile(FileOf("old"), "A=1");
  WriteFile(FileOf("taken"), "Other=1");
  Record record;
  ASSERT_TRUE(record.Open(table_, "old"));
  record.SetKey("taken");
  record.SetText("A", "2");
  // The new name is taken, yet the save still succeeds and writes to the old name, leaving the
  // other file alone. key() and stored_key() then differ until a later Flush finds the name free
  // and moves the file.
  ASSERT_TRUE(record.Flush().ok());
  EXPECT_EQ(ReadFile(FileOf("old")), "A=2");
  EXPECT_EQ(ReadFile(FileOf("taken")), "Other=1");
  EXPECT_EQ(record.key(), "taken");
  EXPECT_EQ(record.stored_key(), "old");
  ASSERT_TRUE(Record::Remove(table_, "taken"));
  record.SetText("A", "3");
  ASSERT_TRUE(record.Flush().ok());
  EXPECT_FALSE(Record::Exists(table_, "old"));
  EXPECT_EQ(ReadFile(FileOf("taken")), "A=3");
}

TEST_F(RecordTest, OpeningModes) {
  Record record;
  EXPECT_FALSE(record.Open(table_, "missing"));
  EXPECT_FALSE(record.bound());

  // OpenOrNew binds to a key that has no file, with an empty stored_key. Close with nothing
  // changed writes no file.
  record.OpenOrNew(table_, "missing");
  EXPECT_TRUE(record.bound());
  EXPECT_EQ(record.key(), "missing");
  EXPECT_EQ(record.stored_key(), "");
  record.Close();
  EXPECT_FALSE(Record::Exists(table_, "missing"));  // nothing changed, nothing written

  WriteFile(FileOf("there"), "A=1");
  record.NewWithKey(table_, "there");
  record.SetText("B", "2");
  ASSERT_TRUE(record.Flush().ok());
  // Merged into the existing file: fields of the file not held here come after.
  EXPECT_EQ(ReadFile(FileOf("there")), "B=2&A=1");

  // An empty key leaves the record unbound, so there is nothing to save it to.
  record.NewWithKey(table_, "");
  EXPECT_FALSE(record.bound());

  // An empty file is a name claimed by a save that never finished: no record.
  WriteFile(FileOf("empty"), "");
  EXPECT_FALSE(record.Open(table_, "empty"));
  EXPECT_FALSE(Record::Exists(table_, "empty"));
}

TEST_F(RecordTest, CopyFieldsFromAndTakeOver) {
  WriteFile(FileOf("src"), "A=1&B=2");
  Record source;
  ASSERT_TRUE(source.Open(table_, "src"));
  source.Delete("B");
  Record copy;
  copy.NewWithKey(table_, "copy");
  copy.SetText("Old", "x");
  // CopyFieldsFrom replaces all of copy's fields with source's fields that are still present.
  // "Old" is gone and the deleted B isn't copied, and copy is marked modified.
  copy.CopyFieldsFrom(source);
  EXPECT_EQ(copy.Fields(), (std::vector<std::pair<std::string, std::string>>{{"A", "1"}}));
  EXPECT_TRUE(copy.modified());

  Record taker;
  taker.New(table_);
  // TakeOver moves the key, the stored key, the fields and the pending deletion of B. It leaves
  // source bound but with no key, no fields and no changes, so taker's Flush removes B from the
  // file.
  taker.TakeOver(source);
  EXPECT_EQ(taker.key(), "src");
  EXPECT_EQ(taker.stored_key(), "src");
  EXPECT_TRUE(taker.modified());
  EXPECT_FALSE(taker.Has("B"));
  EXPECT_EQ(source.key(), "");
  EXPECT_TRUE(source.Fields().empty());
  EXPECT_FALSE(source.modified());
  EXPECT_TRUE(source.bound());
  ASSERT_TRUE(taker.Flush().ok());
  EXPECT_EQ(ReadFile(FileOf("src")), "A=1");
}

TEST_F(RecordTest, RemoveDeletesOnlyExistingFiles) {
  WriteFile(FileOf("r"), "A=1");
  EXPECT_TRUE(Record::Remove(table_, "r"));
  EXPECT_FALSE(Record::Exists(table_, "r"));
  // A second Remove fails because there is no longer a file to delete.
  EXPECT_FALSE(Record::Remove(table_, "r"));
  EXPECT_FALSE(Record::Exists(table_, "r"));
}

TEST_F(RecordTest, SavedFilesAreGroupShareable) {
  Record record;
  record.NewWithKey(table_, "p");
  record.SetText("A", "1");
  ASSERT_TRUE(record.Flush().ok());
  struct stat st;
  ASSERT_EQ(stat(FileOf("p").c_str(), &st), 0);
  // The file must be readable and writable by owner and group and closed to others.
  EXPECT_EQ(st.st_mode & 0777, 0660u);
}

// --- Keys that would leave the table ---------------------------------------

TEST_F(RecordTest, KeysThatWouldEscapeTheTableAreRefused) {
  // These keys are empty, would climb out of or into folders, contain separators or control bytes,
  // or are too long. 260 characters is refused, while 259 passes (see the end of this test).
  const std::string bad_keys[] = {"",         "../x",
                                  "a/b",      "..",
                                  ".",        std::string(260, 'k'),
                                  "a\\b",     "a\nb",
                                  "/etc",     std::string("a\0b", 3),
                                  "tab\there"};
  // x.dat sits one level above the table, where "../x" would lead. The test checks at the end that
  // it is unchanged.
  WriteFile(root() + "/x.dat", "Secret=1");
  for (const std::string& key : bad_keys) {
    SCOPED_TRACE("key \"" + key + "\"");
    EXPECT_FALSE(IsValidKey(key));
    Record record;
    EXPECT_FALSE(record.Open(table_, key));
    EXPECT_FALSE(Record::Exists(table_, key));
    EXPECT_FALSE(Record::Remove(table_, key));

    if (!key.empty()) {  // OpenOrNew with no key is New: the save picks a number
      record.OpenOrNew(table_, key);
      record.SetText("A", "1");
      EXPECT_FALSE(record.Flush().ok());
      record.Close();
    }

    record.NewWithKey(table_, key);
    record.SetText("A", "1");
    if (key.empty()) {
      EXPECT_FALSE(record.bound());  // stays unbound: nothing to save to
    } else {
      EXPECT_FALSE(record.Flush().ok());
    }
    record.Close();

    // A saved record whose key is changed to a bad one stays where it is.
    record.NewWithKey(table_, "good");
    record.SetText("A", "1");
    ASSERT_TRUE(record.Flush().ok());
    // A bad new key is handled like a taken name: the save succeeds and stays under "good".
    record.SetKey(key);
    record.SetText("B", "2");
    ASSERT_TRUE(record.Flush().ok());
    EXPECT_EQ(ReadFile(FileOf("good")), "A=1&B=2");
    record.Close();
    Record::Remove(table_, "good");
  }
  EXPECT_EQ(ReadFile(root() + "/x.dat"), "Secret=1");
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root())) {
    if (entry.is_regular_file()) left.push_back(entry.path().string());
  }
  // The whole tree must hold only x.dat, with no record, temporary or log file left by any refused
  // key.
  EXPECT_EQ(left, std::vector<std::string>{root() + "/x.dat"});
  EXPECT_TRUE(IsValidKey(std::string(259, 'k')));
  EXPECT_TRUE(IsValidKey("Café 12"));
}

// --- Enumeration ----------------------------------------------------------

TEST_F(RecordTest, EnumeratorVisitsEveryRecordWhoseChangesAreFlushed) {
  for (int i = 1; i <= 5; ++i) WriteFile(FileOf(std::to_string(i)), "N=" + std::to_string(i));
  // A temporary save file, a file that isn't ".dat" and a folder named ".dat" must all be passed
  // over.
  WriteFile(table_ + "/.~0123456789abcdef.tmp", "N=99");
  WriteFile(table_ + "/notes.txt", "N=98");
  std::filesystem::create_directory(table_ + "/dir.dat");
  Record record;
  std::set<std::string> keys;
  int sum = 0;
  for (RecordEnumerator walk(table_, record); walk.Next();) {
    EXPECT_EQ(record.key(), record.stored_key());
    keys.insert(record.key());
    sum += record.GetInt("N");
    // Saving inside the walk is allowed. Each saved record gets "Seen=1" appended, as checked
    // below.
    record.SetText("Seen", "1");
    ASSERT_TRUE(record.Flush().ok());
  }
  EXPECT_EQ(keys, (std::set<std::string>{"1", "2", "3", "4", "5"}));
  EXPECT_EQ(sum, 15);
  // Once the walk ends, the record it filled is left unbound.
  EXPECT_FALSE(record.bound());
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(ReadFile(FileOf(std::to_string(i))), "N=" + std::to_string(i) + "&Seen=1");
  }
}

TEST_F(RecordTest, EnumeratorClearsTemporaryFilesThatKilledSavesLeftLongAgo) {
  WriteFile(FileOf("1"), "N=1");
  const std::string abandoned = table_ + "/.~00000000000000aa.tmp";
  const std::string in_progress = table_ + "/.~00000000000000bb.tmp";
  const std::string look_alike = table_ + "/.~not-a-save-file.tmp";
  for (const std::string& path : {abandoned, in_progress, look_alike}) WriteFile(path, "N=9");
  auto age = [](const std::string& path, std::time_t seconds) {
    std::filesystem::last_write_time(
        path, std::filesystem::file_time_type::clock::now() - std::chrono::seconds(seconds));
  };
  // The hex-named file two hours old is removed. The one a minute old is kept, and so is the old
  // look-alike whose name is not hex.
  age(abandoned, 2 * 3600);
  age(look_alike, 2 * 3600);
  age(in_progress, 60);

  Record record;
  int loaded = 0;
  for (RecordEnumerator walk(table_, record); walk.Next();) ++loaded;
  EXPECT_EQ(loaded, 1);
  EXPECT_FALSE(std::filesystem::exists(abandoned));
  EXPECT_TRUE(std::filesystem::exists(in_progress)) << "a save may still be writing it";
  EXPECT_TRUE(std::filesystem::exists(look_alike)) << "not a name saves use";
}

TEST_F(RecordTest, EnumeratorOfAMissingFolderFinishesAtOnce) {
  Record record;
  RecordEnumerator walk(root() + "/nothing", record);
  // A missing folder is not an error: Next returns false at once.
  EXPECT_FALSE(walk.Next());
}

TEST_F(RecordTest, AWalkInPartsMeetsTheRecordsOfOneWalkInItsOrder) {
  constexpr int kRecords = 6100;  // three parts' worth
  for (int i = 0; i < kRecords; ++i) WriteFile(FileOf(std::to_string(i)), "N=" + std::to_string(i));
  std::filesystem::create_directory(table_ + "/dir.dat");
  WriteFile(table_ + "/notes.txt", "N=98");
  std::vector<std::string> one_walk;
  Record record;
  for (RecordEnumerator walk(table_, record); walk.Next();) {
    // Enumeration order is not numeric; the walk's own order is captured so the parts can be
    // compared with it.
    EXPECT_EQ(record.GetInt("N"), std::stoi(record.key()));
    one_walk.push_back(record.key());
  }
  ASSERT_EQ(one_walk.size(), static_cast<size_t>(kRecords));

  // Each part on a thread of its own, its keys and values of its own records.
  std::vector<std::vector<std::string>> parts(4);
  // The return value is the number of parts actually used: 3 of the 4 asked for. Each callback
  // also checks that its record's value matches its key. Joined in part order, the parts must
  // reproduce one walk exactly, so each part is a contiguous slice of that order.
  const size_t used = ForEachRecordInParts(table_, parts.size(), [&](size_t part, const Record& r) {
    if (r.GetInt("N") == std::stoi(r.key())) parts[part].push_back(r.key());
  });
  EXPECT_EQ(used, 3u);
  std::vector<std::string> joined;
  for (const auto& part : parts) joined.insert(joined.end(), part.begin(), part.end());
  EXPECT_EQ(joined, one_walk);

  // A small (here missing) table is one part; a file removed after the
  // listing is passed over.
  EXPECT_EQ(ForEachRecordInParts(table_ + "/none", 4, [](size_t, const Record&) {}), 1u);
  // The listing counts only the .dat record files, leaving out dir.dat and notes.txt.
  EXPECT_EQ(ListRecordFiles(table_).size(), static_cast<size_t>(kRecords));
  std::vector<std::string> some = {"7.dat", "8.dat"};
  std::filesystem::remove(FileOf("8"));
  std::vector<std::string> seen;
  // A walk over a given list of names skips any file that has gone, so only "7" is loaded.
  for (RecordEnumerator walk(table_, record, some); walk.Next();) seen.push_back(record.key());
  EXPECT_EQ(seen, std::vector<std::string>{"7"});
}

// --- Enciphered fields ------------------------------------------------------

TEST(BlowfishTest, KnownAnswers) {
  struct Case {
    uint64_t key, plain, cipher;
  };
  // Each row pairs a 64-bit key, a plaintext block and the ciphertext that must come out.
  const Case cases[] = {
      {0x0000000000000000, 0x0000000000000000, 0x4EF997456198DD78},
      {0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF, 0x51866FD5B85ECB8A},
      {0x3000000000000000, 0x1000000000000001, 0x7D856F9A613063F2},
      {0x1111111111111111, 0x1111111111111111, 0x2466DD878B963C9D},
      {0x0123456789ABCDEF, 0x1111111111111111, 0x61F9C3802281B096},
      {0xFEDCBA9876543210, 0x0123456789ABCDEF, 0x0ACEAB0FC6A0A28D},
  };
  for (const Case& c : cases) {
    std::string key;
    // The key is packed into eight bytes, most significant byte first. The block is split into its
    // high 32 bits (left) and low 32 bits (right).
    for (int i = 7; i >= 0; --i) key.push_back(static_cast<char>((c.key >> (8 * i)) & 0xFF));
    Blowfish cipher;
    cipher.SetKey(key);
    uint32_t left = static_cast<uint32_t>(c.plain >> 32), right = static_cast<uint32_t>(c.plain);
    cipher.Encrypt(left, right);
    EXPECT_EQ((uint64_t{left} << 32) | right, c.cipher) << std::hex << c.key;
    // Decrypting must bring back the plaintext exactly.
    cipher.Decrypt(left, right);
    EXPECT_EQ((uint64_t{left} << 32) | right, c.plain);
  }
}

TEST_F(RecordTest, SecureTextLayout) {
  // "A" is the UTF-16LE bytes 41 00, the terminator 00 00 and four bytes of
  // padding: one block whose left word is 0x00000041 and right word 0.
  Blowfish cipher;
  // This is the same key that DefaultRecordCipherKey returns with no environment setting (see
  // CipherKeysAreSettings), so it matches what a plain Record uses.
  cipher.SetKey("PLAINWrapCode");
  uint32_t left = 0x41, right = 0;
  cipher.Encrypt(left, right);
  std::string block;
  for (uint32_t word : {left, right}) {
    // Each word is written least significant byte first, left word then right, which gives the
    // 8-byte block.
    for (int i = 0; i < 4; ++i) block.push_back(static_cast<char>((word >> (8 * i)) & 0xFF));
  }
  static const char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string expected;
  // This is standard base64 over 8 bytes in groups starting at 0, 3 and 6. The last group has n =
  // 2 bytes, so it yields three characters and one '=', 12 characters in all.
  for (size_t i = 0; i < 8; i += 3) {
    uint32_t v = 0;
    size_t n = std::min<size_t>(3, 8 - i);
    for (size_t k = 0; k < 3; ++k) {
      v = v << 8 | (k < n ? static_cast<uint8_t>(block[i + k]) : 0);
    }
    for (size_t k = 0; k < 4; ++k) {
      expected.push_back(k <= n ? kAlphabet[(v >> (18 - 6 * k)) & 63] : '=');
    }
  }
  Record record;
  record.SetSecureText("P", "A");
  EXPECT_EQ(record.GetText("P"), expected);
  EXPECT_EQ(record.GetSecureText("P"), "A");
}

TEST_F(RecordTest, SecureTextRoundTripsAndDependsOnTheKey) {
  const std::string texts[] = {"", "1234567", "12345678", "pässwörd €5 \xF0\x9F\x98\x80"};
  for (const std::string& text : texts) {
    Record record;
    record.SetSecureText("P", text);
    EXPECT_EQ(record.GetSecureText("P"), text);
    // Base64 output always comes in groups of four characters.
    EXPECT_EQ(record.GetText("P").size() % 4, 0u);
    // A Record built with the options key must read the same stored text differently.
    Record options(OptionsRecordCipherKey());
    options.SetText("P", record.GetText("P"));
    if (!text.empty()) {
      EXPECT_NE(options.GetSecureText("P"), text);
    }
  }
  Record record;
  EXPECT_EQ(record.GetSecureText("Never"), "");
  record.SetText("Short", "QQ==");  // one byte
  // "QQ==" decodes to one byte, less than one 8-byte block, so the result is empty.
  EXPECT_EQ(record.GetSecureText("Short"), "");
}

TEST_F(RecordTest, CipherKeysAreSettings) {
  unsetenv("ZENTIL_RECORD_CIPHER_KEY");
  unsetenv("ZENTIL_OPTIONS_CIPHER_KEY");
  EXPECT_EQ(DefaultRecordCipherKey(), "PLAINWrapCode");
  EXPECT_EQ(OptionsRecordCipherKey(), "SettingsFieldCipherWord");
  // The environment setting is read at each call, so setting it changes the key straight away.
  setenv("ZENTIL_RECORD_CIPHER_KEY", "ShopOwnKey", 1);
  EXPECT_EQ(DefaultRecordCipherKey(), "ShopOwnKey");
  Record own;
  own.SetSecureText("P", "secret");
  // own keeps the key it was built with after the setting is removed. plain, built afterwards,
  // uses the default key and can't read the text.
  unsetenv("ZENTIL_RECORD_CIPHER_KEY");
  Record plain;
  plain.SetText("P", own.GetText("P"));
  EXPECT_NE(plain.GetSecureText("P"), "secret");
  EXPECT_EQ(own.GetSecureText("P"), "secret");
}

// --- Failed saves, files that are no records -------------------------------

TEST_F(RecordTest, AFailedSaveIsNeverWrittenLater) {
  WriteFile(FileOf("r"), "A=1");
  {
    Record record;
    ASSERT_TRUE(record.Open(table_, "r"));
    record.SetText("A", "2");
    {
      testing::UnwritableTable broken(table_);
      // A failed save keeps the change pending and the record modified.
      EXPECT_FALSE(record.Flush().ok());
      EXPECT_TRUE(record.modified());
    }
    record.Close();  // the caller was told: nothing is saved behind its back
    record.Open(table_, "r");
    // Leaving the scope doesn't save either, so the file still holds A=1.
    record.SetText("A", "3");
  }  // nor by the destructor
  EXPECT_EQ(ReadFile(FileOf("r")), "A=1");
}

TEST_F(RecordTest, NewRecordsAppearWholeOrNotAtAll) {
  {
    testing::UnwritableTable broken(table_);
    Record keyed, numbered;
    keyed.NewWithKey(table_, "k");
    keyed.SetText("A", "1");
    EXPECT_FALSE(keyed.Flush().ok());
    numbered.New(table_);
    numbered.SetText("A", "1");
    EXPECT_FALSE(numbered.Flush().ok());
  }
  // Neither a keyed nor a numbered new record may leave any file, not even an empty name it
  // claimed.
  EXPECT_TRUE(std::filesystem::is_empty(table_));
  // A record created by another writer between the check and the save is merged.
  Record mine;
  mine.NewWithKey(table_, "k");
  mine.SetText("Mine", "1");
  WriteFile(FileOf("k"), "Theirs=1");
  // The file appeared after NewWithKey. It is merged: the record's field first, then the file's.
  ASSERT_TRUE(mine.Flush().ok());
  EXPECT_EQ(ReadFile(FileOf("k")), "Mine=1&Theirs=1");
  // CreateRecordFile refuses a key that already has a file and leaves that file as it is.
  EXPECT_EQ(CreateRecordFile(table_, "k", {{"X", "1", false, false}}), CreateResult::kExists);
  EXPECT_EQ(ReadFile(FileOf("k")), "Mine=1&Theirs=1");
}

TEST_F(RecordTest, OnlyRegularFilesAreRecords) {
  // Each is refused at once: a pipe would block the open for ever, a link
  // could point anywhere, a folder holds no fields.
  std::string outside = root() + "/outside.dat";
  WriteFile(outside, "Secret=1");
  ASSERT_EQ(mkfifo(FileOf("fifo").c_str(), 0660), 0);
  ASSERT_EQ(symlink(outside.c_str(), FileOf("link").c_str()), 0);
  std::filesystem::create_directory(FileOf("dir"));
  for (const char* key : {"fifo", "link", "dir"}) {
    SCOPED_TRACE(key);
    Record record;
    EXPECT_FALSE(record.Open(table_, key));
    EXPECT_FALSE(Record::Exists(table_, key));
    record.OpenOrNew(table_, key);
    record.SetText("A", "1");
    EXPECT_FALSE(record.Flush().ok());
  }
  // The file the link pointed at is untouched.
  EXPECT_EQ(ReadFile(outside), "Secret=1");
  Record walked;
  RecordEnumerator walk(table_, walked);
  // The walk loads none of the fifo, the link or the folder, so it finds no record.
  EXPECT_FALSE(walk.Next());
}

TEST_F(RecordTest, FieldNamesLongerThanReadingKeepsAreRefused) {
  Record record;
  record.NewWithKey(table_, "r");
  // SetText refuses names above 63 UTF-16 units and empty names, matching the cut made when
  // reading, so only the first field reaches the file.
  EXPECT_TRUE(record.SetText(std::string(63, 'n'), "1"));
  EXPECT_FALSE(record.SetText(std::string(64, 'n'), "2"));
  // 62 letters and one character of two UTF-16 units make 64 units.
  EXPECT_FALSE(record.SetText(std::string(62, 'n') + "\xF0\x9F\x98\x80", "3"));
  EXPECT_FALSE(record.SetText("", "4"));
  ASSERT_TRUE(record.Flush().ok());
  EXPECT_EQ(ReadFile(FileOf("r")), std::string(63, 'n') + "=1");
}

}  // namespace
}  // namespace zentil
