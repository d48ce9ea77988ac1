/*
 * Stores paid sales through StorePaidSale and checks what a reader later gets back. It also checks
 * PaidSaleFields directly for the change field. The first test prepares a data folder, with
 * first-run settings and then a 10% tax record, before storing. It then reopens the transaction by
 * its code and reads it with the same tax settings. The other tests work on in-memory sales or
 * show that a sale without a code is refused.
 */
#include "sample/sample_sale.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "money/first_run.h"
#include "money/tax_settings.h"
#include "sales/transaction_record.h"
#include "sales/transaction_store.h"
#include "store/record.h"
#include "store/table.h"
#include "support/sale_lines.h"
#include "support/test_env.h"

namespace zentil {
namespace {

using testing::Item;

// Tax settings under which lines with an empty tax name pay 10%, as the totals below bear out:
// 0.90 on 9.00 of tea.
TaxSettings TenPerCent() {
  TaxSettings taxes;
  taxes.tax_system = 1;
  taxes.rates = {10, 0, 0};
  taxes.default_rate = 1;
  return taxes;
}

class SampleSaleTest : public testing::ZentilTest {};

TEST_F(SampleSaleTest, StoredSaleReadsBackPaidWithTheComputedTotals) {
  // A folder past its first run, so its tax settings are the ones below.
  ASSERT_TRUE(WriteFirstRunSettings(data_folder(), testing::UsLocale()));
  Record tax;
  tax.OpenOrNew(TablePath(data_folder(), kMiscTable), kTaxRecord);
  // Flushed before the sale is stored, so the settings are on disk when StorePaidSale runs.
  WriteTaxSettings(tax, TenPerCent());
  ASSERT_TRUE(tax.Flush().ok());
  Transaction sale;
  sale.code = "S1";
  sale.salesperson_name = "Ann Baker";
  // 2 x 4.50 taxed by default, 6.00 less 10% untaxed: 9.00 + 5.40, tax 0.90.
  sale.lines = {Item("TEA", 450, 2, ""), Item("MUG", 600, 1, kNoneTaxName, 10)};
  sale.payments = {{"Credit", "4417", 500, ""}, {"Cash", "", 1100, ""}};
  ASSERT_TRUE(StorePaidSale(data_folder(), sale, testing::MakeLocalTime(2026, 3, 5, 10, 20, 30)));

  Record record;
  ASSERT_TRUE(record.Open(TablePath(data_folder(), kTransactionsTable), "S1"));
  Transaction stored = ReadTransaction(record, TenPerCent(), 2);
  EXPECT_EQ(stored.status, kStatusPaid);
  EXPECT_EQ(stored.date, "2026-03-05");
  EXPECT_EQ(stored.time, "10:20:30");
  EXPECT_EQ(stored.salesperson_name, "Ann Baker");
  ASSERT_EQ(stored.lines.size(), 2u);
  EXPECT_EQ(stored.lines[0].line_total, 900);
  EXPECT_EQ(stored.lines[1].line_total, 540);
  // Sub-total 900 + 540 = 1440; tax falls only on the 900 default-taxed line, 10% = 90; total 1440
  // + 90 = 1530.
  EXPECT_EQ(stored.totals.sub_total, 1440);
  EXPECT_EQ(stored.totals.tax[0], 90);
  EXPECT_EQ(stored.totals.total, 1530);
  ASSERT_EQ(stored.payments.size(), 2u);
  EXPECT_EQ(stored.payments[0].method, "Credit");
  EXPECT_EQ(stored.payments[0].reference, "4417");
  EXPECT_EQ(stored.payments[1].method, "Cash");
  EXPECT_EQ(stored.payments[1].amount, 1100);
  // Change is tendered minus total: 500 + 1100 = 1600 against 1530 leaves 70.
  EXPECT_EQ(stored.change_given, 70);
}

TEST_F(SampleSaleTest, ChangeIsWhatThePaymentsTenderBeyondTheTotal) {
  const struct {
    const char* what;
    std::vector<Money> tendered;
    const char* change;
  } cases[] = {
      {"exact", {1100}, "0"},
      {"two payments over", {600, 1000}, "500"},
      {"short: never negative", {1000}, "0"},
  };
  TotalsContext context;
  context.taxes = TenPerCent();
  // Two teas at 5.00 make 1000 plus 100 tax, so 1100 is due; 600 + 1000 leaves 500, and 1000 falls
  // short, giving 0 rather than -100.
  for (const auto& c : cases) {
    Transaction sale;
    sale.lines = {Item("TEA", 500, 2, "")};  // 10.00 and 1.00 tax
    for (Money amount : c.tendered) sale.payments.push_back({"Cash", "", amount, ""});
    // PaidSaleFields returns the fields a paid sale would be stored with, so change is looked up
    // by field name and compared as text.
    const std::vector<RecordField> fields = PaidSaleFields(sale, context, 2, 0);
    auto change = std::find_if(fields.begin(), fields.end(), [](const RecordField& field) {
      return field.name == kChangeGivenField;
    });
    ASSERT_NE(change, fields.end()) << c.what;
    EXPECT_EQ(change->value, c.change) << c.what;
  }
}

TEST_F(SampleSaleTest, ASaleWithoutCodeIsNotStored) {
  Transaction sale;
  sale.lines = {Item("TEA", 450, 1, "")};
  // Refused for lacking a code, and nothing appears under key "1" either.
  EXPECT_FALSE(StorePaidSale(data_folder(), sale, testing::FixtureTime()));
  EXPECT_FALSE(Record::Exists(TablePath(data_folder(), kTransactionsTable), "1"));
}

}  // namespace
}  // namespace zentil
