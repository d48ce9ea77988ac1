// `zentilctl report` run as a real process on a fixture folder.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

#include "mail/mail_message.h"
#include "reports/report.h"
#include "sales/transaction_record.h"
#include "store/record.h"
#include "store/settings_store.h"
#include "store/table.h"
#include "support/pdf_tools.h"
#include "support/program_run.h"
#include "support/smtp_fixture.h"
#include "support/test_env.h"

namespace zentil {
namespace {

using testing::ReadFile;

class ReportCommandTest : public testing::ZentilTest {
 protected:
  // Two sales fall in March and one on 1 April, so the March ranges used below leave that one out.
  void SetUp() override {
    testing::ZentilTest::SetUp();
    PrimaryDataFolder();
    Sale("10000", "2026-03-02", "Ann", 1250, "Cash");
    Sale("10001", "2026-03-31", "Bob", 800, "Card");
    Sale("10002", "2026-04-01", "Bob", 999, "Card");
  }
  // Writes a sale record directly, with one payment for its whole total by `method`.
  void Sale(const std::string& key, const std::string& date, const std::string& person, Money total,
            const std::string& method) {
    Record r;
    r.NewWithKey(TablePath(data_folder(), kTransactionsTable), key);
    r.SetText(kDateField, date);
    r.SetText(kSalesPersonField, person);
    SetTotal(r, total);
    r.SetInt(kPayCountField, 1);
    SetPaymentMethod(r, 0, method);
    SetAmountTendered(r, 0, total);
    ASSERT_TRUE(r.Flush().ok());
  }
  // Runs zentilctl on the fixture folder; stdout, then stderr.
  int Ctl(const std::string& args, std::string* output = nullptr) {
    // The folder is single-quoted inside the argument string so that a path with spaces stays one
    // argument.
    testing::ProgramRun run = testing::RunZentilctl("--folder '" + data_folder() + "' " + args);
    if (output != nullptr) *output = run.out + run.err;
    return run.status;
  }
};

TEST_F(ReportCommandTest, WritesTheSameCsvAsTheReport) {
  const std::string file = root() + "/march.csv";
  std::string output;
  ASSERT_EQ(
      Ctl("report transactions --from 2026-03-01 --to 2026-03-31 --csv '" + file + "'", &output), 0)
      << output;
  const Report report = BuildReport(data_folder(), ReportKind::kTransactions,
                                    ReportPeriod{{2026, 3, 1}, {2026, 3, 31}}, false);
  EXPECT_EQ(ReadFile(file), ReportCsv(report));
  // The two March sales, 1250 + 800, total 20.50, written as the last quoted field of a CRLF-ended
  // line.
  EXPECT_NE(ReadFile(file).find("20.50\"\r\n"), std::string::npos);
  EXPECT_EQ(output.rfind("Sales Transactions Report: Number of Transactions: 2, Total Amount: ", 0),
            0u)
      << output;
}

TEST_F(ReportCommandTest, WritesThePdfAndRefusesADocumentInUse) {
  const std::string file = root() + "/march.pdf";
  std::string output;
  ASSERT_EQ(
      Ctl("report salespeople --from 2026-03-01 --to 2026-03-31 --pdf '" + file + "'", &output), 0)
      << output;
  const testing::ToolResult check = testing::QpdfCheck(file);
  EXPECT_EQ(check.status, 0) << check.output;
  const std::string text = testing::PdfText(file);
  EXPECT_NE(text.find("Salespeople Report"), std::string::npos) << text;
  // Ann and Bob each sold in March.
  EXPECT_NE(text.find("Number of Staff: 2"), std::string::npos) << text;

  // Another program holding the file open with a lock keeps it as it is.
  FILE* reader = std::fopen(file.c_str(), "r");
  // A shared lock stands in for another application holding the PDF open. Exit status 1 and an
  // unchanged text show the file was left alone.
  ASSERT_EQ(flock(fileno(reader), LOCK_SH), 0);
  EXPECT_EQ(Ctl("report items --from 2026-03-01 --to 2026-03-31 --pdf '" + file + "'", &output), 1);
  EXPECT_NE(output.find("The document is in use by another application and cannot be accessed"),
            std::string::npos)
      << output;
  std::fclose(reader);
  EXPECT_EQ(testing::PdfText(file), text);
}

TEST_F(ReportCommandTest, EmailsThePdfThroughTheSmtpServerOfTheSettings) {
  RealSmtpServer server;
  MailSettings mail;  // the desktop mail program stays on: a scheduled run skips it
  mail.smtp_host = server.host();
  mail.reply_to = "owner@example.com";
  mail.send_direct = false;
  SettingsStore settings = UserSettings();
  SaveMailSettings(settings, mail);

  std::string output;
  ASSERT_EQ(Ctl("report payments --from 2026-03-01 --to 2026-03-31 --email "
                "'books@example.org, owner@example.com'",
                &output),
            0)
      << output;
  EXPECT_NE(output.find("Email sent"), std::string::npos) << output;
  const std::string envelope = server.Envelope(1);
  // Each recipient of the comma-separated list must appear as its own envelope line.
  EXPECT_NE(envelope.find("\nbooks@example.org\n"), std::string::npos) << envelope;
  EXPECT_NE(envelope.find("\nowner@example.com\n"), std::string::npos) << envelope;
  const std::string message = server.Message(1);
  EXPECT_NE(message.find("Sales Payments Report Period: "), std::string::npos) << message;
  // The first 8 Base64 characters encode the first 6 bytes of "%PDF-1.4", so this checks that the
  // attachment begins as a PDF.
  EXPECT_NE(message.find(EncodeBase64("%PDF-1.4").substr(0, 8)), std::string::npos);
  // A successful run saves the recipient list in the user settings.
  EXPECT_EQ(settings.GetText(kSettingsKey, "ReportEmail"), "books@example.org, owner@example.com");

  // A refused address is told before anything is built or sent.
  EXPECT_EQ(Ctl("report payments --from 2026-03-01 --to 2026-03-31 --email nobody", &output), 2);
  EXPECT_NE(output.find("Please enter a valid email address"), std::string::npos) << output;
  // A server that cannot be reached fails the run with the reason.
  mail.smtp_host = "127.0.0.1:" + std::to_string(RefusedPort());
  SaveMailSettings(settings, mail);
  EXPECT_EQ(
      Ctl("report payments --from 2026-03-01 --to 2026-03-31 --email books@example.org", &output),
      1);
  EXPECT_NE(output.find("the report was not sent: Unable to connect to mail server"),
            std::string::npos)
      << output;
  // Neither failed run reached the server, so only the first message arrived.
  EXPECT_EQ(server.Count(), 1);
}

TEST_F(ReportCommandTest, SummaryPrintsTheDayForScripts) {
  std::string output;
  ASSERT_EQ(Ctl("summary --date 2026-03-31", &output), 0) << output;
  EXPECT_NE(output.find("Date: 2026-03-31\nSales: 1 ("), std::string::npos) << output;
  EXPECT_NE(output.find("Payment Card: "), std::string::npos) << output;
  EXPECT_NE(output.find("Day 2026-03-18: "), std::string::npos) << output;
  // A date that does not parse is refused with exit status 2.
  EXPECT_EQ(Ctl("summary --date tomorrow", &output), 2);
}

TEST_F(ReportCommandTest, RefusesBadArguments) {
  struct Case {
    std::string args;
    std::string message;
  } cases[] = {
      {"report weekly --from 2026-03-01 --to 2026-03-31 --csv x", "unknown report \"weekly\""},
      {"report items --from 2026-03-31 --to 2026-03-01 --csv x",
       "End date cannot be before start date. Please reselect time period."},
      {"report items --from 2026-02-30 --to 2026-03-01 --csv x", "is not a date"},
      {"report items --from 2026-03-01 --to 2026-03-31", "needs one of"},
      {"report items --to 2026-03-31 --csv x", "needs --from and --to"},
  };
  for (const Case& c : cases) {
    std::string output;
    // Each case is refused as a bad argument, with status 2 and its own message in the output.
    EXPECT_EQ(Ctl(c.args, &output), 2) << c.args;
    EXPECT_NE(output.find(c.message), std::string::npos) << output;
  }
}

}  // namespace
}  // namespace zentil
