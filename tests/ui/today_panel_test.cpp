// The main window's "Today" panel with real widgets (offscreen): the bars of
// its two charts, a sale of this program taken in at once, and a salesperson
// seeing only his own figures.
#include "ui/shell/today_panel.h"

#include <gtest/gtest.h>

#include <QBarSeries>
#include <QBarSet>
#include <QLabel>
#include <QSignalSpy>

#include "money/currency_format.h"
#include "platform/clock.h"
#include "reports/report_period.h"
#include "sales/transaction_record.h"
#include "store/record.h"
#include "store/table.h"
#include "support/test_env.h"
#include "ui_test_support.h"

namespace zentil {
namespace {

class TodayPanelTest : public testing::ZentilTest {
 protected:
  // The application must exist before any widget is made, and the currency format is loaded so
  // that labels read like "$60.00". The day is fixed once here, so every Day() call in a test
  // counts back from the same day.
  void SetUp() override {
    ZentilTest::SetUp();
    testing::EnsureApplication();
    LoadCurrencyFormat(data_folder());
    today_ = ReportDayOf(CurrentClock().Now());
  }

  // Counts back from noon, not midnight, so subtracting whole days of 86400 seconds still lands
  // inside the wanted day when a day is an hour shorter or longer. For example, Day(7) is today's
  // noon minus 604800 seconds.
  std::string Day(int days_back) const {
    return ReportDayOf(today_.Noon() - static_cast<std::time_t>(days_back) * 86400).Text();
  }

  // Writes one record straight into the table with a single cash payment equal to the total. An
  // ASSERT failure here only returns from this helper, so the calling test goes on.
  void Store(const char* table, const std::string& key, const std::string& date,
             const std::string& time, const std::string& staff, Money total) {
    Record r;
    r.NewWithKey(TablePath(data_folder(), table), key);
    r.SetText(kDateField, date);
    r.SetText(kTimeField, time);
    r.SetText(kSalesPersonKeyField, staff);
    SetTotal(r, total);
    r.SetInt(kPayCountField, 1);
    SetPaymentMethod(r, 0, "Cash");
    SetAmountTendered(r, 0, total);
    ASSERT_TRUE(r.Flush().ok());
  }

  // Two sales today by two salespeople, one refund today, one sale a week ago.
  void StoreSales() {
    // Totals are in cents, so 2500 appears as a 25.0 bar. The refund counts against takings:
    // today's bar is 25 + 40 - 5 = 60.
    Store(kTransactionsTable, "10000", Day(0), "09:10:00", "1", 2500);
    Store(kTransactionsTable, "10001", Day(0), "14:45:00", "2", 4000);
    Store(kRefundsTable, "RFD1", Day(0), "15:00:00", "1", 500);
    Store(kTransactionsTable, "10002", Day(7), "11:00:00", "2", 1200);
  }

  // Waits for at least one Shown signal, then keeps waiting while the panel is still busy, each
  // wait bounded at 10 s. A reload that is still running is therefore not read halfway.
  void WaitForFigures(TodayPanel& panel) {
    QSignalSpy shown(&panel, &TodayPanel::Shown);
    ASSERT_TRUE(shown.wait(10000));
    while (panel.busy()) ASSERT_TRUE(shown.wait(10000));
    QApplication::processEvents();  // labels new in a shown layout show on the next turn
  }

  // Returns nullptr unless the chart holds exactly one bar series with exactly one set, so a
  // change in chart layout fails the ASSERT_NE rather than reading the wrong bars.
  static QBarSet* OnlySet(QChart* chart) {
    const QList<QAbstractSeries*> series = chart->series();
    if (series.size() != 1) return nullptr;
    auto* bars = qobject_cast<QBarSeries*>(series.front());
    return bars != nullptr && bars->count() == 1 ? bars->barSets().front() : nullptr;
  }

  // isVisibleTo(&panel) judges visibility relative to the panel, so this works although the panel
  // itself is never shown on screen.
  static QStringList VisibleTexts(const TodayPanel& panel) {
    QStringList texts;
    for (QLabel* label : panel.findChildren<QLabel*>()) {
      if (label->isVisibleTo(&panel)) texts << label->text();
    }
    return texts;
  }

  ReportDay today_;
};

TEST_F(TodayPanelTest, ChartsShowTheHoursAndTheFortnightAndTakeInASaleAtOnce) {
  StoreSales();
  TodayPanel panel;
  panel.SetViewer(data_folder(), {"1", kAdministratorLevel, true});
  WaitForFigures(panel);

  QBarSet* hours = OnlySet(panel.hourly_chart());
  ASSERT_NE(hours, nullptr);
  // Bar index is the hour minus 8, so the 09:10 sale lands in bar 1 and the 15:00 refund in bar 7.
  ASSERT_EQ(hours->count(), 10);  // 08:00 to 17:00
  EXPECT_DOUBLE_EQ(hours->at(9 - 8), 25.0);
  EXPECT_DOUBLE_EQ(hours->at(14 - 8), 40.0);
  EXPECT_DOUBLE_EQ(hours->at(15 - 8), -5.0);
  EXPECT_TRUE(hours->selectedBars().isEmpty());

  QBarSet* days = OnlySet(panel.days_chart());
  ASSERT_NE(days, nullptr);
  ASSERT_EQ(days->count(), 14);
  // Index 13 is today and index 6 is seven days back. Yesterday, at index 12, had no sales, so it
  // reads 0.
  EXPECT_DOUBLE_EQ(days->at(13), 60.0);
  EXPECT_DOUBLE_EQ(days->at(6), 12.0);
  EXPECT_DOUBLE_EQ(days->at(12), 0.0);
  EXPECT_EQ(days->selectedBars(), QList<int>{13});
  EXPECT_TRUE(VisibleTexts(panel).contains("$60.00"));  // the takings

  // A sale this program stores shows at once, without waiting for the minute.
  Store(kTransactionsTable, "10003", Day(0), "16:30:00", "1", 1000);
  // Telling the panel about the stored sale starts a reload straight away instead of waiting for
  // the periodic one.
  panel.TransactionStored(TablePath(data_folder(), kTransactionsTable), "10003");
  WaitForFigures(panel);
  days = OnlySet(panel.days_chart());
  ASSERT_NE(days, nullptr);
  EXPECT_DOUBLE_EQ(days->at(13), 70.0);
  // The 16:30 sale of 1000 cents goes into bar 16 - 8 = 8 as 10.0.
  EXPECT_DOUBLE_EQ(OnlySet(panel.hourly_chart())->at(16 - 8), 10.0);
}

TEST_F(TodayPanelTest, ASalespersonSeesOnlyHisOwnCountAndTakings) {
  StoreSales();
  TodayPanel panel;
  // Salesperson "2" made only sale 10001 today, so the panel shows one sale and $40.00. Sale 10000
  // and refund RFD1 belong to "1" and do not count.
  panel.SetViewer(data_folder(), {"2", kSalespersonLevel, false});
  WaitForFigures(panel);
  EXPECT_EQ(VisibleTexts(panel),
            (QStringList{"Today", "Your sales", "1", "Your takings", "$40.00"}));
  // At this level neither chart is shown, only the count and the takings.
  EXPECT_FALSE(panel.findChild<QWidget*>("HourlyChart")->isVisibleTo(&panel));
  EXPECT_FALSE(panel.findChild<QWidget*>("DaysChart")->isVisibleTo(&panel));

  // Logging off hides the panel.
  panel.SetViewer(data_folder(), {});
  EXPECT_TRUE(panel.isHidden());
}

}  // namespace
}  // namespace zentil
