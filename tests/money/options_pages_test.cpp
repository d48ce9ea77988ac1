/*
 * Drives the Regional and Taxes options pages: each test opens a form from the stored options,
 * edits fields, and saves it, answering any confirmation question through a ScriptedPrompter.
 * SetUp runs a first run so every test starts from the US defaults, and Options and SetOption read
 * and write single fields of the options record directly. The tests expect a save to store fields
 * in order and stop at the first failed check, leaving earlier fields stored and later ones
 * untouched, and to report that check as a FieldError naming the field.
 */
#include "money/options_pages.h"

#include <gtest/gtest.h>

#include "money/business.h"
#include "money/number_format.h"
#include "money/option_fields.h"
#include "money/tax_settings.h"
#include "store/record.h"
#include "store/table.h"
#include "support/test_env.h"

namespace zentil {
namespace {

class OptionsPagesTest : public testing::ZentilTest {
 protected:
  void SetUp() override {
    ZentilTest::SetUp();
    // A temporary Business runs the first-run setup and is destroyed at once; only what it stored
    // in the folder is used.
    Business{data_folder()};  // first run (US)
  }
  std::string Options(const char* field) {
    Record options(OptionsRecordCipherKey());
    options.OpenOrNew(TablePath(data_folder(), kMiscTable), kOptionsRecord);
    return options.GetText(field, "<absent>");
  }
  void SetOption(const char* field, const char* value) {
    Record options(OptionsRecordCipherKey());
    options.OpenOrNew(TablePath(data_folder(), kMiscTable), kOptionsRecord);
    options.SetText(field, value);
    EXPECT_TRUE(options.Flush().ok());
  }
  // Gives the answers set with Answer to the page's questions and keeps each question asked in
  // log().
  testing::ScriptedPrompter prompter_;
};

TEST_F(OptionsPagesTest, RegionalPageOpensWithStoredValues) {
  // Stored just before opening so the test can show that opening the page removes this field.
  SetOption(kMarginAdjustSettingField, "1");
  const RegionalPageForm form = OpenRegionalPage(data_folder());
  EXPECT_EQ(Options(kMarginAdjustSettingField), "<absent>");
  EXPECT_EQ(form.currency_symbol, "$");
  EXPECT_EQ(form.currency_digits, 2);
  EXPECT_EQ(form.date_choice, 2);            // format 2, order 0, "/"
  EXPECT_EQ(form.paper_size, kPaperLetter);  // the first run's paper in the US
  EXPECT_EQ(form.quantity_decimals, "2");
  EXPECT_EQ(form.margin_sides, "0.75");
  EXPECT_EQ(form.margin_top_bottom, "0.75");
  // Seventeen date choices in list order; index 16 is style 3, order 1 with ".", and a style,
  // order and separator with no entry gives -1.
  EXPECT_EQ(PrintedDateChoiceTexts(testing::FixtureTime()),
            (std::vector<std::string>{
                "5 March 2026", "5 Mar 2026", "03/05/2026", "05/03/2026", "2026/03/05", "03/05/26",
                "05/03/26", "03-05-2026", "05-03-2026", "2026-03-05", "03-05-26", "05-03-26",
                "03.05.2026", "05.03.2026", "2026.03.05", "03.05.26", "05.03.26"}));
  EXPECT_EQ(FindPrintedDateChoice(3, 1, "."), 16);
  EXPECT_EQ(FindPrintedDateChoice(3, 2, "-"), -1);
  // A hint is expected for a doubled comma but not for a single one.
  EXPECT_TRUE(DecimalSymbolHint(",,").has_value());
  EXPECT_FALSE(DecimalSymbolHint(",").has_value());
}

TEST_F(OptionsPagesTest, DigitChangeNeedsConsentAndAmountsAreNotConverted) {
  RegionalPageForm form = OpenRegionalPage(data_folder());
  form.currency_digits = 3;
  // Refusing the question still counts as a save but leaves the stored digits at 2.
  prompter_.Answer("Don't Change");
  EXPECT_TRUE(SaveRegionalPage(data_folder(), form, prompter_).saved);
  EXPECT_EQ(Options(kCurrencyDigitsField), "2");
  ASSERT_EQ(prompter_.log().size(), 1u);
  // rfind from position 0 checks that the logged question begins with this text.
  EXPECT_EQ(prompter_.log()[0].rfind("? Confirm Digit Change | Changing the currency digits", 0),
            0u);
  prompter_.Answer("Change");
  EXPECT_TRUE(SaveRegionalPage(data_folder(), form, prompter_).saved);
  // A new Business reads the stored three digits, so 1250 minor units now print as $1.250.
  Business business(data_folder());
  EXPECT_EQ(FormatMoney(business.currency(), 1250), "$1.250");
}

TEST_F(OptionsPagesTest, RegionalChecksStopTheSaveButKeepEarlierSteps) {
  RegionalPageForm form = OpenRegionalPage(data_folder());
  // A six-character symbol is already refused by the page.
  form.currency_symbol = "ABCDEF";
  PageSaveResult result = SaveRegionalPage(data_folder(), form, prompter_);
  ASSERT_TRUE(result.error.has_value());
  EXPECT_EQ(*result.error,
            (FieldError{"CurrencySymbol", "", "Please enter a shorter currency symbol."}));

  form.currency_symbol = "€";
  // Index 16 stores style 3, order 1 and "." as the separator.
  form.date_choice = 16;
  // 7 is outside 0 to 6; the symbol and date are stored before this check and the margins after
  // it, so margin_sides "1" never reaches the record.
  form.quantity_decimals = "7";
  form.margin_sides = "1";
  result = SaveRegionalPage(data_folder(), form, prompter_);
  EXPECT_EQ(*result.error, (FieldError{"QuantityDecimals", "Invalid Value",
                                       "The value must be between 0 and 6."}));
  EXPECT_EQ(Options(kCurrencySymbolField), "€");  // stored before the failed check
  EXPECT_EQ(Options(kPrintedDateSeparatorField), ".");
  EXPECT_EQ(Options(kMarginSidesField), "<absent>");  // after it: not stored

  // One decimal is fewer than the stored two, so the page asks for confirmation; with no answer
  // given, the save ends unsaved with no error and the stored value stays 2.
  form.quantity_decimals = "1";
  result = SaveRegionalPage(data_folder(), form, prompter_);  // closed question = Cancel
  EXPECT_FALSE(result.saved);
  EXPECT_FALSE(result.error.has_value());
  EXPECT_EQ(Options(kQuantityDecimalsField), "2");
  EXPECT_EQ(prompter_.log().back().rfind("? Confirm Display Rounding | Reducing", 0), 0u);

  struct MarginCase {
    const char* sides;
    const char* top_bottom;
    FieldError error;
  };
  // Text that is not a number gets an untitled message; sides must be below 20 and top and bottom
  // below 4, and -1 fails with the same range message as 20.
  const MarginCase margins[] = {
      {"abc", "1", {"MarginSides", "", "Must be positive number."}},
      {"20",
       "1",
       {"MarginSides", "Invalid Margin", "The margin must be positive and less than 20."}},
      {"-1",
       "1",
       {"MarginSides", "Invalid Margin", "The margin must be positive and less than 20."}},
      {"1",
       "4",
       {"MarginTopBottom", "Invalid Margin", "The margin must be positive and less than 4."}},
      {"1", "x", {"MarginTopBottom", "", "Must be positive number."}},
  };
  // Valid again, so every margin case gets past the quantity check to the margin checks.
  form.quantity_decimals = "2";
  for (const MarginCase& m : margins) {
    form.margin_sides = m.sides;
    form.margin_top_bottom = m.top_bottom;
    result = SaveRegionalPage(data_folder(), form, prompter_);
    ASSERT_TRUE(result.error.has_value()) << m.sides << " " << m.top_bottom;
    EXPECT_EQ(*result.error, m.error);
  }
}

TEST_F(OptionsPagesTest, RegionalSaveStoresMarginsAndRoundingOnlyWhenOn) {
  RegionalPageForm form = OpenRegionalPage(data_folder());
  form.decimal_symbol = ",";
  // With "," as decimal the sides margin is read as 19.5 and stored with a point; only a prefix is
  // compared since the stored text may carry more digits.
  form.margin_sides = "19,5";
  form.margin_top_bottom = "3.5";
  // Rounding type 0 leaves the interval unwritten even though the form holds one.
  form.rounding_type = 0;
  form.rounding_interval = 2;
  EXPECT_TRUE(SaveRegionalPage(data_folder(), form, prompter_).saved);
  EXPECT_EQ(Options(kMarginSidesField).substr(0, 4), "19.5");
  EXPECT_EQ(Options(kMarginTopBottomField).substr(0, 3), "3.5");
  EXPECT_EQ(Options(kRoundingIntervalField), "<absent>");
  // With type 2 the interval, rule and per-item flag are all stored.
  form.rounding_type = 2;
  form.rounding_rule = 3;
  form.rounding_individually = true;
  EXPECT_TRUE(SaveRegionalPage(data_folder(), form, prompter_).saved);
  EXPECT_EQ(Options(kRoundingIntervalField), "2");
  EXPECT_EQ(Options(kRoundingRuleField), "3");
  EXPECT_EQ(Options(kRoundingIndividuallyField), "1");
  // An empty decimal symbol is expected to be stored as ".".
  form.decimal_symbol = "";
  form.margin_sides = "1.5";
  EXPECT_TRUE(SaveRegionalPage(data_folder(), form, prompter_).saved);
  EXPECT_EQ(Options(kDecimalSymbolField), ".");
}

TEST_F(OptionsPagesTest, TaxRateCheck) {
  struct Case {
    const char* text;
    const char* decimal;
    const char* thousands;
    bool valid;
  };
  // A rate must lie from 0 to 100 in the given decimal symbol, with no sign, percent sign,
  // grouping or second separator; "7.5" fails when the decimal is ",".
  const Case cases[] = {
      {"7,5", ",", ".", true}, {"100", ".", ",", true},     {"100.00", ".", ",", true},
      {"0", ".", ",", true},   {"100.01", ".", ",", false}, {"-5", ".", ",", false},
      {"+5", ".", ",", false}, {"", ".", ",", false},       {"1.2.3", ".", ",", false},
      {"5%", ".", ",", false}, {"1,000", ".", ",", false},  {"7.5", ",", " ", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsValidTaxRate(c.text, c.decimal, c.thousands), c.valid) << c.text;
  }
}

TEST_F(OptionsPagesTest, TaxesPageLoadsCountsDefaultsAndSavesRowsInUse) {
  {
    Record tax;
    tax.OpenOrNew(TablePath(data_folder(), kMiscTable), kTaxRecord);
    // Writes the SE preset with default rate 3 straight into the tax record, without going through
    // the page.
    WriteTaxSettings(tax, TaxPresetFor("SE"));
    tax.SetInt(kDefaultRateField, 3);
    EXPECT_TRUE(tax.Flush().ok());
  }
  // Rates open with two decimals in the symbol passed in, so 25 shows as "25,00".
  TaxesPageForm form = OpenTaxesPage(data_folder(), ",");
  EXPECT_EQ(form.tax_system, 3);
  EXPECT_EQ(form.rates[0], "25,00");
  EXPECT_EQ(form.default_rate, 3);

  SetTaxCount(form, 1);  // lowering the count keeps the other rows stored
  // The default 3 lies past the new count of one, so it drops to 0 and the later rows are disabled
  // and left out of the choices.
  EXPECT_EQ(form.default_rate, 0);
  EXPECT_FALSE(TaxRowEnabled(form, 1));
  EXPECT_EQ(DefaultTaxChoices(form), (std::vector<std::string>{"No Tax", "Moms(25%)"}));
  form.rates[0] = "7,5";
  form.rates[2] = "garbage";  // beyond the count: neither checked nor stored
  EXPECT_TRUE(SaveTaxesPage(data_folder(), form, ",", ".").saved);
  TaxSettings saved = LoadTaxSettings(data_folder());
  EXPECT_EQ(saved.tax_system, 1);
  EXPECT_DOUBLE_EQ(saved.rates[0], 7.5);
  // Row 3 keeps its preset name and 6% because rows past the count are not rewritten.
  EXPECT_EQ(saved.names[2], "Moms(6%)");
  EXPECT_DOUBLE_EQ(saved.rates[2], 6);
  EXPECT_EQ(saved.default_rate, 0);

  form = OpenTaxesPage(data_folder(), ".");
  SetTaxCount(form, 3);
  EXPECT_EQ(DefaultTaxChoices(form),
            (std::vector<std::string>{"No Tax", "Moms(25%)", "Moms(12%)", "Moms(6%)"}));
  form.default_rate = 2;
  // An empty name in row 2: the count and row 1 are stored, then the save stops before the
  // default.
  form.names[1] = "";
  form.rates[0] = "100";
  PageSaveResult result = SaveTaxesPage(data_folder(), form, ".", ",");
  EXPECT_EQ(*result.error, (FieldError{"TaxName2", "", "Please provide a tax name."}));
  saved = LoadTaxSettings(data_folder());
  EXPECT_EQ(saved.tax_system, 3);         // stored before the refusal
  EXPECT_DOUBLE_EQ(saved.rates[0], 100);  // row 1 passed its checks
  EXPECT_EQ(saved.default_rate, 0);       // after it: not stored

  form.names[1] = "Moms(12%)";
  // Just over 100, so with the name restored the same row now fails on its rate.
  form.rates[1] = "100.01";
  result = SaveTaxesPage(data_folder(), form, ".", ",");
  EXPECT_EQ(
      *result.error,
      (FieldError{"TaxRate2", "", "Please enter a valid tax rate percentage between 0 and 100."}));
}

}  // namespace
}  // namespace zentil
