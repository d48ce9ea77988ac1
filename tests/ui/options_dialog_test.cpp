// The options dialog's "Regional", "Taxes" and "Transaction" pages: what
// they store, their questions and refusals, and that the business's settings
// (and the next sale's totals) follow once the dialog closes.
#include "ui/options/options_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "money/currency_format.h"
#include "money/tax_settings.h"
#include "printers/escpos_settings.h"
#include "sales/totals.h"
#include "sales/transaction_options.h"
#include "ui/common/balloon.h"
#include "ui/receipts/receipt_option_pages.h"
#include "ui_test_support.h"

namespace zentil::testing {
namespace {

using OptionsUiTest = UiTest;

// Runs once per answer to the digit-change question. The dialog is accepted either way, but only
// "Change" stores three digits. The digits combo lists sample amounts, showing "$18.00" for the
// current two digits.
TEST_F(OptionsUiTest, CurrencyDigitsChangeOnlyWhenConfirmed) {
  ASSERT_EQ(folder().currency().currency_digits, 2);
  struct Case {
    const char* answer;
    int stored_digits;
  };
  for (const Case& c : {Case{"Don't Change", 2}, Case{"Change", 3}}) {
    OptionsDialog dialog(folder(), prompter_);
    dialog.show();
    RegionalOptionsPage* page = dialog.regional_page();
    EXPECT_EQ(page->currency_digits()->currentText(), "$18.00");
    // The date-format combo has 17 entries; entry 2 shows today in month-first form.
    EXPECT_EQ(page->date_format()->count(), 17);
    EXPECT_EQ(page->date_format()->itemText(2), "03/05/2026");  // today, month first
    MaybeScreenshot(&dialog, "options_regional");
    page->currency_digits()->setCurrentIndex(3);
    prompter_.Answer(c.answer);
    dialog.ok_button()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.answer;
    EXPECT_EQ(prompter_.log().back(),
              "? Confirm Digit Change | Changing the currency digits will corrupt any amounts "
              "already entered in existing items and transactions. Are you sure you want to "
              "proceed? | Change | Don't Change");
    // The dialog reloads the business's settings when it closes.
    EXPECT_EQ(folder().currency().currency_digits, c.stored_digits) << c.answer;
    // Reads the setting back from the folder on disk, not from folder()'s copy, which the dialog
    // reloads when it closes.
    EXPECT_EQ(LoadCurrencyFormat(data_folder()).currency_digits, c.stored_digits);
  }
}

// On each refusal the dialog stays open and switches to the tab holding the bad field. An
// out-of-range quantity-decimals value (0 to 6 allowed) is reported through the prompter, and the
// other refusals through balloons.
TEST_F(OptionsUiTest, RefusalKeepsTheDialogOpenOnItsPage) {
  OptionsDialog dialog(folder(), prompter_);
  dialog.show();
  dialog.tabs()->setCurrentIndex(2);
  dialog.regional_page()->quantity_decimals()->setText("9");
  dialog.ok_button()->click();
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.tabs()->currentWidget(), dialog.regional_page());
  EXPECT_EQ(prompter_.log().back(), "! Invalid Value | The value must be between 0 and 6.");

  dialog.regional_page()->quantity_decimals()->setText("2");
  dialog.regional_page()->currency_symbol()->setText("EURO$$");
  dialog.ok_button()->click();
  EXPECT_EQ(LastBalloonText(), "Please enter a shorter currency symbol.");
  dialog.regional_page()->currency_symbol()->setText("$");

  // A payment method that is a number is refused. Once the methods are valid, the card-method
  // combo lists each of them plus None.
  dialog.transaction_page()->methods()->setText("Cash,Credit,3");
  dialog.ok_button()->click();
  EXPECT_EQ(dialog.tabs()->currentWidget(), dialog.transaction_page());
  EXPECT_EQ(LastBalloonText().toStdString(),
            "Numbers not allowed. Please enter payment methods separated by commas eg. "
            "Cash,Credit,Check");
  MaybeScreenshot(&dialog, "options_transaction_refused");
  dialog.transaction_page()->methods()->setText("Cash,Card");
  EXPECT_EQ(dialog.transaction_page()->card_method()->count(), 3);  // Cash, Card, None
  dialog.transaction_page()->card_method()->setCurrentText("Card");
  dialog.transaction_page()->number()->setValue(20000);
  dialog.ok_button()->click();
  ASSERT_EQ(dialog.result(), QDialog::Accepted);
  const TransactionOptionsForm stored = LoadTransactionOptions(data_folder());
  EXPECT_EQ(stored.number, 20000);
  EXPECT_EQ(stored.payment_methods, "Cash,Card");
  EXPECT_EQ(stored.card_method, "Card");
}

// AddReceiptOptionPages adds the printer page, and findChild locates it. The chosen kind decides
// which fields are enabled: network enables the host, disables the device and fills port 9100. An
// empty host is refused on this page.
TEST_F(OptionsUiTest, ReceiptPrinterPageFollowsTheKindAndStoresTheDrawerMethods) {
  OptionsDialog dialog(folder(), prompter_);
  AddReceiptOptionPages(dialog, folder(), prompter_);
  dialog.show();
  auto* page = dialog.findChild<ReceiptPrinterOptionsPage*>();
  ASSERT_NE(page, nullptr);
  dialog.tabs()->setCurrentWidget(page);
  EXPECT_FALSE(page->host()->isEnabled());  // a page printer at first
  page->kind()->setCurrentIndex(static_cast<int>(PrinterKind::kNetwork));
  EXPECT_TRUE(page->host()->isEnabled());
  EXPECT_FALSE(page->device()->isEnabled());
  EXPECT_EQ(page->port()->text(), "9100");
  dialog.ok_button()->click();
  EXPECT_EQ(LastBalloonText(), "Enter the printer's host name or IP address.");
  EXPECT_EQ(dialog.tabs()->currentWidget(), page);

  page->host()->setText("192.168.1.40");
  // The drawer list shows one checkable entry per payment method, with the first one checked at
  // the start. The checked ones are stored in list order.
  ASSERT_EQ(page->drawer_methods()->count(), 3);
  EXPECT_EQ(page->drawer_methods()->item(0)->checkState(), Qt::Checked);  // Cash
  page->drawer_methods()->item(2)->setCheckState(Qt::Checked);            // Check
  dialog.ok_button()->click();
  ASSERT_EQ(dialog.result(), QDialog::Accepted);
  ReceiptPrinterSettings stored = LoadReceiptPrinterSettings(data_folder());
  EXPECT_EQ(stored.kind, PrinterKind::kNetwork);
  EXPECT_EQ(stored.host, "192.168.1.40");
  EXPECT_EQ(stored.drawer_methods, (std::vector<std::string>{"Cash", "Check"}));
}

// The tax-count combo enables one name/rate pair per tax, and the default-tax combo grows to "No
// Tax" plus one entry per tax. A rate above 100 is refused and the dialog stays open.
TEST_F(OptionsUiTest, TaxesPageEditIsUsedByTheNextSale) {
  OptionsDialog dialog(folder(), prompter_);
  dialog.show();
  TaxesOptionsPage* page = dialog.taxes_page();
  dialog.tabs()->setCurrentWidget(page);
  EXPECT_EQ(page->tax_count()->currentText(), "None");
  EXPECT_FALSE(page->name(0)->isEnabled());
  EXPECT_EQ(page->default_tax()->count(), 1);  // "No Tax"

  page->tax_count()->setCurrentIndex(2);
  EXPECT_TRUE(page->name(1)->isEnabled());
  EXPECT_FALSE(page->name(2)->isEnabled());
  ASSERT_EQ(page->default_tax()->count(), 3);
  page->name(0)->setText("State Tax");
  page->rate(0)->setText("8.25");
  page->name(1)->setText("City Tax");
  page->rate(1)->setText("101");
  dialog.ok_button()->click();
  EXPECT_EQ(LastBalloonText(), "Please enter a valid tax rate percentage between 0 and 100.");
  EXPECT_TRUE(dialog.isVisible());
  page->rate(1)->setText("1.5");
  page->default_tax()->setCurrentIndex(1);  // State Tax
  MaybeScreenshot(&dialog, "options_taxes");
  dialog.ok_button()->click();
  ASSERT_EQ(dialog.result(), QDialog::Accepted);

  // A sale of $10.00 at the default tax and $20.00 at "City Tax".
  Transaction sale;
  SaleLine a;
  a.code = "A";
  a.unit_value = 1000;
  SaleLine b;
  b.code = "B";
  b.unit_value = 2000;
  b.tax_name = "City Tax";
  sale.lines = {a, b};
  // Line a has no tax name, so it uses the default State Tax at 8.25% (83 of tax). Line b is taxed
  // 1.5% of 2000, which is 30. The total is 3000 + 83 + 30 = 3113.
  const TransactionTotals totals = RecomputeTotals(sale, LoadTotalsContext(data_folder()));
  EXPECT_EQ(totals.sub_total, 3000);
  EXPECT_EQ(totals.tax[0], 83);  // 8.25% of 1000 = 82.5, half rounds up
  EXPECT_EQ(totals.tax[1], 30);
  EXPECT_EQ(totals.total, 3113);
}

// The rounding interval stays disabled until type index 2 is chosen. Index 0 shows "$0.05" and
// index 1 is stored as an interval of 10 smallest units. The dialog is never shown.
TEST_F(OptionsUiTest, RoundingControlsFollowTheType) {
  OptionsDialog dialog(folder(), prompter_);
  RegionalOptionsPage* page = dialog.regional_page();
  EXPECT_FALSE(page->rounding_interval()->isEnabled());
  page->rounding_type()->setCurrentIndex(2);
  EXPECT_TRUE(page->rounding_interval()->isEnabled());
  EXPECT_EQ(page->rounding_interval()->itemText(0), "$0.05");
  page->rounding_interval()->setCurrentIndex(1);
  page->rounding_rule()->setCurrentIndex(3);
  page->rounding_individually()->setChecked(true);
  dialog.ok_button()->click();
  ASSERT_EQ(dialog.result(), QDialog::Accepted);
  const RoundingSettings rounding = LoadRoundingSettings(data_folder());
  EXPECT_EQ(rounding.type, 2);
  EXPECT_EQ(rounding.Interval(), 10);
  EXPECT_EQ(rounding.rule, 3);
  EXPECT_TRUE(rounding.individually);
}

}  // namespace
}  // namespace zentil::testing
