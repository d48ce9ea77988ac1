/*
 * Checks the setup a Business does when first opened on a data folder, driven by the locale set
 * with SetLocaleInfo: the currency format it loads, the options record it writes to the misc
 * table, and the tax preset it stores. Locale builds a LocaleInfo from its parts, and the
 * FirstRunTest helper reads one options field back through a Record opened with the options cipher
 * key. The tests also expect the write to happen only while the init field is missing, the C
 * locale to fall back to US values, the data subfolders to exist, and stored symbols to be cut to
 * ten characters when the settings are reloaded.
 */
#include "money/first_run.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "money/business.h"
#include "money/number_format.h"
#include "money/option_fields.h"
#include "money/rounding.h"
#include "money/tax_settings.h"
#include "store/record.h"
#include "store/table.h"
#include "support/test_env.h"

namespace zentil {
namespace {

// True only when stat succeeds and the path is a directory; a missing path and a plain file both
// give false.
bool IsDirectory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// currency_digits is fixed at 2 for every locale built here; the cases pass a negative bias for
// zones east of UTC, such as -600 for the Australian zone and 300 for the American one.
LocaleInfo Locale(const char* decimal, const char* thousands, const char* symbol, int mode,
                  const char* country, int date_order, int bias) {
  LocaleInfo info;
  info.decimal_symbol = decimal;
  info.thousands_symbol = thousands;
  info.currency_symbol = symbol;
  info.positive_currency_mode = mode;
  info.currency_digits = 2;
  info.country_code = country;
  info.short_date_order = date_order;
  info.bias_minutes = bias;
  return info;
}

class FirstRunTest : public testing::ZentilTest {
 protected:
  // Passes "<absent>" as the fallback so a caller can tell a field that was never written from one
  // stored empty.
  std::string Options(const std::string& field) {
    Record options(OptionsRecordCipherKey());
    options.OpenOrNew(TablePath(data_folder(), kMiscTable), kOptionsRecord);
    return options.GetText(field, "<absent>");
  }
};

TEST_F(FirstRunTest, SettingsFollowTheLocaleCountry) {
  struct Case {
    const char* name;
    LocaleInfo locale;
    const char* symbol;
    int order;
    const char* decimal;
    const char* thousands;
    const char* paper;
    const char* rounding_type;
    const char* rounding_interval;
    int tax_system;
    const char* tax1;
  };
  // The expected symbol is "" wherever the locale's symbol is dropped: SE, FR, DE, the C locale
  // and AU at bias 300, while the same AU locale at -600 keeps "$", so the zone and not only the
  // country decides. Only SE expects a rounding interval ("5"); the rest expect the field absent.
  // Paper "1" is expected only for US, CA and the C-locale fallback.
  const Case cases[] = {
      {"US", testing::UsLocale(), "$", 0, ".", ",", "1", "0", "<absent>", 0, "Sales Tax"},
      {"SE: no English, no symbol", Locale(",", "\u00a0", "kr", 3, "SE", 2, -60), "", 1, ",",
       "\u00a0", "0", "2", "5", 3, "Moms(25%)"},
      {"AU in an Australian zone", Locale(".", ",", "$", 0, "AU", 1, -600), "$", 0, ".", ",", "0",
       "2", "0", 1, "GST"},
      {"AU in an American zone", Locale(".", ",", "$", 0, "AU", 1, 300), "", 0, ".", ",", "0", "2",
       "0", 1, "GST"},
      {"FR", Locale(",", " ", "€", 3, "FR", 1, -60), "", 1, ",", " ", "0", "0", "<absent>", 3,
       "TVA(19,6%)"},
      {"DE", Locale(",", ".", "€", 3, "DE", 1, -120), "", 1, ",", ".", "0", "0", "<absent>", 1,
       "MwSt(19%)"},
      {"CA", Locale(".", ",", "$", 0, "CA", 0, 300), "$", 0, ".", ",", "1", "0", "<absent>", 1,
       "GST+PST"},
      {"C locale falls back to US", Locale("", "", "", 0, "", 0, 0), "", 0, ".", ",", "1", "0",
       "<absent>", 0, "Sales Tax"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh folder per case, because a folder whose options already hold the init field is not
    // set up again (see WrittenOnceUntilInitIsDeleted).
    testing::TempDir folder;
    // Must come before the Business is built, since the setup reads the locale in force when the
    // constructor runs.
    SetLocaleInfo(c.locale);
    Business business(folder.path());
    EXPECT_EQ(business.currency().currency_symbol, c.symbol);
    EXPECT_EQ(business.currency().currency_order, c.order);
    EXPECT_EQ(business.currency().decimal_symbol, c.decimal);
    EXPECT_EQ(business.currency().thousands_symbol, c.thousands);
    EXPECT_EQ(business.currency().quantity_decimals, 2);
    // The date order is expected straight from the locale, while the symbols above may be
    // replaced.
    EXPECT_EQ(business.currency().date_order, c.locale.short_date_order);

    Record options(OptionsRecordCipherKey());
    options.OpenOrNew(TablePath(folder.path(), kMiscTable), kOptionsRecord);
    EXPECT_EQ(options.GetText(kInitField), "1");
    EXPECT_EQ(options.GetInt(kDatabaseVersionField), 2);
    EXPECT_EQ(options.GetText(kPaperSizeField), c.paper);
    EXPECT_EQ(options.GetText(kRoundingTypeField), c.rounding_type);
    EXPECT_EQ(options.GetText(kRoundingIntervalField, "<absent>"), c.rounding_interval);
    // Read back from the folder rather than from the Business, so this checks what the first run
    // stored.
    const TaxSettings tax = LoadTaxSettings(folder.path());
    EXPECT_EQ(tax.tax_system, c.tax_system);
    EXPECT_EQ(tax.names[0], c.tax1);
  }
}

TEST_F(FirstRunTest, WrittenOnceUntilInitIsDeleted) {
  Business business(data_folder());
  EXPECT_EQ(business.currency().currency_symbol, "$");
  // A German locale now, after the first run has already stored US values in this folder.
  SetLocaleInfo(Locale(",", ".", "€", 3, "DE", 1, -60));
  business.SetPath(data_folder());
  EXPECT_EQ(business.currency().currency_symbol, "$") << "Init set: not written again";
  {
    Record options(OptionsRecordCipherKey());
    options.OpenOrNew(TablePath(data_folder(), kMiscTable), kOptionsRecord);
    // Removing the init field is what lets the next reload write the current locale's values
    // again.
    options.Delete(kInitField);
    // Flushed inside the block so the deletion is written before ReloadSettings reads the table.
    EXPECT_TRUE(options.Flush().ok());
  }
  business.ReloadSettings();
  EXPECT_EQ(business.currency().decimal_symbol, ",");
  // The tax preset is rewritten along with the currency format.
  EXPECT_EQ(LoadTaxSettings(data_folder()).names[0], "MwSt(19%)");
}

TEST_F(FirstRunTest, CLocaleReadFromTheMachineGivesTheFallbacks) {
  const char* saved = std::getenv("LC_ALL");
  // Copied into a string because a later setenv call may invalidate the pointer getenv returned.
  std::string saved_value = saved ? saved : "";
  setenv("LC_ALL", "C", 1);
  const FirstRunValues values = FirstRunValuesFor(ReadLocaleInfo());
  if (saved) {
    // Restores the caller's LC_ALL, or removes it if there was none, before the checks so later
    // tests see the environment as it was.
    setenv("LC_ALL", saved_value.c_str(), 1);
  } else {
    unsetenv("LC_ALL");
  }
  EXPECT_EQ(values.decimal_symbol, ".");
  EXPECT_EQ(values.thousands_symbol, ",");
  EXPECT_EQ(values.country, "US");
  EXPECT_EQ(values.currency_digits, 2);
}

TEST_F(FirstRunTest, DataFolderTablesSymbolsCutAndReload) {
  Business business(data_folder());
  EXPECT_EQ(business.path(), data_folder());
  EXPECT_TRUE(IsDirectory(business.transactions_path()));
  EXPECT_TRUE(IsDirectory(business.drafts_path()));
  EXPECT_TRUE(IsDirectory(business.refunds_path()));
  // Refunds go to a TransactionsRefunds folder directly under the data folder.
  EXPECT_EQ(business.refunds_path(), data_folder() + "/TransactionsRefunds");
  EXPECT_TRUE(IsDirectory(business.Table(kItemsTable)));
  {
    Record options(OptionsRecordCipherKey());
    options.OpenOrNew(TablePath(data_folder(), kMiscTable), kOptionsRecord);
    // Twelve characters each, two more than the reloaded settings keep.
    options.SetText(kCurrencySymbolField, "ABCDEFGHIJKL");
    options.SetText(kThousandsSymbolField, "ÄÖÜÄÖÜÄÖÜÄÖÜ");
    options.SetInt(kCurrencyDigitsField, 3);
    EXPECT_TRUE(options.Flush().ok());
  }
  // The Business holds the settings it loaded, so options written after that take effect only on
  // ReloadSettings.
  EXPECT_EQ(business.currency().currency_digits, 2) << "settings are a loaded copy";
  business.ReloadSettings();
  EXPECT_EQ(business.currency().currency_symbol, "ABCDEFGHIJ");
  // Ten umlauts are kept out of twelve, so the cut counts characters, not the bytes of their UTF-8
  // form.
  EXPECT_EQ(business.currency().thousands_symbol, "ÄÖÜÄÖÜÄÖÜÄ");
  // With three stored digits, 1250 minor units print as 1.250.
  EXPECT_EQ(FormatAmount(business.currency(), 1250), "1.250");
}

TEST(KeepsLocaleCurrencySymbolTest, RangeIsInclusiveAndLanguageIsASubstring) {
  EXPECT_TRUE(KeepsLocaleCurrencySymbol("US", 180));
  EXPECT_TRUE(KeepsLocaleCurrencySymbol("US", 540));
  // 540 is accepted and 541 refused, so the upper end of the US range is included.
  EXPECT_FALSE(KeepsLocaleCurrencySymbol("US", 541));
  EXPECT_TRUE(KeepsLocaleCurrencySymbol("NZ", -825));
  EXPECT_TRUE(KeepsLocaleCurrencySymbol("ZA", -120));  // "en" in the middle of the list
  // JP at its own bias and an unknown country code are both refused.
  EXPECT_FALSE(KeepsLocaleCurrencySymbol("JP", -540));
  EXPECT_FALSE(KeepsLocaleCurrencySymbol("XX", 0));
}

}  // namespace
}  // namespace zentil
