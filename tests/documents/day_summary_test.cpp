/*
 * Checks BuildDaySummary against a few stored sales and a refund. Store writes one transaction or
 * refund record with its date, time, salesperson, total and payments, and optionally change and a
 * single item. StoreDays lays out three days around an empty one. Each test then reads back the
 * counts, takings, payment-method split, and hourly and 14-day figures for one day, in one case
 * limited to a single salesperson.
 */
#include "documents/day_summary.h"

#include <gtest/gtest.h>

#include "money/currency_format.h"
#include "sales/transaction_record.h"
#include "store/record.h"
#include "store/table.h"
#include "support/test_env.h"

namespace zentil {
namespace {

class DaySummaryTest : public testing::ZentilTest {
 protected:
  // Change is written only when nonzero, and the item line only when a code is given, at quantity
  // 1 and the given unit value.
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
      SetItemQty(r, 0, 1);
      SetItemUnitValue(r, 0, unit);
    }
    ASSERT_TRUE(r.Flush());
  }
  // 2026-03-03 has no sales; 03-04 a sale paid in two methods and one at
  // 23:59:59; 03-05 a refund of the 03-04 sale and a sale by another
  // salesperson.
  void StoreDays() {
    LoadCurrencyFormat(data_folder());
    // 1000 in cash plus 2500 by card makes 3500 paid on a 3000 total, hence the 500 change.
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
  EXPECT_EQ(s.takings, 4000);
  EXPECT_EQ(s.average_sale, 2000);
  // Cash 1000 + 1000 = 2000, card 2500, change -500: the rows sum to the 4000 takings, and 4000
  // over 2 sales gives the 2000 average.
  EXPECT_EQ(s.by_method, (std::vector<std::pair<std::string, Money>>{
                             {"Cash", 2000}, {"Card", 2500}, {"Change Given", -500}}));
  EXPECT_EQ(s.top_items, (std::vector<std::pair<std::string, Money>>{{"A1", 3000}, {"B2", 1000}}));
  EXPECT_EQ(s.hourly[9], 3000);
  // The 23:59:59 sale stays on its own day, in hour 23.
  EXPECT_EQ(s.hourly[23], 1000);
}

TEST_F(DaySummaryTest, RefundOfAnEarlierSaleCountsOnItsOwnDay) {
  StoreDays();
  const DaySummary s = BuildDaySummary(data_folder(), {2026, 3, 5});
  EXPECT_EQ(s.sales, 1);
  EXPECT_EQ(s.refunds, 1);
  // The 4000 sale less the 1000 refund of the previous day's sale; both fall in hour 10.
  EXPECT_EQ(s.takings, 3000);
  EXPECT_EQ(s.hourly[10], 3000);
  ASSERT_EQ(s.last_14_days.size(), 14u);
  // Fourteen days ending on the chosen day, so the window reaches back across the end of February
  // to 02-20.
  EXPECT_EQ(s.last_14_days.front().first.Text(), "2026-02-20");
  EXPECT_EQ(s.last_14_days.back().first.Text(), "2026-03-05");
  EXPECT_EQ(s.last_14_days[11].second, 0);     // 03-03, the empty day
  EXPECT_EQ(s.last_14_days[12].second, 4000);  // 03-04
  EXPECT_EQ(s.last_14_days[13].second, 3000);  // 03-05

  // A salesperson sees only his own.
  const DaySummary own = BuildDaySummary(data_folder(), {2026, 3, 5}, "1");
  EXPECT_EQ(own.sales, 0);
  EXPECT_EQ(own.refunds, 1);
  EXPECT_EQ(own.takings, -1000);

  const DaySummary empty = BuildDaySummary(data_folder(), {2026, 3, 3});
  EXPECT_EQ(empty.sales, 0);
  // A day with no sales gives a 0 average rather than dividing by zero, and no method rows.
  EXPECT_EQ(empty.average_sale, 0);
  EXPECT_TRUE(empty.by_method.empty());
}

}  // namespace
}  // namespace zentil
