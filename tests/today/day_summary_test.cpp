/*
 * Checks the day summary built from stored sale and refund records, and the Today view made from
 * it. A fixture helper writes each record directly with a date, time, salesperson, total,
 * payments, optional change and at most one item line. StoreDays lays out three consecutive days,
 * the first of them empty. The tests build summaries for a chosen day, optionally for one
 * salesperson, and check counts, takings, per-method sums, best sellers, hourly and 14-day totals,
 * saturation at the Money limits, and that records added or removed outside the program are picked
 * up.
 */
#include "today/day_summary.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <limits>

#include "money/currency_format.h"
#include "sales/transaction_record.h"
#include "store/record.h"
#include "store/table.h"
#include "support/test_env.h"
#include "today/today_view.h"

namespace zentil {
namespace {

class DaySummaryTest : public testing::ZentilTest {
 protected:
  // Only the fields the summary reads are set; change is written only when non-zero and the item
  // line only when a code is given, so refunds and plain sales carry no item.
  void Store(const char* table, const std::string& key, const std::string& date,
             const std::string& time, const std::string& staff, Money total,
             const std::vector<std::pair<std::string, Money>>& pays, Money change = 0,
             const std::string& item = "", Money unit = 0) {
    Record r;
    r.NewWithKey(TablePath(data_folder(), table), key);
    r.SetText(kDateField, date);
    r.SetText(kTimeField, time);
    r.SetText(kSalesPersonKeyField, staff);
    SetTotal(r, total);
    r.SetInt(kPayCountField, static_cast<int>(pays.size()));
    for (size_t i = 0; i < pays.size(); ++i) {
      SetPaymentMethod(r, static_cast<int>(i), pays[i].first);
      SetAmountTendered(r, static_cast<int>(i), pays[i].second);
    }
    if (change != 0) r.SetInt64(kChangeGivenField, change);
    if (!item.empty()) {
      r.SetInt(kItemCountField, 1);
      SetItemCode(r, 0, item);
      // A1 is sold under a description; B2 is a line left without one.
      if (item == "A1") SetItemDescription(r, 0, "Apple tea");
      SetItemQty(r, 0, 1);
      SetItemUnitValue(r, 0, unit);
    }
    // ASSERT inside a void helper returns only from the helper; the calling test carries on, but
    // gtest still records the failure.
    ASSERT_TRUE(r.Flush().ok());
  }
  // 2026-03-03 has no sales; 03-04 a sale paid in two methods and one at
  // 23:59:59; 03-05 a refund of the 03-04 sale and a sale by another
  // salesperson.
  void StoreDays() {
    LoadCurrencyFormat(data_folder());
    Store(kTransactionsTable, "10000", "2026-03-04", "09:15:00", "1", 3000,
          {{"Cash", 1000}, {"Card", 2500}}, 500, "A1", 3000);
    Store(kTransactionsTable, "10001", "2026-03-04", "23:59:59", "1", 1000, {{"Cash", 1000}}, 0,
          "B2", 1000);
    Store(kRefundsTable, "RFD1", "2026-03-05", "10:00:00", "1", 1000, {{"Cash", 1000}});
    Store(kTransactionsTable, "10002", "2026-03-05", "10:30:00", "2", 4000, {{"Card", 4000}}, 0,
          "A1", 4000);
  }
};

TEST_F(DaySummaryTest, FiguresOfADayWithTwoMethodsAndALateSale) {
  StoreDays();
  const DaySummary s = BuildDaySummary(data_folder(), {2026, 3, 4});
  EXPECT_EQ(s.sales, 2);
  EXPECT_EQ(s.refunds, 0);
  // Takings are the day's two sale totals, 3000 plus 1000, with no refunds; the average divides
  // that 4000 by the two sales.
  EXPECT_EQ(s.takings, 4000);
  EXPECT_EQ(s.average_sale, 2000);
  // Cash sums the 1000 tendered on each sale; the first sale was tendered 3500 against a total of
  // 3000, so its 500 change shows as a negative line of its own.
  EXPECT_EQ(s.by_method, (std::vector<std::pair<std::string, Money>>{
                             {"Cash", 2000}, {"Card", 2500}, {"Change Given", -500}}));
  EXPECT_EQ(s.top_items, (std::vector<TopItem>{{"A1", "Apple tea", 3000}, {"B2", "", 1000}}));
  EXPECT_EQ(s.hourly[9], 3000);
  EXPECT_EQ(s.hourly[23], 1000);
}

TEST_F(DaySummaryTest, RefundOfAnEarlierSaleCountsOnItsOwnDay) {
  StoreDays();
  const DaySummary s = BuildDaySummary(data_folder(), {2026, 3, 5});
  EXPECT_EQ(s.sales, 1);
  EXPECT_EQ(s.refunds, 1);
  // The refund counts on the day it was stored, not on the day of its sale: 4000 sold less 1000
  // refunded gives 3000.
  EXPECT_EQ(s.takings, 3000);
  EXPECT_EQ(s.hourly[10], 3000);
  ASSERT_EQ(s.last_14_days.size(), 14u);
  EXPECT_EQ(s.last_14_days.front().first.Text(), "2026-02-20");
  EXPECT_EQ(s.last_14_days.back().first.Text(), "2026-03-05");
  EXPECT_EQ(s.last_14_days[11].second, 0);     // 03-03, the empty day
  EXPECT_EQ(s.last_14_days[12].second, 4000);  // 03-04
  EXPECT_EQ(s.last_14_days[13].second, 3000);  // 03-05

  // A salesperson sees only his own.
  const DaySummary own = BuildDaySummary(data_folder(), {2026, 3, 5}, "1");
  // Filtered to salesperson 1, the other salesperson's sale drops out while the refund stays, so
  // takings become 0 less 1000.
  EXPECT_EQ(own.sales, 0);
  EXPECT_EQ(own.refunds, 1);
  EXPECT_EQ(own.takings, -1000);

  const DaySummary empty = BuildDaySummary(data_folder(), {2026, 3, 3});
  EXPECT_EQ(empty.sales, 0);
  EXPECT_EQ(empty.average_sale, 0);
  EXPECT_TRUE(empty.by_method.empty());
}

// Totals placed in the files by hand at the ends of the range: every figure
// stops at the end it runs into and keeps its sign.
TEST_F(DaySummaryTest, SumsPastTheRangeSaturateInsteadOfWrapping) {
  LoadCurrencyFormat(data_folder());
  constexpr Money kMax = std::numeric_limits<Money>::max();
  constexpr Money kMin = std::numeric_limits<Money>::min();
  Store(kTransactionsTable, "10000", "2026-03-04", "09:00:00", "1", kMax, {{"Cash", kMax}}, kMin,
        "A1", kMax);
  Store(kTransactionsTable, "10001", "2026-03-04", "09:30:00", "1", 1000, {{"Cash", 1000}}, 0, "A1",
        1000);
  Store(kRefundsTable, "RFD1", "2026-03-04", "10:00:00", "1", kMin, {{"Cash", kMin}});
  const DaySummary s = BuildDaySummary(data_folder(), {2026, 3, 4});
  // The 1000 sale pushes the sum past the maximum, so it stays at kMax.
  EXPECT_EQ(s.sales_total, kMax);
  EXPECT_EQ(s.refunds_total, -kMax) << "the most negative text reads as -max";
  // Takings subtract the refunds total of -kMax from kMax, and the result is held at kMax rather
  // than wrapping.
  EXPECT_EQ(s.takings, kMax);
  EXPECT_EQ(s.hourly[9], kMax);
  EXPECT_EQ(s.hourly[10], kMax) << "a refund of the most negative total";
  EXPECT_EQ(s.last_14_days.back().second, kMax);
  // The change of kMin reads back as -kMax and is subtracted, which puts kMax on the change line;
  // cash likewise stops at kMax.
  EXPECT_EQ(s.by_method,
            (std::vector<std::pair<std::string, Money>>{{"Cash", kMax}, {"Change Given", kMax}}));
  EXPECT_EQ(s.top_items, (std::vector<TopItem>{{"A1", "Apple tea", kMax}}));
  const TodayView view = BuildTodayView(s, LoadCurrencyFormat(data_folder()), true);
  EXPECT_EQ(view.figures[2].second, "$92233720368,547,758.07");
}

TEST_F(DaySummaryTest, DaysFollowOtherTillsChanges) {
  StoreDays();
  const std::string sales = TablePath(data_folder(), kTransactionsTable);
  const ReportDay day{2026, 3, 5};
  EXPECT_EQ(BuildDaySummary(data_folder(), day).last_14_days[12].second, 4000);

  // Another till stores a sale on 03-04, and a record is removed behind the
  // program's back (no line in the change log): both show.
  Store(kTransactionsTable, "10003", "2026-03-04", "12:00:00", "2", 700, {{"Cash", 700}});
  ASSERT_EQ(std::remove((sales + "/10001.dat").c_str()), 0);
  // The added 700 and the lost 1000 both reach the day: 4000 plus 700 less 1000 is 3700.
  EXPECT_EQ(BuildDaySummary(data_folder(), day).last_14_days[12].second, 3700);

  ASSERT_TRUE(Record::Remove(sales, "10003"));
  Store(kTransactionsTable, "10004", "2026-03-05", "18:00:00", "2", 500, {{"Cash", 500}});
  const DaySummary after = BuildDaySummary(data_folder(), day);
  // Removing 10003 through the store takes that day back to 3000, and the new 500 sale at 18:00
  // gives the chosen day two sales and takings of 4000 plus 500 less the 1000 refund.
  EXPECT_EQ(after.last_14_days[12].second, 3000);
  EXPECT_EQ(after.sales, 2);
  EXPECT_EQ(after.takings, 3500);
  EXPECT_EQ(after.hourly[18], 500);
}

TEST_F(DaySummaryTest, TodayViewOfAnAdministratorAndOfASalesperson) {
  StoreDays();
  const CurrencyFormat currency = LoadCurrencyFormat(data_folder());
  const TodayView admin =
      BuildTodayView(BuildDaySummary(data_folder(), {2026, 3, 4}), currency, true);
  EXPECT_EQ(admin.figures, (FigureLines{{"Sales", "2 ($40.00)"},
                                        {"Refunds", "0 ($0.00)"},
                                        {"Takings", "$40.00"},
                                        {"Average sale", "$20.00"}}));
  EXPECT_EQ(admin.methods,
            (FigureLines{{"Cash", "$20.00"}, {"Card", "$25.00"}, {"Change Given", "-$5.00"}}));
  // Best sellers by description; a line without one shows its code.
  EXPECT_EQ(admin.top_items, (FigureLines{{"Apple tea", "$30.00"}, {"B2", "$10.00"}}));
  ASSERT_TRUE(admin.charts);
  // 08:00 to 17:00, widened to the sale at 23:59:59.
  ASSERT_EQ(admin.hourly.categories.size(), 16u);
  EXPECT_EQ(admin.hourly.categories.front(), "08");
  EXPECT_EQ(admin.hourly.categories.back(), "23");
  // Hour columns start at 08, so index 1 is the 09 hour with the 3000 sale, shown in currency
  // units as 30.0, and index 15 is the 23 hour.
  EXPECT_DOUBLE_EQ(admin.hourly.values[1], 30.0);
  EXPECT_DOUBLE_EQ(admin.hourly.values[15], 10.0);
  EXPECT_EQ(admin.hourly.highlighted, -1);
  ASSERT_EQ(admin.days.categories.size(), 14u);
  EXPECT_EQ(admin.days.categories.front(), "19");  // February 19
  EXPECT_EQ(admin.days.categories.back(), "4");
  // The chosen day is the last of the fourteen columns, and its 4000 of sales plot as 40.0.
  EXPECT_EQ(admin.days.highlighted, 13);
  EXPECT_DOUBLE_EQ(admin.days.values[13], 40.0);

  const TodayView own =
      BuildTodayView(BuildDaySummary(data_folder(), {2026, 3, 5}, "1"), currency, false);
  // The salesperson's count shows without an amount, unlike the administrator's sales line.
  EXPECT_EQ(own.figures, (FigureLines{{"Your sales", "0"}, {"Your takings", "-$10.00"}}));
  EXPECT_FALSE(own.charts);
  EXPECT_TRUE(own.methods.empty());
  EXPECT_TRUE(own.top_items.empty());
}

}  // namespace
}  // namespace zentil
