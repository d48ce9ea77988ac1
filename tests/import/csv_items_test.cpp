// The CSV import of items through the shared row loop: the item rules, the
// wizard's checks and remembered assignment, cancel, and the row messages.
#include <atomic>
#include <string>
#include <vector>

#include "catalogue/item_record.h"
#include "import/csv_import.h"
#include "import/csv_import_items.h"
#include "money/business.h"
#include "platform/utf16_bytes.h"
#include "store/record.h"
#include "store/settings_store.h"
#include "store/table.h"
#include "support/test_env.h"

namespace zentil {
namespace {

using Lines = std::vector<std::string>;

// Fixture with a business on the primary data folder and tax settings of system 2 with three tax
// names. Tests change taxes_ between imports, and each Import builds its importer from the current
// value.
class CsvItemsTest : public testing::ZentilTest {
 protected:
  void SetUp() override {
    testing::ZentilTest::SetUp();
    folder_.SetPath(PrimaryDataFolder());
    taxes_.tax_system = 2;
    taxes_.names = {"Sales Tax", "Liquor Tax", "Unused Tax"};
  }

  // Imports `text` with item field i assigned to column columns[i] (by
  // default "Code,Description,Price,Tax"); returns the state with the results.
  CsvImportState Import(const std::string& text, const std::string& start_row = "2",
                        std::vector<int> columns = {0, 1, 2, 3}) {
    std::string path = root() + "/items.csv";
    testing::WriteFile(path, text);
    CsvImportState state(ItemImporterInfo());
    EXPECT_FALSE(state.ChooseFile(path));
    for (int field = 0; field < 4; ++field) EXPECT_FALSE(state.Assign(field, columns[field]));
    EXPECT_FALSE(state.CheckForImport(start_row));
    ItemCsvImporter importer(folder_.path(), taxes_, folder_.currency());
    state.Run(importer);
    return state;
  }

  // Loads an item by code; a missing item fails the test with the code shown, and a default record
  // is returned.
  ItemRecord Item(const std::string& code) {
    ItemRecord item;
    EXPECT_TRUE(LoadItem(folder_.path(), code, &item)) << code;
    return item;
  }

  Business folder_;
  TaxSettings taxes_;
};

TEST_F(CsvItemsTest, ImportsRowsAndReportsEachFailedRowByNumber) {
  // The blank third line is not counted, so the 26-letter code is row 3, the empty code row 5 and
  // tax 7 row 6. Row numbers print with four digits.
  CsvImportState state = Import(
      "Code,Description,Price,Tax\n"
      "  A1 ,\" Pen, \"\"blue\"\" \",$1.50,Default\n"
      "\n"
      "ABCDEFGHIJKLMNOPQRSTUVWXYZ,Too long,1,None\n"
      "B2,,abc,liquor tax\n"
      ",No code,1,0\n"
      "C3,Gift,-4,7\n"
      "D4,Last,3,1\n");
  EXPECT_EQ(
      state.ResultLines(),
      (Lines{"3 successful imports", "3 failed imports",
             "Row #0003: Please ensure that the item code is not longer than 25 characters.",
             "Row #0005: Please provide an item code.",
             "Row #0006: Unknown tax rate: 7.  Please set up taxes before importing items."}));
  ItemRecord a1 = Item("A1");
  // The code and the description are trimmed, the doubled quotes become one, and the comma stays
  // in the cell; $1.50 is stored as 150.
  EXPECT_EQ(a1.description, "Pen, \"blue\"");
  EXPECT_EQ(a1.value, 150);
  EXPECT_EQ(a1.tax_code, kTaxCodeDefault);
  ItemRecord b2 = Item("B2");
  EXPECT_EQ(b2.value, 0) << "a price that is no amount is 0";
  // Tax names match without regard to case: liquor tax is the second name.
  EXPECT_EQ(b2.tax_code, kTaxCode2);
  EXPECT_EQ(Item("D4").tax_code, kTaxCode1);
  // C3's unknown tax rate rejected the row, so no record C3 exists.
  EXPECT_FALSE(ItemExists(folder_.path(), "C3"));
}

// The spreadsheets' "Unicode text" export: UTF-16, tab-separated, and a cell
// with a line break written quoted over two lines.
TEST_F(CsvItemsTest, AUtf16TabFileImportsItsCellsWhole) {
  // The little-endian byte order mark and the tabs are recognised; the quoted description spans
  // two lines but stays one cell.
  CsvImportState state = Import("\xFF\xFE" + Utf8ToUtf16Le("Code\tDescription\tPrice\tTax\n"
                                                           "U2\tSecond, with comma\t3\tnone\n"
                                                           "U3\t\"Two\nlines\"\t4\tDefault\n"));
  EXPECT_EQ(state.ResultLines(), (Lines{"2 successful imports", "0 failed imports"}));
  ItemRecord u2 = Item("U2");
  EXPECT_EQ(u2.description, "Second, with comma");
  EXPECT_EQ(u2.value, 300);
  EXPECT_EQ(u2.tax_code, kTaxCodeNone);
  EXPECT_EQ(Item("U3").description, "Two\nlines");
}

TEST_F(CsvItemsTest, TaxTextsGiveTheirCodes) {
  struct Case {
    const char* text;
    std::optional<int> code;
  };
  // With tax system 2 the first two names match without regard to case, but the third does not.
  // The numbers 1 to 3 give codes, while 0 and 07 give none and 2.5% gives code 2. Other numbers,
  // unknown names and empty text give no code.
  const Case cases[] = {
      {"default", kTaxCodeDefault},
      {"NONE", kTaxCodeNone},
      {"sales TAX", kTaxCode1},
      {"Liquor Tax", kTaxCode2},
      {"Unused Tax", {}},
      {"1", kTaxCode1},
      {"3", kTaxCode3},
      {"2.5%", kTaxCode2},
      {"0", kTaxCodeNone},
      {"07", kTaxCodeNone},
      {"4", {}},
      {"-1", {}},
      {"VAT", {}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ItemTaxCodeForText(taxes_, c.text), c.code) << c.text;
}

TEST_F(CsvItemsTest, AnExistingItemIsUpdatedInPlaceAndKeepsItsOtherFields) {
  // ABC starts with discount 10 and tax code 2, so the import's effect on each can be seen below:
  // the discount is kept and the tax is reset.
  Record item;
  item.NewWithKey(ItemsTablePath(folder_.path()), "ABC");
  item.SetText(kItemDescriptionField, "Old");
  item.SetInt64(kItemValueField, 999);
  item.SetDouble(kItemDiscountField, 10);
  item.SetInt(kItemTaxRateField, kTaxCode2);
  ASSERT_TRUE(item.Flush().ok());
  item.Close();

  // No description and no tax column: empty description, default tax.
  CsvImportState state =
      Import("Code,Price\nabc,-3\nLongCodeName,1\nlongcodename,2\n", "2", {0, -1, 1, -1});
  EXPECT_EQ(state.succeeded(), 3);
  // A code the same import added is updated as well.
  EXPECT_EQ(Item("LongCodeName").value, 200);
  EXPECT_FALSE(Record::Exists(ItemsTablePath(folder_.path()), "longcodename"));
  ItemRecord abc = Item("ABC");
  EXPECT_EQ(abc.description, "");
  // The negative price -3 stores 0. Description and tax become empty and default because their
  // fields are unassigned, while the discount, which the import never sets, stays 10.
  EXPECT_EQ(abc.value, 0) << "a negative price is 0";
  EXPECT_EQ(abc.tax_code, kTaxCodeDefault);
  EXPECT_DOUBLE_EQ(abc.discount, 10);
  EXPECT_FALSE(Record::Exists(ItemsTablePath(folder_.path()), "abc"));

  // Without taxes in use TaxRate is left alone.
  taxes_.tax_system = 0;
  // With tax system 0 the None in the Tax column is ignored: the tax code stays default, while the
  // description is still updated.
  Import("Code,Description,Price,Tax\nABC,New,2,None\n");
  EXPECT_EQ(Item("ABC").tax_code, kTaxCodeDefault);
  EXPECT_EQ(Item("ABC").description, "New");
}

TEST_F(CsvItemsTest, StartRowDecidesWhereTheImportBegins) {
  // A header line only, and a start row past the end, import nothing.
  EXPECT_EQ(Import("Code,Description,Price,Tax\n").ResultLines(),
            (Lines{"0 successful imports", "0 failed imports"}));
  // Start row 4 is past the last of three lines, so nothing is imported and no row fails.
  EXPECT_EQ(Import("Code\nA\nB\n", "4", {0, -1, -1, -1}).succeeded(), 0);
  // Row 1 is the header line: imported as data when asked.
  EXPECT_EQ(Import("Code\nA\nB\n", "1", {0, -1, -1, -1}).succeeded(), 3);
  EXPECT_TRUE(ItemExists(folder_.path(), "Code"));
  EXPECT_EQ(Import("Code\nA\nB\n", "3", {0, -1, -1, -1}).succeeded(), 1);
}

TEST_F(CsvItemsTest, FieldPageRefusesInOrder) {
  std::string path = root() + "/items.csv";
  testing::WriteFile(path, "Code,Name,Price\nA,B,1\n");
  CsvImportState state(ItemImporterInfo());
  // Refusals carry a title and a text; a missing file is refused before any headers are read.
  std::optional<CsvRefusal> refusal = state.ChooseFile(root() + "/nothing.csv");
  ASSERT_TRUE(refusal);
  EXPECT_EQ(refusal->title, "Invalid File");
  EXPECT_EQ(refusal->text, "The file could not be found. Please select a different file.");
  ASSERT_FALSE(state.ChooseFile(path));
  EXPECT_EQ(state.headers(), (Lines{"Code", "Name", "Price"}));

  ASSERT_FALSE(state.Assign(kItemCsvDescription, 1));
  // Only Description is assigned; although start row 0 is also bad, the missing required Item Code
  // is reported first.
  refusal = state.CheckForImport("0");
  ASSERT_TRUE(refusal);
  EXPECT_EQ(refusal->title, "Required Field Unassigned");
  EXPECT_EQ(refusal->text, "Field \"Item Code\" must be assigned a header.");

  // Column 1 is already Description's, so the code assignment is refused and the field stays
  // unassigned.
  refusal = state.Assign(kItemCsvCode, 1);
  ASSERT_TRUE(refusal);
  EXPECT_EQ(refusal->title, "Duplicate Assignment");
  EXPECT_EQ(refusal->text, "Please select other field as it is already assigned.");
  EXPECT_EQ(state.AssignedText(kItemCsvCode), "Click to assign");
  ASSERT_FALSE(state.Assign(kItemCsvCode, 0));
  EXPECT_EQ(state.AssignedText(kItemCsvCode), "Code");

  // Zero, negative, non-numeric and empty start rows all get the same refusal.
  for (const char* bad : {"0", "-2", "abc", ""}) {
    refusal = state.CheckForImport(bad);
    ASSERT_TRUE(refusal) << bad;
    EXPECT_EQ(refusal->title, "Invalid Start Row");
    EXPECT_EQ(refusal->text, "Please enter a positive number for the starting row.");
  }
  EXPECT_FALSE(state.CheckForImport("3"));
  EXPECT_EQ(state.start_row(), 3);

  // A target without required fields gets the "nothing assigned" refusal.
  CsvImporterInfo optional_only{{{"Note", false}}, "NoteSetting", "Notes", "Note Fields"};
  CsvImportState notes(optional_only);
  ASSERT_FALSE(notes.ChooseFile(path));
  refusal = notes.CheckForImport("2");
  ASSERT_TRUE(refusal);
  EXPECT_EQ(refusal->title, "No CSV Field Entries");
  EXPECT_EQ(refusal->text,
            "No selection has been made. Please assign at least one file header to an input "
            "field.");
}

TEST_F(CsvItemsTest, AssignmentIsRememberedForColumnsTheNextFileHas) {
  std::string wide = root() + "/wide.csv";
  std::string narrow = root() + "/narrow.csv";
  testing::WriteFile(wide, "a,b,c,d,e\n");
  testing::WriteFile(narrow, "x,y,z\n");
  SettingsStore settings = UserSettings();
  CsvImportState first(ItemImporterInfo());
  ASSERT_FALSE(first.ChooseFile(wide));
  ASSERT_FALSE(first.Assign(kItemCsvCode, 2));
  ASSERT_FALSE(first.Assign(kItemCsvTax, 4));
  // Assignments are saved in the ItemImportCSVSetting section, keyed by field index from 0: Count
  // is the four item fields, key 1 (description) holds -1, and key 3 (tax) holds column 4.
  first.RememberAssignment(settings);
  first.RememberFile(settings);
  EXPECT_EQ(settings.GetInt("ItemImportCSVSetting", "Count"), 4);
  EXPECT_EQ(settings.GetInt("ItemImportCSVSetting", "1"), -1);
  EXPECT_EQ(settings.GetInt("ItemImportCSVSetting", "3"), 4);

  CsvImportState next(ItemImporterInfo());
  // The remembered path comes back as the last file.
  EXPECT_EQ(next.LastFile(settings), wide);
  ASSERT_FALSE(next.ChooseFile(narrow));
  // Recalled onto a file of three columns: column 2 still exists and is kept, while column 4 does
  // not and becomes -1.
  next.RecallAssignment(settings);
  EXPECT_EQ(next.AssignedHeader(kItemCsvCode), 2);
  EXPECT_EQ(next.AssignedHeader(kItemCsvTax), -1) << "column 4 is beyond the new file";
}

TEST_F(CsvItemsTest, CancelStopsBeforeTheNextRowAndKeepsWhatWasImported) {
  std::string path = root() + "/items.csv";
  testing::WriteFile(path, "Code\nA\nB\nC\n");
  CsvImportState state(ItemImporterInfo());
  ASSERT_FALSE(state.ChooseFile(path));
  ASSERT_FALSE(state.Assign(kItemCsvCode, 0));
  ASSERT_FALSE(state.CheckForImport("2"));
  ItemCsvImporter importer(folder_.path(), taxes_, folder_.currency());
  std::atomic<bool> cancel(false);
  std::vector<std::string> progress;
  // The callback gets the current row and the total line count, header included, and is first
  // called for row 2, the start row. Setting cancel at row 3 lets that row finish and stops before
  // row 4, which is reported as cancelled while A and B stay imported.
  state.Run(importer, &cancel, [&](long long row, long long rows) {
    progress.push_back(CsvProgressText(row, rows));
    if (row == 3) cancel = true;
  });
  EXPECT_EQ(progress, (Lines{"Reading row 2 of 4.", "Reading row 3 of 4."}));
  EXPECT_EQ(state.ResultLines(), (Lines{"2 successful imports", "0 failed imports",
                                        "Row #0004: User cancelled import process"}));
  EXPECT_TRUE(ItemExists(folder_.path(), "B"));
  EXPECT_FALSE(ItemExists(folder_.path(), "C"));
}

}  // namespace
}  // namespace zentil
