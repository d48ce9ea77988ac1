/*
 * Tests BuildReport for each report kind over transaction and refund records written straight into
 * their tables. It also covers SortReport, ReportCsv, period presets and memory, and day parsing.
 * The fixture sets up two taxes in use beside a third with a zero rate. Store writes one paid
 * record with its payments, item lines and optional tax, change, rounding and original-key fields,
 * and StoreShop lays out the fixed March data most tests read. The expected CSV pins column
 * captions, MM/DD/YYYY dates, "$" money with two decimals, quote doubling and summary rows after
 * data rows.
 */
#include "reports/report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "money/currency_format.h"
#include "money/tax_settings.h"
#include "sales/transaction_record.h"
#include "store/record.h"
#include "store/record_enumerator.h"
#include "store/table.h"
#include "support/test_env.h"

namespace zentil {
namespace {

// One item line of a stored sale. A type of "COUPON" marks a coupon line, which the items report
// leaves out.
struct Line {
  std::string code;
  std::string description;
  double qty;
  Money unit;
  int discount_type = 0;  // 1 percent
  double discount = 0;    // percent, or minor units for an amount
  std::string type = "";
};

struct Pay {
  std::string method;
  Money amount;
};

class ReportTest : public testing::ZentilTest {
 protected:
  void SetUp() override {
    ZentilTest::SetUp();
    LoadCurrencyFormat(data_folder());  // the first-run settings, before ours
    // Two taxes in use.
    Record tax;
    tax.OpenOrNew(TablePath(data_folder(), kMiscTable), kTaxRecord);
    TaxSettings t;
    t.tax_system = 2;
    // The third tax, with its zero rate, is left out of the taxes report below.
    t.names = {"GST", "PST", "Unused"};
    t.rates = {5.0, 7.5, 0.0};
    WriteTaxSettings(tax, t);
    tax.Flush();
  }

  // Writes one paid record under key in the given table, with one payment slot per Pay and one
  // item slot per Line. Change, rounding and the original transaction key are written only when
  // non-zero or non-empty.
  void Store(const char* table, const std::string& key, const std::string& date,
             const std::string& person, Money total, const std::vector<Pay>& pays,
             const std::vector<Line>& lines = {}, Money tax1 = 0, Money tax2 = 0, Money change = 0,
             Money rounding = 0, const std::string& original = "") {
    Record r;
    r.NewWithKey(TablePath(data_folder(), table), key);
    r.SetText(kDateField, date);
    // Every record is stamped 23:59:59, so a sale on the period's last day still falls inside it.
    r.SetText(kTimeField, "23:59:59");
    r.SetText(kSalesPersonField, person);
    SetTotal(r, total);
    r.SetInt(kStatusField, kStatusPaid);
    r.SetInt(kPayCountField, static_cast<int>(pays.size()));
    for (size_t i = 0; i < pays.size(); ++i) {
      SetPaymentMethod(r, static_cast<int>(i), pays[i].method);
      SetAmountTendered(r, static_cast<int>(i), pays[i].amount);
    }
    r.SetInt(kItemCountField, static_cast<int>(lines.size()));
    for (size_t i = 0; i < lines.size(); ++i) {
      const int n = static_cast<int>(i);
      SetItemCode(r, n, lines[i].code);
      SetItemDescription(r, n, lines[i].description);
      SetItemQty(r, n, lines[i].qty);
      SetItemUnitValue(r, n, lines[i].unit);
      SetItemDiscountType(r, n, lines[i].discount_type);
      // A percent discount is stored as a double, while an amount discount is cast to Money, which
      // drops any fraction of a minor unit.
      if (lines[i].discount_type != 0) {
        SetItemDiscount(r, n, lines[i].discount);
      } else {
        SetItemDiscountMoney(r, n, static_cast<Money>(lines[i].discount));
      }
      if (!lines[i].type.empty()) SetItemType(r, n, lines[i].type);
    }
    r.SetInt64(kTaxAmountFields[0], tax1);
    r.SetInt64(kTaxAmountFields[1], tax2);
    if (change != 0) r.SetInt64(kChangeGivenField, change);
    if (rounding != 0) r.SetInt64(kRoundingAmtField, rounding);
    if (!original.empty()) r.SetText(kOriginalTranKeyField, original);
    ASSERT_TRUE(r.Flush().ok());
  }

  // March 2026 holds three sales and a refund; one sale lies just outside.
  void StoreShop() {
    // Sale 10000 is $10.00 paid as 500 cash plus 600 card with 100 change. It has 50 and 20 in
    // tax, a 10% discount on 2 × 250, and a −50 coupon.
    Store(kTransactionsTable, "10000", "2026-03-01", "Ann Lee", 1000,
          {{"Cash", 500}, {"Card", 600}},
          {{"A1", "Apple \"Gala\"", 2, 250, 1, 10.0}, {"CP", "Coupon", 1, -50, 0, 0, "COUPON"}}, 50,
          20, 100);
    // Sale 10001 uses the lowercase salesperson, pays cash twice, takes 33 off each unit of B2,
    // and has 30 tax and a rounding of 2.
    Store(kTransactionsTable, "10001", "2026-03-31", "ann lee", 1000,
          {{"Cash", 700}, {"Cash", 300}},
          {{"A1", "Apple", 1, 500}, {"B2", "Bread, rye", 1.5, 333, 0, 33}}, 30, 0, 0, 2);
    Store(kTransactionsTable, "10002", "2026-03-15", "Bob Roe", 4000, {{"Card", 4000}});
    // Dated April 1, so every March report leaves it out.
    Store(kTransactionsTable, "10003", "2026-04-01", "Bob Roe", 9900, {{"Card", 9900}});
    // The refund lives in its own table and points back to sale 10000.
    Store(kRefundsTable, "RFD1", "2026-03-10", "Ann Lee", 450, {{"Cash", 450}},
          {{"A1", "Apple", 1, 450}}, 0, 0, 0, 0, "10000");
  }

  // Both ends of the period are inclusive days.
  const ReportPeriod kMarch{{2026, 3, 1}, {2026, 3, 31}};
};

TEST_F(ReportTest, TransactionsIncludeTheEndDayAndListEachMethodOnce) {
  StoreShop();
  Report r = BuildReport(data_folder(), ReportKind::kTransactions, kMarch, false);
  // Sorting by column 1, the transaction reference, fixes the order 10000, 10001, 10002 for the
  // CSV below.
  SortReport(r, 1);
  EXPECT_EQ(r.title, "Sales Transactions Report");
  EXPECT_EQ(r.period_line, "Period: 03/01/2026 to 03/31/2026");
  EXPECT_EQ(ReportCsv(r),
            "\"Date\",\"Transaction Ref.\",\"Salesperson\",\"Payment Methods\",\"Amount\"\r\n"
            "\"03/01/2026\",\"10000\",\"Ann Lee\",\"Cash,Card\",\"$10.00\"\r\n"
            "\"03/31/2026\",\"10001\",\"ann lee\",\"Cash\",\"$10.00\"\r\n"
            "\"03/15/2026\",\"10002\",\"Bob Roe\",\"Card\",\"$40.00\"\r\n"
            "\"Total\",\"\",\"\",\"\",\"$60.00\"\r\n");
  // 3 sales in March: $10.00 + $10.00 + $40.00 = $60.00.
  EXPECT_EQ(r.caption1 + " " + r.value1, "Number of Transactions: 3");
  EXPECT_EQ(r.caption2 + " " + r.value2, "Total Amount: $60.00");

  // Sorting by amount, largest first, keeps the summary row last.
  SortReport(r, 4, true);
  EXPECT_EQ(r.rows[0].cells[1], "10002");
  EXPECT_EQ(r.rows.back().cells[0], "Total");

  // The refunds flag reads the refund table and adds a Refund Ref. column ahead of the original
  // sale's reference.
  const Report refunds = BuildReport(data_folder(), ReportKind::kTransactions, kMarch, true);
  EXPECT_EQ(refunds.title, "Refunded Transactions Report");
  EXPECT_EQ(ReportCsv(refunds),
            "\"Date\",\"Refund Ref.\",\"Transaction Ref.\",\"Salesperson\",\"Payment "
            "Methods\",\"Amount\"\r\n"
            "\"03/10/2026\",\"RFD1\",\"10000\",\"Ann Lee\",\"Cash\",\"$4.50\"\r\n"
            "\"Total\",\"\",\"\",\"\",\"\",\"$4.50\"\r\n");
}

// Whatever order the folder walk meets the records in, the data rows come by
// date, then code, in every output; summary rows stay last.
TEST_F(ReportTest, TransactionRowsComeByDateThenCode) {
  // Keys are written out of order, and two of them share March 9, so only the date-then-code rule
  // can give the expected order.
  for (const char* key : {"10004", "10000", "100001", "10002", "10003", "99999"}) {
    const std::string code = key;
    const std::string date = code == "10000" || code == "100001" ? "2026-03-09"
                             : code == "10003"                   ? "2026-03-02"
                                                                 : "2026-03-05";
    Store(kTransactionsTable, code, date, "Ann Lee", 100, {{"Cash", 100}});
  }
  const Report r = BuildReport(data_folder(), ReportKind::kTransactions, kMarch, false);
  std::vector<std::string> order;
  for (const ReportRow& row : r.rows) order.push_back(row.cells[0] + " " + row.cells[1]);
  // The summary row's second cell is empty, hence the trailing space in "Total ".
  EXPECT_EQ(order, (std::vector<std::string>{"03/02/2026 10003", "03/05/2026 10002",
                                             "03/05/2026 10004", "03/05/2026 99999",
                                             "03/09/2026 10000", "03/09/2026 100001", "Total "}));
}

// Totals placed in the files by hand at the ends of the range: sums stop at
// the end they run into instead of wrapping to the other sign.
TEST_F(ReportTest, SumsPastTheRangeSaturate) {
  constexpr Money kMax = std::numeric_limits<Money>::max();
  constexpr Money kMin = std::numeric_limits<Money>::min();
  // The first sale has the maximum in its total, payment, both lines and tax, and the minimum as
  // change and rounding. The second sale then adds 100 more.
  Store(kTransactionsTable, "10000", "2026-03-01", "Ann Lee", kMax, {{"Cash", kMax}},
        {{"A1", "Apple", 1, kMax}, {"A1", "Apple", 1, kMax}}, kMax, 0, kMin, kMin);
  Store(kTransactionsTable, "10001", "2026-03-02", "Ann Lee", 100, {{"Cash", 100}},
        {{"A1", "Apple", 1, 100}}, 1);
  // Text expected for a sum held at Money's maximum.
  const std::string most = "$92233720368,547,758.07";
  const Report sales = BuildReport(data_folder(), ReportKind::kTransactions, kMarch, false);
  EXPECT_EQ(sales.value2, most);
  const Report people = BuildReport(data_folder(), ReportKind::kSalespeople, kMarch, false);
  EXPECT_EQ(people.rows[0].cells, (std::vector<std::string>{"Ann Lee", "100%", most}));
  const Report items = BuildReport(data_folder(), ReportKind::kItems, kMarch, false);
  EXPECT_EQ(items.rows[0].cells[3], most);
  // The one item code makes rows[1] the tax row, whose sum of kMax + 1 also stops at the maximum.
  EXPECT_EQ(items.rows[1].cells.back(), most) << "tax";
  const Report taxes = BuildReport(data_folder(), ReportKind::kTaxes, kMarch, false);
  EXPECT_EQ(taxes.value2, most);
  const Report payments = BuildReport(data_folder(), ReportKind::kPayments, kMarch, false);
  // Change and rounding are shown subtracted, and taking away the minimum still ends at the
  // maximum, as does the total.
  EXPECT_EQ(ReportCsv(payments),
            "\"Payment Method\",\"Amount\"\r\n"
            "\"Cash\",\"" +
                most +
                "\"\r\n"
                "\"Change Given\",\"" +
                most +
                "\"\r\n"
                "\"Roundings\",\"" +
                most +
                "\"\r\n"
                "\"Total Payments\",\"" +
                most + "\"\r\n");
}

TEST_F(ReportTest, EmptyPeriodGivesZeroTotals) {
  StoreShop();
  const ReportPeriod june{{2026, 6, 1}, {2026, 6, 30}};
  // The taxes kind is not part of this loop.
  for (ReportKind kind : {ReportKind::kTransactions, ReportKind::kSalespeople, ReportKind::kItems,
                          ReportKind::kPayments}) {
    const Report r = BuildReport(data_folder(), kind, june, false);
    EXPECT_EQ(r.data_rows, 0u) << r.title;
    EXPECT_EQ(r.value1, "0") << r.title;
    EXPECT_EQ(r.value2, "$0.00") << r.title;
    EXPECT_EQ(r.rows.back().cells.back(), "$0.00") << r.title;
  }
  const Report t = BuildReport(data_folder(), ReportKind::kTransactions, june, false);
  // With no sales, the transactions report holds only its Total row.
  ASSERT_EQ(t.rows.size(), 1u);
  EXPECT_EQ(t.rows[0].cells.front(), "Total");
}

TEST_F(ReportTest, SalespeopleShareRoundsAndIgnoresLetterCase) {
  StoreShop();
  const Report r = BuildReport(data_folder(), ReportKind::kSalespeople, kMarch, false);
  // Names that differ only in letter case make one row, shown as first met. Ann has 20 of 60,
  // which is 33.3%, shown as 33%; Bob has 40 of 60, 66.7%, shown as 67%.
  EXPECT_EQ(ReportCsv(r),
            "\"Staff\",\"Percent\",\"Sales\"\r\n"
            "\"Ann Lee\",\"33%\",\"$20.00\"\r\n"
            "\"Bob Roe\",\"67%\",\"$40.00\"\r\n"
            "\"Total\",\"100%\",\"$60.00\"\r\n");
  EXPECT_EQ(r.caption1 + " " + r.value1, "Number of Staff: 2");
  EXPECT_EQ(r.caption2 + " " + r.value2, "Total Sales: $60.00");
  const Report refunds = BuildReport(data_folder(), ReportKind::kSalespeople, kMarch, true);
  EXPECT_EQ(refunds.title, "Refunds Staff Report");
  EXPECT_EQ(refunds.caption2 + " " + refunds.value2, "Total Refunds: $4.50");
}

TEST_F(ReportTest, ItemsSumPerCodeWithoutCoupons) {
  StoreShop();
  const Report r = BuildReport(data_folder(), ReportKind::kItems, kMarch, false);
  // A1: 2 x 2.50 less 10% = 4.50, plus 1 x 5.00; B2: 1.5 x 3.33 = 4.995 -> 4.99, less 0.33
  // off each unit: 1.5 x 0.33 = 0.495 -> 0.49, as its line total (3.33 - 0.33) x 1.5 = 4.50.
  // Quantities show whole, or with the business's quantity decimals.
  EXPECT_EQ(ReportCsv(r),
            "\"Item Code\",\"Description\",\"Qty\",\"Value\",\"Disc. Value\"\r\n"
            "\"A1\",\"Apple \"\"Gala\"\"\",\"3\",\"$10.00\",\"$9.50\"\r\n"
            "\"B2\",\"Bread, rye\",\"1.50\",\"$4.99\",\"$4.50\"\r\n"
            "\"Total Tax Collected\",\"\",\"\",\"\",\"$1.00\"\r\n"
            "\"Total\",\"\",\"\",\"\",\"$60.00\"\r\n");
  EXPECT_EQ(r.caption1 + " " + r.value1, "Number of Items: 2");
}

TEST_F(ReportTest, TaxesListTheTaxesInUse) {
  StoreShop();
  const Report r = BuildReport(data_folder(), ReportKind::kTaxes, kMarch, false);
  // GST sums 50 + 30 = $0.80 and PST is $0.20. Rates show two decimals, and the zero-rate tax is
  // absent.
  EXPECT_EQ(ReportCsv(r),
            "\"Tax Name\",\"Tax Rate\",\"Amount\"\r\n"
            "\"GST\",\"5.00%\",\"$0.80\"\r\n"
            "\"PST\",\"7.50%\",\"$0.20\"\r\n"
            "\"Total Taxes\",\"\",\"$1.00\"\r\n");
  EXPECT_EQ(r.caption1 + " " + r.value1, "Number of taxes: 2");
}

TEST_F(ReportTest, PaymentsSubtractChangeAndRounding) {
  StoreShop();
  const Report r = BuildReport(data_folder(), ReportKind::kPayments, kMarch, false);
  // Cash is 500 + 700 + 300 = $15.00 and card is 600 + 4000 = $46.00, so the total is 6100 − 100
  // change − 2 rounding = $59.98. The April sale and the refund are not counted.
  EXPECT_EQ(ReportCsv(r),
            "\"Payment Method\",\"Amount\"\r\n"
            "\"Cash\",\"$15.00\"\r\n"
            "\"Card\",\"$46.00\"\r\n"
            "\"Change Given\",\"-$1.00\"\r\n"
            "\"Roundings\",\"-$0.02\"\r\n"
            "\"Total Payments\",\"$59.98\"\r\n");
  EXPECT_EQ(r.caption1 + " " + r.value1, "Number of Methods: 2");
  EXPECT_EQ(r.caption2 + " " + r.value2, "Total Amount: $59.98");
}

TEST(ReportCsvTest, ControlCharactersBecomeSpacesAndQuotesDouble) {
  Report r;
  r.columns = {{"A", 1, 0, false}, {"B\"", 1, 0, false}};
  r.rows = {ReportRow{{"x\ty\r\nz", "\x01q\"\""}, {}}};
  // Tab, CR, LF and \x01 each become one space, so CR LF gives two. Every quote is doubled, in the
  // captions as well.
  EXPECT_EQ(ReportCsv(r), "\"A\",\"B\"\"\"\r\n\"x y  z\",\" q\"\"\"\"\"\r\n");
}

TEST(ReportPeriodTest, PresetsAndTheEndBeforeStartRefusal) {
  // Presets are measured from January 20, 2026, and kSelect simply returns the given period.
  const ReportDay today{2026, 1, 20};
  const ReportPeriod any{{2020, 5, 5}, {2020, 5, 6}};
  struct Case {
    PeriodPreset preset;
    std::string start, end;
  } cases[] = {
      {PeriodPreset::kThisMonth, "2026-01-01", "2026-01-31"},
      {PeriodPreset::kLastMonth, "2025-12-01", "2025-12-31"},
      {PeriodPreset::kThisYear, "2026-01-01", "2026-12-31"},
      {PeriodPreset::kLastYear, "2025-01-01", "2025-12-31"},
      {PeriodPreset::kSelect, "2020-05-05", "2020-05-06"},
  };
  for (const Case& c : cases) {
    const ReportPeriod p = PresetPeriod(c.preset, today, any);
    EXPECT_EQ(p.start.Text() + " " + p.end.Text(), c.start + " " + c.end);
  }
  // Last month as seen from March 2024 ends on February 29, a leap day.
  EXPECT_EQ(PresetPeriod(PeriodPreset::kLastMonth, {2024, 3, 9}, any).end.Text(), "2024-02-29");

  PeriodMemory memory;
  // Before anything is remembered, the memory offers this month.
  EXPECT_EQ(memory.Offer(today).period.end.Text(), "2026-01-31");
  PeriodChoice backwards{{{2026, 2, 2}, {2026, 2, 1}}, true};
  // An end date before the start date is refused with this title and message, while a single-day
  // period passes.
  const auto refusal = CheckPeriodChoice(backwards);
  ASSERT_TRUE(refusal);
  EXPECT_EQ(refusal->title, "Invalid Time Period");
  EXPECT_EQ(refusal->message, "End date cannot be before start date. Please reselect time period.");
  PeriodChoice one_day{{{2026, 2, 2}, {2026, 2, 2}}, true};
  EXPECT_FALSE(CheckPeriodChoice(one_day));
  memory.Remember(one_day);
  // After Remember, Offer returns the remembered period and its refunds flag instead of a preset.
  EXPECT_EQ(memory.Offer(today).period.start.Text(), "2026-02-02");
  EXPECT_TRUE(memory.Offer(today).refunds);

  // A day is accepted only when it exists in the calendar and has a two-digit month and day.
  EXPECT_FALSE(ParseReportDay("2026-02-30"));
  EXPECT_FALSE(ParseReportDay("2026-2-3"));
  EXPECT_TRUE(ParseReportDay("2024-02-29"));
}

// A table large enough to be walked in parts on several threads: the rows
// come in the order of one walk, each code and salesperson once.
TEST_F(ReportTest, ATableWalkedInPartsGivesTheRowsOfOneWalk) {
  // Each sale sells one of seven shared codes C0 to C6 and one code of its own, and alternates the
  // salesperson's letter case, pays card on every third sale and cash otherwise, and carries 10 in
  // tax.
  constexpr int kSales = 4500;
  for (int i = 0; i < kSales; ++i) {
    const std::string code = "C" + std::to_string(i % 7);
    Store(kTransactionsTable, std::to_string(20000 + i), "2026-03-" + std::to_string(10 + i % 9),
          i % 2 == 0 ? "Ann Lee" : "ann lee", 250, {{i % 3 == 0 ? "Card" : "Cash", 250}},
          {{code, "Item " + code, 1, 100}, {"X" + std::to_string(i), "Once", 2, 75}}, 10);
  }
  // What one walk in code order meets first.
  std::vector<std::string> first_codes;
  std::vector<std::string> first_methods;
  std::string first_person;
  const std::string table = TablePath(data_folder(), kTransactionsTable);
  std::vector<std::string> keys;
  for (const std::string& name : ListRecordFiles(table))
    keys.push_back(name.substr(0, name.size() - 4));
  // Sorting the keys with TransactionCodeLess gives the order of a single walk, and the first-met
  // lists below are the reference order for the report rows.
  std::sort(keys.begin(), keys.end(), TransactionCodeLess);
  Record r;
  for (const std::string& key : keys) {
    ASSERT_TRUE(r.Open(table, key));
    for (int i = 0; i < 2; ++i) {
      const std::string code = GetItemCode(r, i);
      if (std::find(first_codes.begin(), first_codes.end(), code) == first_codes.end()) {
        first_codes.push_back(code);
      }
    }
    const std::string method = GetPaymentMethod(r, 0);
    if (std::find(first_methods.begin(), first_methods.end(), method) == first_methods.end()) {
      first_methods.push_back(method);
    }
    if (first_person.empty()) first_person = r.GetShortText(kSalesPersonField);
  }

  const Report items = BuildReport(data_folder(), ReportKind::kItems, kMarch, false);
  ASSERT_EQ(items.data_rows, first_codes.size());
  // Seven shared codes plus one of its own for each of the 4500 sales.
  ASSERT_EQ(items.data_rows, 7u + kSales);
  double quantity = 0;
  for (size_t i = 0; i < items.data_rows; ++i) {
    const ReportRow& row = items.rows[i];
    EXPECT_EQ(row.cells[0], first_codes[i]);
    // sort_keys[2] holds the quantity as a number; each sale adds 1 + 2 = 3.
    quantity += *row.sort_keys[2];
    // C0 falls on i = 0, 7, … 4494, which is 643 sales at 100 each, so $643.00.
    if (row.cells[0] == "C0") EXPECT_EQ(row.cells[3], "$643.00");  // 643 sales of 7 * k
  }
  EXPECT_EQ(quantity, 3.0 * kSales);
  // 4500 × 10 tax = $450.00, and 4500 × 250 = $11,250.00.
  EXPECT_EQ(items.rows[items.data_rows].cells.back(), "$450.00");         // tax
  EXPECT_EQ(items.rows[items.data_rows + 1].cells.back(), "$11,250.00");  // total

  const Report people = BuildReport(data_folder(), ReportKind::kSalespeople, kMarch, false);
  // Both letter cases fold into one salesperson, named as first met in the walk.
  ASSERT_EQ(people.data_rows, 1u);
  EXPECT_EQ(people.rows[0].cells[0], first_person);
  EXPECT_EQ(people.rows[0].cells[2], "$11,250.00");

  const Report payments = BuildReport(data_folder(), ReportKind::kPayments, kMarch, false);
  // Card and Cash are the only methods, and the row first met comes first.
  ASSERT_EQ(payments.data_rows, 2u);
  EXPECT_EQ(payments.rows[0].cells[0], first_methods[0]);
  const Report sales = BuildReport(data_folder(), ReportKind::kTransactions, kMarch, false);
  EXPECT_EQ(sales.value1, std::to_string(kSales));
  EXPECT_EQ(sales.value2, "$11,250.00");
}

}  // namespace
}  // namespace zentil
