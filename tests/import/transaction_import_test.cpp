/*
 * Tests ImportTransactions, which reads an XML file of transaction elements and stores each valid
 * one as a numbered sale, along with the two number parsers it relies on. The fixture opens a
 * Business on the test's data folder, writes the XML to one file for each call, collects each
 * shown sale code through a lambda, and lets a ScriptedPrompter record the error box text.
 * Recorded sales are numbered on from 10000 and create catalogue items or update their last-used
 * date. The first error stops the import with one box and leaves the transactions not yet recorded
 * as drafts; malformed, very large or entity-declaring files must either fail with that one box or
 * import without expanding anything.
 */
#include "import/transaction_import.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "catalogue/item_record.h"
#include "money/business.h"
#include "money/tax_settings.h"
#include "sales/transaction_record.h"
#include "store/record.h"
#include "store/table.h"
#include "support/test_env.h"

namespace zentil {
namespace {

using testing::ScriptedPrompter;

// Every refusal box starts with this text and ends with a detail; structural problems such as a
// missing item field leave the detail empty.
constexpr char kBoxPrefix[] =
    "! Transaction Import Error | You tried to import transaction, but there are errors in the "
    "file:\n\r";

std::string Sale(const std::string& inside) { return "<transaction>" + inside + "</transaction>"; }

// Builds one item element; extra is placed before the closing tag and carries optional children
// such as a description or a tax rate.
std::string Line(const std::string& code, const std::string& qty, const std::string& value,
                 const std::string& extra = "") {
  return "<item><itemcode>" + code + "</itemcode><itemqty>" + qty + "</itemqty><itemunitvalue>" +
         value + "</itemunitvalue>" + extra + "</item>";
}

class TransactionImportTest : public testing::ZentilTest {
 protected:
  void SetUp() override {
    ZentilTest::SetUp();
    folder_ = std::make_unique<Business>(data_folder());
  }

  // Writes the tax record in the misc table with three named rates, rate1, 5 and 0, default slot
  // 0, and whether prices include tax; it opens or creates the record, so a test may call it
  // twice.
  void SetTaxes(double rate1, bool inclusive) {
    Record tax;
    tax.OpenOrNew(TablePath(data_folder(), kMiscTable), kTaxRecord);
    TaxSettings settings;
    settings.tax_system = 2;
    settings.names = {"Tax A", "Tax B", "Tax C"};
    settings.rates = {rate1, 5, 0};
    settings.default_rate = 0;
    settings.inclusive = inclusive;
    WriteTaxSettings(tax, settings);
    ASSERT_TRUE(tax.Flush().ok());
  }

  // Each call overwrites the same sale.xml, so a test can import several files in turn; shown_
  // keeps growing across calls.
  ImportResult Import(const std::string& xml) {
    std::string path = root() + "/sale.xml";
    testing::WriteFile(path, xml);
    return ImportTransactions(*folder_, path, &prompter_,
                              [this](const std::string& code) { shown_.push_back(code); });
  }

  // Each call replaces the held record, so a reference returned by an earlier call must not be
  // used after the next one.
  Record& Open(const std::string& table, const std::string& code) {
    record_ = std::make_unique<Record>();
    EXPECT_TRUE(record_->Open(TablePath(data_folder(), table), code)) << code;
    return *record_;
  }

  std::unique_ptr<Business> folder_;
  ScriptedPrompter prompter_;
  std::vector<std::string> shown_;
  std::unique_ptr<Record> record_;
};

// A leading numeric prefix is read and the rest ignored, as 3x gives 3 and 1e3 gives 1000; text
// starting with a letter, empty text and a lone sign give no value, while ..5 gives 0 rather than
// none.
TEST(ImportNumberTest, TheFilesNumberRule) {
  struct Case {
    const char* text;
    std::optional<double> value;
  };
  const Case cases[] = {{"12.5", 12.5},        {" .5 ", 0.5},      {"3x", 3.0},
                        {"+2", 2.0},           {"-1.5", -1.5},     {"1e3", 1000.0},
                        {"abc", std::nullopt}, {"", std::nullopt}, {"-", std::nullopt},
                        {"x3", std::nullopt},  {"..5", 0.0}};
  for (const Case& c : cases) EXPECT_EQ(ParseImportNumber(c.text), c.value) << c.text;
}

// Amounts are read from their decimal digits, never through a double: a
// binary fraction would put -12.50 one minor unit off.
TEST(ImportNumberTest, AmountsAreExactAndRoundHalfAwayFromZero) {
  // Out-of-range amounts are clamped: 1e400 gives kMax and -1e30 gives -kMax.
  constexpr Money kMax = std::numeric_limits<Money>::max();
  struct Case {
    const char* text;
    int digits;
    std::optional<Money> minor;
  };
  // At 2 digits, 1.005 keeps its exact third decimal 5 and rounds away from zero to 101, and
  // -0.005 goes to -1; 2.5e-2 is 0.025 and gives 3; at 3 digits 1.2345 is 1234.5 and gives 1235;
  // at 0 digits 1.5 gives 2.
  const Case cases[] = {{"12.5", 2, 1250},
                        {"-12.50", 2, -1250},
                        {"1.005", 2, 101},
                        {"0.285", 2, 29},
                        {"-1.005", 2, -101},
                        {"0.0049", 2, 0},
                        {"-0.005", 2, -1},
                        {" .5 ", 2, 50},
                        {"3x", 2, 300},
                        {"+2.", 2, 200},
                        {"1e3", 2, 100000},
                        {"2.5e-2", 2, 3},
                        {"1.5", 0, 2},
                        {"1.2345", 3, 1235},
                        {"..5", 2, 0},
                        {"000.10", 2, 10},
                        {"1e400", 2, kMax},
                        {"-1e30", 2, -kMax},
                        {"abc", 2, std::nullopt},
                        {"-", 2, std::nullopt}};
  for (const Case& c : cases) {
    EXPECT_EQ(ParseImportAmount(c.text, c.digits), c.minor) << c.text << " " << c.digits;
  }
}

// The first sale sets date, tax flag and salesperson; its NEW1 line creates a catalogue item from
// the line's description and unit value, while KNOWN keeps its catalogue text and value and only
// gets a new last-used date.
TEST_F(TransactionImportTest, TwoTransactionsBecomeConsecutiveSales) {
  {
    Record known;
    known.NewWithKey(ItemsTablePath(data_folder()), "KNOWN");
    known.SetText(kItemDescriptionField, "Catalogue text");
    known.SetInt64(kItemValueField, 999);
    ASSERT_TRUE(known.Flush().ok());
  }
  ImportResult result = Import(
      "<?xml version=\"1.0\"?>\n" +
      Sale("<date>2024-2-29</date><taxrate>1</taxrate><salesperson>Web Shop</salesperson><items>" +
           Line("NEW1", "2", "12.5", "<itemdescription>Fresh item</itemdescription>") +
           Line("KNOWN", "1", ".5") + "</items>") +
      Sale("<items>" + Line("NEW1", "1", "3x") + Line("BACK", "1", "-12.50") + "</items>"));
  EXPECT_FALSE(result.failed);
  // A fully valid file shows no box at all.
  EXPECT_TRUE(prompter_.log().empty());
  EXPECT_EQ(result.recorded, (std::vector<std::string>{"10000", "10001"}));
  EXPECT_EQ(shown_, result.recorded) << "each sale is shown in turn";
  // No working drafts are left behind after a successful import.
  EXPECT_FALSE(Record::Exists(folder_->drafts_path(), "DFT2"));
  EXPECT_FALSE(Record::Exists(folder_->drafts_path(), "DFT3"));

  Record& first = Open(kTransactionsTable, "10000");
  EXPECT_EQ(first.GetText(kDateField), "2024-2-29");
  // Values absent from the file are not written: no time, no salesperson key, no per-line tax rate
  // and no subtotal.
  EXPECT_FALSE(first.Has(kTimeField));
  EXPECT_EQ(first.GetText(kTransactionTaxRateField), "1");
  EXPECT_EQ(first.GetText(kSalesPersonField), "Web Shop");
  EXPECT_FALSE(first.Has(kSalesPersonKeyField));
  EXPECT_EQ(GetStatus(first), 1);
  EXPECT_EQ(GetItemCount(first), 2);
  EXPECT_EQ(GetItemUnitValue(first, 0), 1250);
  EXPECT_EQ(GetItemUnitValue(first, 1), 50);
  // Quantities are stored as text with six decimals.
  EXPECT_EQ(first.GetText("Item1Qty"), "2.000000");
  EXPECT_EQ(GetItemDescription(first, 0), "Fresh item");
  EXPECT_FALSE(first.Has("Item1TaxRate"));
  EXPECT_FALSE(first.Has(kSubTotalField));
  // 2 x 1250 for NEW1 plus 1 x 50 for KNOWN gives 2550.
  EXPECT_EQ(GetTotal(first), 2550);

  Record& second = Open(kTransactionsTable, "10001");
  // A sale without a date takes the date of the test clock.
  EXPECT_EQ(second.GetText(kDateField), "2026-03-05") << "today when absent";
  EXPECT_EQ(GetItemUnitValue(second, 1), -1250);
  // 3x is read as 3, giving 300, and -12.50 gives -1250, so the total is -950.
  EXPECT_EQ(GetTotal(second), 300 - 1250);

  ItemRecord created, known;
  ASSERT_TRUE(LoadItem(data_folder(), "NEW1", &created));
  EXPECT_EQ(created.description, "Fresh item");
  EXPECT_EQ(created.value, 1250);
  EXPECT_EQ(created.last_used, "2026-03-05");
  ASSERT_TRUE(LoadItem(data_folder(), "KNOWN", &known));
  EXPECT_EQ(known.description, "Catalogue text");
  EXPECT_EQ(known.value, 999);
  EXPECT_EQ(known.last_used, "2026-03-05");
}

TEST_F(TransactionImportTest, TaxCodesAndTaxInclusiveTotals) {
  // Tax A at 10 added on top of prices.
  SetTaxes(10, false);
  ImportResult result =
      Import(Sale("<items>" + Line("A", "1", "10", "<itemtaxrate>2</itemtaxrate>") +
                  Line("B", "1", "5", "<itemtaxrate>8.25/1.5/1</itemtaxrate>") + "</items>"));
  ASSERT_EQ(result.recorded.size(), 1u);
  Record& sale = Open(kTransactionsTable, "10000");
  // Tax code 2 is stored as the first rate, 10, in three-part form; a slash-separated value is
  // stored as its own three parts.
  EXPECT_EQ(sale.GetText("Item1TaxRate"), "10.000000/0.000000/0");
  EXPECT_EQ(sale.GetText("Item2TaxRate"), "8.250000/1.500000/1");
  // Only line A is taxed by slot 1: 10 percent of 1000 is 100, so the total is 1000 + 500 + 100.
  EXPECT_EQ(sale.GetInt64("TaxAmount1"), 100);
  EXPECT_EQ(GetTotal(sale), 1600) << "the three-part line counts toward the default slot (none)";

  // Tax A at 20 and included in prices: line A totals 2 x 600 = 1200, of which 1200 x 20 / 120 =
  // 200 is tax, and line B adds 300 with nothing on top.
  SetTaxes(20, true);
  result = Import(Sale("<items>" + Line("A", "2", "6", "<itemtaxrate>2</itemtaxrate>") +
                       Line("B", "1", "3") + "</items>"));
  ASSERT_EQ(result.recorded.size(), 1u);
  Record& inclusive = Open(kTransactionsTable, result.recorded[0]);
  EXPECT_EQ(inclusive.GetInt64("TaxAmount1"), 200);
  EXPECT_EQ(GetTotal(inclusive), 1500) << "the sum of the line totals";
}

TEST_F(TransactionImportTest, EachRefusalShowsItsDetailInTheOneBox) {
  const std::string ok_items = "<items>" + Line("A", "1", "1") + "</items>";
  struct Case {
    std::string xml;
    std::string detail;
  };
  // Each file is refused at its first transaction; 1e300 parses but is refused as a unit value
  // because it passes the cap.
  const Case cases[] = {
      {Sale("<taxrate>2</taxrate>" + ok_items),
       "'taxrate' should be 0(default rate) or 1(tax exempt)"},
      {Sale("<taxrate>-1</taxrate>" + ok_items), "'taxrate' should be numeric"},
      {Sale("<date>2024-2-30</date>" + ok_items), "wrong 'date' value"},
      {Sale("<date>1969-12-31</date>" + ok_items), "wrong 'date' value"},
      {Sale("<salesperson>x</salesperson>"), ""},
      {Sale("<items>" + Line("A", "1", "1", "<itemtaxrate>5</itemtaxrate>") + "</items>"),
       "'itemtaxrate' should have value between 0 and 4"},
      {Sale("<items>" + Line("A", "1", "1", "<itemtaxrate>x</itemtaxrate>") + "</items>"),
       "'itemtaxrate' should be numeric"},
      {Sale("<items>" + Line("A", "1", "abc") + "</items>"), "'itemunitvalue' should be numeric"},
      {Sale("<items>" + Line("A", "1", "1e300") + "</items>"), "'itemunitvalue' should be numeric"},
      {Sale("<items>" + Line("A", "many", "1") + "</items>"), "'itemqty' should be numeric"},
      // The sales screen's cap of 10000000000000 minor units: a unit value
      // at it, a line past it, and a sale whose lines pass it together.
      {Sale("<items>" + Line("A", "1", "100000000000") + "</items>"),
       "'itemunitvalue' should be numeric"},
      {Sale("<items>" + Line("A", "1", "-100000000000") + "</items>"),
       "'itemunitvalue' should be numeric"},
      {Sale("<items>" + Line("A", "1000000", "99999999999") + "</items>"),
       "'itemqty' should be numeric"},
      {Sale("<items>" + Line("A", "1", "60000000000") + Line("B", "1", "60000000000") + "</items>"),
       "'itemqty' should be numeric"},
      {Sale("<items><item><itemqty>1</itemqty><itemunitvalue>1</itemunitvalue></item></items>"),
       ""},
      {Sale("<items><item><itemcode>A</itemcode><itemunitvalue>1</itemunitvalue></item></items>"),
       ""},
      {Sale("<items><item><itemcode>A</itemcode><itemqty>1</itemqty></item></items>"), ""},
      {"<sales><sale/></sales>", ""},
  };
  for (const Case& c : cases) {
    // The prompter is cleared for each case so its log holds only that file's box.
    prompter_.Clear();
    ImportResult result = Import(c.xml);
    EXPECT_TRUE(result.failed) << c.xml;
    EXPECT_TRUE(result.recorded.empty()) << c.xml;
    EXPECT_EQ(prompter_.log(), (std::vector<std::string>{kBoxPrefix + c.detail})) << c.xml;
  }
  // No refused file ever reaches the show callback.
  EXPECT_TRUE(shown_.empty());
}

TEST_F(TransactionImportTest, AnErrorInTheSecondTransactionKeepsTheFirstAndTheRestAsDrafts) {
  // The second transaction fails at line C after line B was read; line D and the third transaction
  // are never recorded as sales.
  ImportResult result =
      Import("<transactions>" + Sale("<items>" + Line("A", "1", "1") + "</items>") +
             Sale("<items>" + Line("B", "2", "4") + Line("C", "1", "bad") + Line("D", "1", "1") +
                  "</items>") +
             Sale("<items>" + Line("E", "1", "7") + "</items>") + "</transactions>");
  EXPECT_TRUE(result.failed);
  EXPECT_EQ(result.recorded, (std::vector<std::string>{"10000"}));
  EXPECT_EQ(result.drafts, (std::vector<std::string>{"DFT3", "DFT4"}));
  EXPECT_EQ(prompter_.log(), (std::vector<std::string>{std::string(kBoxPrefix) +
                                                       "'itemunitvalue' should be numeric"}));

  Record& broken = Open(kDraftsTable, "DFT3");
  // Line B alone is counted, 2 x 400 = 800, while the third transaction becomes a separate draft
  // with its own total of 700.
  EXPECT_EQ(GetItemCount(broken), 1) << "the items read before the error";
  EXPECT_EQ(GetTotal(broken), 800);
  EXPECT_EQ(GetItemCode(broken, 1), "C");
  Record& later = Open(kDraftsTable, "DFT4");
  EXPECT_EQ(GetItemCount(later), 1);
  EXPECT_EQ(GetTotal(later), 700);
  EXPECT_FALSE(Record::Exists(folder_->transactions_path(), "10001"));
  EXPECT_TRUE(ItemExists(data_folder(), "E")) << "catalogue changes are not undone";
}

TEST_F(TransactionImportTest, UnreadableAndHostileFilesGetTheBoxAndChangeNothing) {
  std::string missing = root() + "/absent.xml";
  // A missing path and a path that cannot be opened give different error texts.
  ImportResult result = ImportTransactions(*folder_, missing, &prompter_);
  EXPECT_EQ(result.error_text, "File does not exist: " + missing);
  EXPECT_EQ(prompter_.log().back(), "! Transaction Import Error | File does not exist: " + missing);
  // The root folder exists but is not a file, so it gives the cannot-open text.
  result = ImportTransactions(*folder_, root(), &prompter_);
  EXPECT_EQ(result.error_text, "Cannot open xml file: " + root());

  // 200000 nested elements, an 8 MiB attribute, a document type with nested and external entities,
  // and a short raw byte string; each must fail with exactly one box or import.
  std::string deep;
  for (int i = 0; i < 200000; ++i) deep += "<a>";
  std::string huge =
      "<transaction note=\"" + std::string(8 << 20, 'x') + "\"><salesperson/></transaction>";
  const std::string laughs =
      "<?xml version=\"1.0\"?><!DOCTYPE t [<!ENTITY a \"aaaaaaaaaa\">"
      "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
      "<!ENTITY secret SYSTEM \"file:///etc/passwd\">]>" +
      Sale("<salesperson>&c;&secret;</salesperson><items>" + Line("A", "1", "1") + "</items>");
  const std::string files[] = {
      Sale("<items>" + Line("A", "1", "1")),  // truncated
      deep,
      huge,
      laughs,
      "\xff\xfe<\x00",
  };
  for (const std::string& xml : files) {
    prompter_.Clear();
    result = Import(xml);
    // Only failures are checked here, since one file is allowed to import.
    if (result.failed) {
      EXPECT_EQ(prompter_.log().size(), 1u);
      EXPECT_NE(prompter_.log()[0].find("! Transaction Import Error | "), std::string::npos);
    }
  }
  // The entity file parses without its document type: nothing is expanded
  // or fetched, and the references stay as they were written.
  ASSERT_EQ(shown_.size(), 1u);
  Record& sale = Open(kTransactionsTable, shown_[0]);
  // Neither the external file's contents nor the expanded entity text may reach the stored
  // salesperson.
  EXPECT_EQ(sale.GetText(kSalesPersonField).find("root:"), std::string::npos);
  EXPECT_EQ(sale.GetText(kSalesPersonField).find("aaaaaaaaaa"), std::string::npos);
}

}  // namespace
}  // namespace zentil
