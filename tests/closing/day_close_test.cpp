/*
 * Tests the day-closing code: X and Z reports, drawer paid-in, paid-out and no-sale events,
 * counting cash by denomination, and printing, PDF output and e-mailing of a Z report. SetUp
 * stores staff member "7" (Ann Lee, a salesperson), whose key every refund, drawer event and
 * closing here passes as the operator. Sell and RefundInCash write sales and refunds through the
 * regular sale and refund code. SumRecords then totals the stored records directly, so the Z
 * report's figures can be checked against a sum made without the journal.
 */
#include "closing/day_close.h"

#include <gtest/gtest.h>

#include "closing/cash_count.h"
#include "closing/drawer_events.h"
#include "mail/mail_message.h"
#include "money/rounding.h"
#include "people/staff.h"
#include "printers/escpos_settings.h"
#include "sales/refund_screen.h"
#include "sales/sale_journal.h"
#include "sales/transaction_record.h"
#include "sales/transaction_store.h"
#include "store/record_enumerator.h"
#include "store/table.h"
#include "support/smtp_fixture.h"
#include "support/test_env.h"

namespace zentil {
namespace {

using testing::ReadFile;
using testing::ScriptedPrompter;

class DayCloseTest : public testing::ZentilTest {
 protected:
  // The staff record keyed "7" must exist before any test runs, because
  // RefundScreen::SetSalesperson and RunClosing name it, and the printed slip is expected to carry
  // its name.
  void SetUp() override {
    ZentilTest::SetUp();
    folder_ = std::make_unique<Business>(data_folder());
    Record staff;
    staff.NewWithKey(TablePath(data_folder(), kStaffTable), "7");
    staff.SetText(kStaffFirstNameField, "Ann");
    staff.SetText(kStaffLastNameField, "Lee");
    staff.SetInt(kStaffPrivilegesField, kSalespersonLevel);
    ASSERT_TRUE(staff.Flush().ok());
  }

  const Business& folder() { return *folder_; }

  // Saves a paid one-line sale of item "A" with no tax at `unit`. `change` is the cash handed
  // back. For example, unit 1250 paid with 2000 cash and change 750 leaves 1250 in the drawer. It
  // returns the code the sale holds once saved, which the tests use to refund or delete it.
  std::string Sell(Money unit, std::vector<Payment> payments, Money change = 0) {
    Transaction sale;
    SaleLine line;
    line.code = "A";
    line.description = "Goods";
    line.unit_value = unit;
    line.tax_name = "None";
    sale.lines = {line};
    PaymentOutcome outcome;
    outcome.payments = std::move(payments);
    outcome.change = change;
    EXPECT_TRUE(SavePaidSale(folder(), sale, outcome).ok());
    return sale.code;
  }

  // AddTransaction and AddPayment are expected to return false on success, while Confirm must
  // close the session. The amount is typed text in major units, so "12.50" refunds 1250.
  void RefundInCash(const std::string& code, const std::string& amount_text) {
    RefundScreen screen(folder(), prompter_);
    screen.SetSalesperson("7");
    ASSERT_FALSE(screen.AddTransaction(code));
    PaymentSession session = screen.BeginProcess(nullptr, nullptr);
    ASSERT_FALSE(session.AddPayment("Cash", amount_text, ""));
    ASSERT_TRUE(session.Confirm().closed);
    ASSERT_TRUE(screen.CompleteProcess(session.Outcome()));
  }

  // Sums every stored sale and refund record without the journal.
  void SumRecords(Money* sales, Money* refunds, NamedAmounts* drawer) {
    *sales = *refunds = 0;
    // Cleared first so a repeated call does not add onto an earlier sum.
    drawer->clear();
    // The first pass walks the sales table and the second the refunds table.
    for (bool refund : {false, true}) {
      Record record;
      RecordEnumerator walk(refund ? folder().refunds_path() : folder().transactions_path(),
                            record);
      while (walk.Next()) {
        (refund ? *refunds : *sales) += GetTotal(record);
        // Each tendered amount goes to its payment method: plus for a sale, minus for a refund,
        // since a refund pays money out.
        for (int i = 0; i < GetPayCount(record); ++i) {
          AddNamed(*drawer, GetPaymentMethod(record, i),
                   (refund ? -1 : 1) * GetAmountTendered(record, i));
        }
        // Change given leaves the drawer as cash on a sale, so its sign is the opposite of the
        // tendered amounts. With 2000 tendered and 750 change, cash nets +1250.
        AddNamed(*drawer, kCashMethodName, (refund ? 1 : -1) * record.GetInt64(kChangeGivenField));
      }
    }
  }

  // Handed to RefundScreen, which may prompt during a refund.
  ScriptedPrompter prompter_;

 private:
  std::unique_ptr<Business> folder_;
};

// Returns the amount of the first entry with that name, or 0 when none has it.
Money Of(const NamedAmounts& amounts, const std::string& name) {
  for (const auto& [n, amount] : amounts) {
    if (n == name) return amount;
  }
  return 0;
}

// Expected cash is traced as the 10000 float, plus 1250 net from the first sale, plus 1000 cash
// from the second, minus the 1250 refund, minus the 300 paid out: 10700. The count of 13700
// therefore gives a difference of 3000.
TEST_F(DayCloseTest, AZReportAgreesWithTheStoredRecords) {
  ASSERT_TRUE(RecordDrawerEvent(folder(), DrawerEventKind::kPaidIn, 10000, "float", "7").stored);
  std::string first = Sell(1250, {{"Cash", "", 2000, ""}}, 750);
  Sell(4000, {{"Credit", "", 3000, ""}, {"Cash", "", 1000, ""}});
  std::string third = Sell(999, {{"Check", "", 999, ""}});
  RefundInCash(first, "12.50");
  ASSERT_TRUE(DeleteTransaction(folder(), third, nullptr, false));
  ASSERT_TRUE(RecordDrawerEvent(folder(), DrawerEventKind::kPaidOut, 300, "milk", "7").stored);

  Money sales = 0, refunds = 0;
  NamedAmounts drawer;
  SumRecords(&sales, &refunds, &drawer);
  // The arguments are the kind, the counted cash total, the counted pieces (none here) and the
  // operator.
  ClosingResult z = RunClosing(folder(), ClosingKind::kZ, 13700, {}, "7");
  ASSERT_TRUE(z.ok) << z.message;
  const ClosingFigures& f = z.report.figures;
  EXPECT_EQ(z.report.z_number, 1);
  // All three sales are counted, and the deleted one shows up as one correction.
  EXPECT_EQ(f.sales, 3);
  EXPECT_EQ(f.corrections, 1);
  EXPECT_EQ(f.sales_total, sales);
  EXPECT_EQ(f.refunds, 1);
  EXPECT_EQ(f.refunds_total, refunds);
  EXPECT_EQ(f.paid_in, 10000);
  EXPECT_EQ(f.paid_out, 300);
  EXPECT_EQ(Of(f.expected, "Credit"), Of(drawer, "Credit"));
  EXPECT_EQ(Of(f.expected, "Check"), 0);  // its sale was deleted
  EXPECT_EQ(f.expected_cash, Of(drawer, "Cash") + 10000 - 300);
  EXPECT_EQ(f.expected_cash, 10000 + 1250 + 1000 - 1250 - 300);
  EXPECT_EQ(f.difference, 13700 - f.expected_cash);
  EXPECT_EQ(f.grand_sales, sales);
}

TEST_F(DayCloseTest, XShowsWithoutClosingAndZCarriesGrandTotalsForward) {
  Sell(1000, {{"Cash", "", 1000, ""}});
  ClosingResult x = RunClosing(folder(), ClosingKind::kX, std::nullopt, {}, "7");
  ASSERT_TRUE(x.ok);
  EXPECT_FALSE(x.report.figures.counted);
  EXPECT_EQ(RunClosing(folder(), ClosingKind::kZ, std::nullopt, {}, "7").message,
            "Count the cash in the drawer before closing the day.");
  // No total is given, so the count comes from the pieces: two of 500 make 1000, which equals the
  // one cash sale, so the difference is 0.
  ClosingResult z1 = RunClosing(folder(), ClosingKind::kZ, std::nullopt, {{500, 2}}, "7");
  ASSERT_TRUE(z1.ok);
  EXPECT_EQ(z1.report.figures.sales, 1) << "the X report closed nothing";
  EXPECT_EQ(z1.report.figures.counted_cash, 1000);
  EXPECT_EQ(z1.report.figures.difference, 0);

  // One day, in seconds, so the second close falls on a later day.
  clock().Advance(86400);
  Sell(300, {{"Cash", "", 300, ""}});
  ClosingFigures now;
  ASSERT_TRUE(LoadClosingFigures(data_folder(), &now));
  // Figures loaded after a Z cover only what came since it. Expected cash is therefore the 300
  // sale alone, while grand_sales carries 1000 + 300 = 1300.
  EXPECT_EQ(now.last_close_time, z1.report.time);
  EXPECT_EQ(now.expected_cash, 300);
  ClosingResult z2 = RunClosing(folder(), ClosingKind::kZ, 300, {}, "7");
  ASSERT_TRUE(z2.ok);
  EXPECT_EQ(z2.report.z_number, 2);
  EXPECT_EQ(z2.report.figures.sales_total, 300);
  EXPECT_EQ(z2.report.figures.grand_sales, 1300);
}

TEST_F(DayCloseTest, ACloseIsNotWrittenOverAnEntryItDidNotCount) {
  Sell(1000, {{"Cash", "", 1000, ""}});
  JournalSinceClose since;
  ASSERT_TRUE(ReadJournalSinceLastClose(data_folder(), &since));
  Sell(500, {{"Cash", "", 500, ""}});  // another till, meanwhile
  JournalEntry close;
  close.event = kEventCloseDay;
  bool moved_on = false;
  // The close is appended only if the journal still ends at the sequence read earlier. The second
  // sale moved it on, so the append fails and reports that through moved_on.
  EXPECT_FALSE(
      AppendJournalEntryAfter(data_folder(), close, since.last_sequence, nullptr, &moved_on));
  EXPECT_TRUE(moved_on);
  ClosingResult z = RunClosing(folder(), ClosingKind::kZ, 1500, {}, "7");
  ASSERT_TRUE(z.ok);
  // A real closing rereads the journal, so it counts both sales: 1000 + 500.
  EXPECT_EQ(z.report.figures.sales_total, 1500);
}

TEST_F(DayCloseTest, DenominationsFollowTheCurrencyDigitsOrTheSetting) {
  EXPECT_EQ(DefaultDenominations(2),
            (std::vector<Money>{10000, 5000, 2000, 1000, 500, 200, 100, 50, 20, 10, 5, 2, 1}));
  EXPECT_EQ(DefaultDenominations(0).front(), 10000);
  EXPECT_EQ(DefaultDenominations(0).back(), 1);
  EXPECT_EQ(LoadDenominations(data_folder(), 2), DefaultDenominations(2));
  Record closing;
  closing.OpenOrNew(TablePath(data_folder(), kMiscTable), kClosingRecord);
  closing.SetText(kDenominationsField, "25,100,5000");
  ASSERT_TRUE(closing.Flush().ok());
  std::vector<Money> set = LoadDenominations(data_folder(), 2);
  // A stored list is returned largest first, whatever the order it was written in.
  EXPECT_EQ(set, (std::vector<Money>{5000, 100, 25}));
  // With two currency digits, "0.25=4" means four pieces of 25.
  EXPECT_EQ(ParseCountedPieces(folder().currency(), set, "0.25=4"), (std::make_pair(Money{25}, 4)));
  EXPECT_FALSE(ParseCountedPieces(folder().currency(), set, "0.50=4"));  // not a coin here
  EXPECT_FALSE(ParseCountedPieces(folder().currency(), set, "1.00=-1"));
  EXPECT_FALSE(ParseCountedPieces(folder().currency(), set, "1.00"));
  // Counts a person or a file can make as large as they like stay bounded.
  EXPECT_FALSE(ParseCountedPieces(folder().currency(), set, "1.00=100000"));
  EXPECT_FALSE(ParseCountedPieces(folder().currency(), set, "1.00=99999999999"));
  EXPECT_EQ(CountedTotal({{5000, kMaxCountedPieces}, {25, 2}}), 5000LL * kMaxCountedPieces + 50);
  EXPECT_EQ(
      CountedTotal({{kMaxParsedMoney, kMaxCountedPieces}, {kMaxParsedMoney, kMaxCountedPieces}}),
      2 * kMaxParsedMoney * kMaxCountedPieces);
  // Even far past the parsing limits, the total is expected to stay positive.
  EXPECT_GT(CountedTotal({{INT64_MAX, 2147483647}, {INT64_MAX, 2147483647}}), 0);
  // This is INT64_MAX. A list holding an out-of-range denomination is dropped whole, and the
  // defaults are used instead.
  closing.SetText(kDenominationsField, "9223372036854775807,100");
  ASSERT_TRUE(closing.Flush().ok());
  EXPECT_EQ(LoadDenominations(data_folder(), 2), DefaultDenominations(2));
}

TEST_F(DayCloseTest, DrawerEventsKickTheDrawerAndPrintASlipOnARollPrinter) {
  const std::string device = root() + "/printer";
  // The printer device is a plain file, so everything sent to it can be read back.
  testing::WriteFile(device, "");
  Record printer;
  printer.OpenOrNew(TablePath(data_folder(), kMiscTable), kReceiptPrinterRecord);
  printer.SetInt(kPrinterKindKey, static_cast<int>(PrinterKind::kDevice));
  printer.SetText(kPrinterDeviceKey, device);
  ASSERT_TRUE(printer.Flush().ok());

  EXPECT_EQ(RecordDrawerEvent(folder(), DrawerEventKind::kPaidOut, 0, "milk", "7").message,
            "Enter the amount, more than zero.");
  EXPECT_EQ(RecordDrawerEvent(folder(), DrawerEventKind::kNoSale, 0, " ", "7").message,
            "Enter the reason.");
  DrawerEventResult result =
      RecordDrawerEvent(folder(), DrawerEventKind::kPaidOut, 1250, "window cleaner", "7");
  ASSERT_TRUE(result.stored);
  EXPECT_TRUE(result.printed) << result.message;
  std::string bytes = ReadFile(device);
  EXPECT_EQ(bytes.rfind("\x1b@\x1bp", 0), 0u) << "initialise, then the drawer pulse";
  EXPECT_NE(bytes.find("window cleaner"), std::string::npos);
  // 1250 is printed in major units.
  EXPECT_NE(bytes.find("12.50"), std::string::npos);
  EXPECT_NE(bytes.find("Ann Lee"), std::string::npos);

  ClosingResult z = RunClosing(folder(), ClosingKind::kZ, 0, {}, "7");
  ASSERT_TRUE(z.ok);
  EXPECT_EQ(z.report.figures.paid_out, 1250);
  // Only the 1250 paid out moved cash, and nothing was sold, so the drawer is expected 1250 short.
  EXPECT_EQ(z.report.figures.expected_cash, -1250);
  ASSERT_TRUE(PrintClosingRoll(folder(), z.report).ok);
  EXPECT_NE(ReadFile(device).find("Z Report 1"), std::string::npos);
  ASSERT_TRUE(WriteClosingPdf(folder(), z.report, root() + "/z.pdf").ok());
  EXPECT_EQ(ReadFile(root() + "/z.pdf").rfind("%PDF-", 0), 0u);
}

TEST_F(DayCloseTest, AZReportIsEMailedAsAPdf) {
  RealSmtpServer server;
  MailSettings mail;
  // MAPI is off, so the report goes through the test SMTP server.
  mail.use_mapi = false;
  mail.smtp_host = server.host();
  mail.reply_to = "owner@example.com";
  mail.send_direct = false;
  SettingsStore settings = UserSettings();
  ASSERT_TRUE(SaveMailSettings(settings, mail));
  ClosingResult z = RunClosing(folder(), ClosingKind::kZ, 0, {}, "7");
  ASSERT_TRUE(z.ok);
  RecordingProgress progress;
  MailRouting routing;
  routing.timeout_ms = 10000;
  // EmailClosing returns 0 when the message was sent.
  ASSERT_EQ(EmailClosing(folder(), z.report, "books@example.org", progress, routing), 0)
      << progress.last();
  const std::string text = server.Message(1);
  EXPECT_NE(text.find("Subject: Z Report 1 " + z.report.time), std::string::npos) << text;
  EXPECT_NE(text.find("application/octet-stream"), std::string::npos);
}

}  // namespace
}  // namespace zentil
