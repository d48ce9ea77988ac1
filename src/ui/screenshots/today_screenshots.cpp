// The main window's "Today" panel with a fortnight of sample sales, as an
// administrator and as a salesperson sees it.
#include <QApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <cstdio>
#include <string>
#include <vector>

#include "people/staff.h"
#include "platform/clock.h"
#include "reports/report_period.h"
#include "sales/transaction_record.h"
#include "store/record.h"
#include "store/table.h"
#include "ui/screenshots/screenshot_camera.h"
#include "ui/screenshots/screenshots.h"
#include "ui/shell/main_window.h"
#include "ui/shell/today_panel.h"

namespace zentil {
namespace {

// Sample product for the generated sales; `price` goes straight into line unit values and sale
// totals.
struct SampleItem {
  const char* code;
  Money price;
};
// Exactly six items: the indexes below are taken `% 6`, so adding or removing an entry means
// changing those expressions too.
constexpr SampleItem kItems[] = {{"Coffee", 350}, {"Tea", 280},   {"Muffin", 420},
                                 {"Bagel", 390},  {"Juice", 450}, {"Sandwich", 790}};

// Stores a fortnight of sales (and one refund today) up to today; returns
// the record files written, so they can be removed again.
std::vector<std::string> StoreSampleSales(const std::string& folder,
                                          const std::vector<std::string>& staff) {
  std::vector<std::string> files;
  const ReportDay today = ReportDayOf(CurrentClock().Now());
  // Transaction keys count up from 50000, one per sale, so every sample sale in a run gets its own
  // key.
  int number = 50000;
  // `back` is days before today, from 13 down to 0, giving 14 days written oldest first.
  for (int back = 13; back >= 0; --back) {
    // Stepping whole days back from noon, not midnight, keeps each result inside the intended day
    // even when a day is an hour longer or shorter.
    const ReportDay day = ReportDayOf(today.Noon() - static_cast<std::time_t>(back) * 86400);
    // Six to fourteen sales a day; for example back 13 gives 6 + 91 % 9 = 7, and back 0 gives 6.
    const int sales = 6 + (back * 7) % 9;
    for (int n = 0; n < sales; ++n) {
      // Today's hours stay within 8–13 (`(n*5) % 6` is 0..5), earlier days within 8–18; for
      // example n 4 today gives 8 + 20 % 6 = 10.
      const int hour = back == 0 ? 8 + (n * 5) % 6 : 8 + (n * 5) % 11;
      // The first item rotates with both sale and day, the second with the sale only; for example
      // n 2, back 1 picks Bagel (index 3) and Tea (index 7 % 6 = 1).
      const SampleItem& first = kItems[(n + back) % 6];
      const SampleItem& second = kItems[(n * 3 + 1) % 6];
      const int quantity = 1 + n % 3;
      // For that example the quantity is 1 + 2 % 3 = 3, so the total is 390 × 3 + 280 = 1450.
      const Money total = first.price * quantity + second.price;
      Record r;
      const std::string table = TablePath(folder, kTransactionsTable);
      r.NewWithKey(table, std::to_string(number++));
      char time[16];
      // `%.2d` zero-pads to two digits; for example hour 10, n 4 gives minutes 68 % 60 = 8 and
      // "10:08:00". Sixteen bytes hold this with the terminator.
      std::snprintf(time, sizeof time, "%.2d:%.2d:00", hour, (n * 17) % 60);
      r.SetText(kDateField, day.Text());
      r.SetText(kTimeField, time);
      // Sales alternate among the given staff keys by `n`; `staff` must not be empty or the modulo
      // divides by zero.
      r.SetText(kSalesPersonKeyField, staff[static_cast<size_t>(n) % staff.size()]);
      SetTotal(r, total);
      r.SetInt(kPayCountField, 1);
      // Sales 0, 3, 6 and so on of each day are paid by credit, the rest in cash.
      SetPaymentMethod(r, 0, n % 3 == 0 ? "Credit" : "Cash");
      SetAmountTendered(r, 0, total);
      r.SetInt(kItemCountField, 2);
      SetItemCode(r, 0, first.code);
      SetItemQty(r, 0, quantity);
      SetItemUnitValue(r, 0, first.price);
      SetItemCode(r, 1, second.code);
      SetItemQty(r, 1, 1);
      SetItemUnitValue(r, 1, second.price);
      // Only records whose flush succeeded are listed, and the path is rebuilt as table/key.dat,
      // so the later removal deletes just what was written.
      if (r.Flush().ok()) files.push_back(table + "/" + r.key() + ".dat");
    }
  }
  // One fixed refund of 420, paid in cash today at 11:20 by the first staff key; `staff.front()`
  // also needs a non-empty list.
  Record refund;
  const std::string refunds = TablePath(folder, kRefundsTable);
  refund.NewWithKey(refunds, "RFD500");
  refund.SetText(kDateField, today.Text());
  refund.SetText(kTimeField, "11:20:00");
  refund.SetText(kSalesPersonKeyField, staff.front());
  SetTotal(refund, 420);
  refund.SetInt(kPayCountField, 1);
  SetPaymentMethod(refund, 0, "Cash");
  SetAmountTendered(refund, 0, 420);
  if (refund.Flush().ok()) files.push_back(refunds + "/RFD500.dat");
  return files;
}

}  // namespace

// Pumps events until the Today panel is no longer busy, so the picture is not taken mid-load.
// After 10 seconds it returns anyway and the panel is shot as it is.
void WaitForTodayPanel(MainWindow& window) {
  QDeadlineTimer deadline(10000);
  QApplication::processEvents();
  while (window.today_panel()->busy() && !deadline.hasExpired()) {
    // Each pass handles events for up to 10 ms, then sleeps 2 ms.
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
  QApplication::processEvents();
}

int RenderTodayScreenshots(const QString& folder, const std::string& data_folder) {
  ScreenshotCamera shooter(folder);
  FirstButtonPrompter canned;
  std::string seller;
  // The last non-root staff member becomes the salesperson. With none, `seller` stays empty, and
  // logging on with an empty key leaves no one logged on.
  for (const StaffMember& member : AllStaff(data_folder)) {
    if (!member.root) seller = member.key;
  }
  // The sample sales are split between key "1" and the seller, alternating by sale number.
  const std::vector<std::string> files = StoreSampleSales(data_folder, {"1", seller});
  {
    // The window lives in its own block, so it is destroyed before the sample files are deleted.
    MainWindow window(canned);
    window.Initialize();
    window.resize(1100, 760);
    window.SetLoggedOn("1");
    window.show();
    WaitForTodayPanel(window);
    shooter.Shoot(&window, "today-1-administrator");
    // Changing the logged-on key resets the Today panel's viewer, so it is waited on again before
    // the second picture.
    window.SetLoggedOn(seller);
    WaitForTodayPanel(window);
    shooter.Shoot(&window, "today-2-salesperson");
    window.hide();
  }
  // The sample sales would change the later windows' pictures.
  for (const std::string& file : files) std::remove(file.c_str());
  return shooter.written();
}

}  // namespace zentil
