// The drawer commands of the sales screen and the "Close Day" window with
// real widgets (offscreen): a paid out refused without its amount and then
// journaled, and a day counted, X-reported and closed.
#include <QMessageBox>
#include <QPushButton>

#include "closing/day_close.h"
#include "closing/drawer_events.h"
#include "journal/journal.h"
#include "people/staff.h"
#include "store/table.h"
#include "ui/closing/close_day_dialog.h"
#include "ui/closing/drawer_event_dialog.h"
#include "ui/common/balloon.h"
#include "ui/sales/transaction_window.h"
#include "ui_test_support.h"

namespace zentil {
namespace {

using testing::AnswerNextModal;

// Each test starts with one staff record keyed "7" at salesperson level; the tests log on and
// journal with that key.
class ClosingWindowsTest : public testing::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    Record staff;
    staff.NewWithKey(TablePath(data_folder(), kStaffTable), "7");
    staff.SetText(kStaffFirstNameField, "Ann");
    staff.SetText(kStaffLastNameField, "Lee");
    staff.SetInt(kStaffPrivilegesField, kSalespersonLevel);
    // The record must be flushed before any window opens, or the sales screen and the dialog could
    // not find the salesperson.
    ASSERT_TRUE(staff.Flush().ok());
    // This clears any earlier balloon, so LastBalloonText shows only balloons raised by this test.
    ClearLastBalloon();
  }

  // Parses every journal line in the order ReadJournalLines gives them, so back() is the latest
  // entry.
  std::vector<JournalEntry> Entries() {
    std::vector<std::string> lines;
    EXPECT_TRUE(ReadJournalLines(data_folder(), &lines));
    std::vector<JournalEntry> entries;
    for (const std::string& line : lines) entries.push_back(*ParseJournalLine(line));
    return entries;
  }
};

TEST_F(ClosingWindowsTest, PaidOutFromTheSalesScreenIsCheckedAndJournaled) {
  TransactionWindow window(folder(), prompter_);
  window.show();
  EXPECT_FALSE(window.Button("Paid Out...")->isEnabled()) << "nobody logged on";
  window.SetLoggedOn("7");
  ASSERT_TRUE(window.Button("Paid Out...")->isEnabled());
  // The handler is set before PaidOut opens the modal dialog. The first Submit has a reason but no
  // amount, so it is refused with a balloon and the dialog stays open. The second Submit has an
  // amount.
  AnswerNextModal([](QWidget* modal) {
    auto* dialog = qobject_cast<DrawerEventDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    dialog->reason_box()->setText("Window cleaner");
    dialog->Submit();
    EXPECT_EQ(LastBalloonText(), "Enter the amount, more than zero.");
    EXPECT_TRUE(dialog->isVisible());
    dialog->amount_box()->setText("12.50");
    dialog->Submit();
  });
  // The refused Submit journals nothing, so only one entry exists after the dialog closes.
  window.PaidOut();
  std::vector<JournalEntry> entries = Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].event, kEventPaidOut);
  EXPECT_EQ(entries[0].salesperson, "7");
  // "12.50" is stored in cents and negative under Cash, since a paid out takes money from the
  // drawer: -1250.
  EXPECT_EQ(entries[0].MethodAmount("Cash"), -1250);
  EXPECT_EQ(entries[0].Detail(kDetailReason), "Window cleaner");
}

TEST_F(ClosingWindowsTest, ADayIsCountedReportedAndClosed) {
  // A paid in of 10000 cents is the float, so the drawer should hold $100.00.
  ASSERT_TRUE(RecordDrawerEvent(folder(), DrawerEventKind::kPaidIn, 10000, "float", "7").stored);
  CloseDayDialog dialog(folder(), "7", nullptr);
  dialog.show();
  EXPECT_EQ(dialog.expected_label()->text(), "$100.00");
  dialog.SetPieces(1, 1);  // one 50
  dialog.SetPieces(2, 2);  // two 20s
  // One 50 and two 20s: 50 + 2 × 20 = 90.
  EXPECT_EQ(dialog.counted_label()->text(), "$90.00");
  // An X report only shows figures and does not close the day, so no question is asked here.
  dialog.TakeReport(ClosingKind::kX);
  EXPECT_TRUE(dialog.report_view()->toPlainText().startsWith("X Report"));
  // Closing with a Z report asks for confirmation, and the handler answers Yes.
  AnswerNextModal([](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    box->button(QMessageBox::Yes)->click();
  });
  dialog.TakeReport(ClosingKind::kZ);
  ASSERT_TRUE(dialog.report());
  EXPECT_EQ(dialog.report()->z_number, 1);
  // The difference is counted minus expected: 9000 - 10000 = -1000.
  EXPECT_EQ(dialog.report()->figures.difference, -1000);
  EXPECT_NE(dialog.report_view()->toPlainText().indexOf("Difference"), -1);
  EXPECT_EQ(dialog.expected_label()->text(), "$0.00") << "the next day starts empty";
  EXPECT_EQ(Entries().back().event, kEventCloseDay);
  dialog.SavePdf(QString::fromStdString(root() + "/z.pdf"));
  // rfind with position 0 only matches at the start, so this checks that the file begins with the
  // PDF signature.
  EXPECT_EQ(testing::ReadFile(root() + "/z.pdf").rfind("%PDF-", 0), 0u);
}

}  // namespace
}  // namespace zentil
