/*
 * Checks lookups over TaxSettings, where tax_system counts the taxes in use out of three stored
 * rows and default_rate picks the row used for code 0. As the cases show, code 1 is no tax and
 * codes 2 to 4 are the first to third row, with a code or default past the count giving "None" and
 * 0%. TwoTaxes builds two taxes in use plus a third stored but unused, and TaxPresetFor gives the
 * per-country presets.
 */
#include "money/tax_settings.h"

#include <gtest/gtest.h>

namespace zentil {
namespace {

TaxSettings TwoTaxes() {
  TaxSettings settings;
  settings.tax_system = 2;
  settings.names = {"GST", "PST", "Luxury"};
  settings.rates = {5, 7, 9};
  settings.default_rate = 1;
  return settings;
}

TEST(TaxLookupTest, CodesResolveThroughDefaultAndCount) {
  const TaxSettings settings = TwoTaxes();
  struct Case {
    int code;
    const char* name;
    double rate;
  };
  const Case cases[] = {
      {0, "GST", 5},
      {1, "None", 0},
      {2, "GST", 5},
      {3, "PST", 7},
      {4, "None", 0} /* third tax not in use */,
      {5, "None", 0},
      {-1, "None", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TaxNameForCode(settings, c.code), c.name) << c.code;
    EXPECT_DOUBLE_EQ(TaxRateForCode(settings, c.code), c.rate) << c.code;
  }
  // The choices are Default, None, then one entry per tax in use; with no taxes only None remains.
  EXPECT_EQ(TaxChoices(settings), (std::vector<std::string>{"Default", "None", "GST", "PST"}));
}

TEST(TaxLookupTest, DefaultBeyondCountAndNoTaxes) {
  TaxSettings settings = TwoTaxes();
  settings.default_rate = 3;
  EXPECT_EQ(TaxNameForCode(settings, 0), "None");
  EXPECT_DOUBLE_EQ(TaxRateForCode(settings, 0), 0);
  settings.default_rate = 0;
  EXPECT_DOUBLE_EQ(TaxRateForCode(settings, 0), 0);

  TaxSettings none = TwoTaxes();
  none.tax_system = 0;
  EXPECT_EQ(TaxChoices(none), std::vector<std::string>{"None"});
  EXPECT_EQ(TaxNameForCode(none, 2), "None");
  EXPECT_DOUBLE_EQ(TaxRateForCode(none, 2), 0);
}

TEST(TaxLookupTest, ByName) {
  TaxSettings settings = TwoTaxes();
  EXPECT_EQ(TaxCodeForName(settings, "PST"), 3);
  // Name lookups give the code as above and 0 when nothing matches.
  EXPECT_EQ(TaxCodeForName(settings, "Luxury"), 4);  // matched whether or not in use
  EXPECT_EQ(TaxCodeForName(settings, "gst"), 0);     // case-sensitive
  EXPECT_EQ(TaxCodeForName(settings, ""), 0);
  EXPECT_DOUBLE_EQ(TaxRateForName(settings, "PST"), 7);
  EXPECT_DOUBLE_EQ(TaxRateForName(settings, "Luxury"), 9);
  EXPECT_DOUBLE_EQ(TaxRateForName(settings, "Unknown"), 0);
  // Renaming the first row "none" does not give it a rate by name: "none" in any case gives 0, not
  // the 5 stored for that row.
  settings.names[0] = "none";
  EXPECT_DOUBLE_EQ(TaxRateForName(settings, "none"), 0);
  EXPECT_DOUBLE_EQ(TaxRateForName(settings, "NONE"), 0);
  EXPECT_DOUBLE_EQ(TaxRateForName(settings, ""), 0);
}

TEST(TaxPresetTest, ByCountry) {
  const TaxSettings de = TaxPresetFor("DE");
  EXPECT_EQ(de.tax_system, 1);
  EXPECT_EQ(de.names[0], "MwSt(19%)");
  EXPECT_EQ(de.names[1], "MwSt(7%)");
  EXPECT_DOUBLE_EQ(de.rates[1], 7);
  // Rows a preset leaves unnamed keep a numbered "Sales Tax" name.
  EXPECT_EQ(de.names[2], "Sales Tax 3");
  EXPECT_EQ(de.default_rate, 1);
  EXPECT_FALSE(de.inclusive);
  EXPECT_EQ(TaxChoices(de), (std::vector<std::string>{"Default", "None", "MwSt(19%)"}));

  const TaxSettings au = TaxPresetFor("AU");
  EXPECT_TRUE(au.inclusive);
  EXPECT_EQ(au.names[1], "Sales Tax 2");
  EXPECT_DOUBLE_EQ(TaxPresetFor("FR").rates[0], 19.6);
  EXPECT_DOUBLE_EQ(TaxPresetFor("NZ").rates[0], 12.5);
  // US gets no preset of its own, only a default TaxSettings.
  EXPECT_EQ(TaxPresetFor("US"), TaxSettings{});
}

}  // namespace
}  // namespace zentil
