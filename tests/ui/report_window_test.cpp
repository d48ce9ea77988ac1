// The report window over a real business folder: its PDF through the save
// dialog (the remembered folder, a document another program holds), the print
// preview, and a report e-mailed through a real SMTP server process.
#include "ui/reports/report_window.h"

#include <gtest/gtest.h>
#include <sys/file.h>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTimer>

#include "mail/mail_message.h"
#include "money/option_fields.h"
#include "reports/report_mail.h"
#include "sales/transaction_record.h"
#include "store/record.h"
#include "store/settings_store.h"
#include "store/table.h"
#include "support/pdf_tools.h"
#include "support/smtp_fixture.h"
#include "ui/reports/mail_dialogs.h"
#include "ui/reports/report_commands.h"
#include "ui_test_support.h"

namespace zentil {
namespace {

// Closes the next progress window once its work is done, keeping its last
// text in `shown`.
void CloseProgressWhenDone(QString* shown) {
  // The answer is queued before the call that opens the progress window; once that window is up,
  // it is polled on a timer instead of blocked on, so the event loop keeps running the work the
  // window reports on.
  testing::AnswerNextModal([shown](QWidget* progress) {
    // The function holds a shared pointer to itself so each timer shot can schedule the same check
    // again; clearing it once the window is closed breaks that cycle and lets the closure be
    // freed.
    auto close_when_done = std::make_shared<std::function<void()>>();
    // The QPointer turns null if the window is destroyed, so a shot that fires afterwards returns
    // at once.
    QPointer<QWidget> window(progress);
    *close_when_done = [window, close_when_done, shown] {
      if (!window) return;
      // An enabled button box is what this helper takes as the sign that the work is done; until
      // then the check repeats every 20 ms.
      if (window->findChild<QDialogButtonBox*>()->isEnabled()) {
        *shown = window->findChild<QLabel*>()->text();
        qobject_cast<QDialog*>(window.data())->reject();
        *close_when_done = nullptr;
        return;
      }
      // Each shot schedules a copy of the current function, which still points at the same shared
      // holder.
      QTimer::singleShot(20, *close_when_done);
    };
    (*close_when_done)();
  });
}

// Every test works on a business named Corner Shop with A4 paper and two one-payment cash sales by
// two salespeople in March, built into a Salespeople report for that month.
class ReportWindowTest : public testing::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    Record company;
    company.OpenOrNew(TablePath(data_folder(), kMiscTable), kCompanyRecord);
    company.SetText("Name", "Corner Shop");
    ASSERT_TRUE(company.Flush().ok());
    Record options;
    options.OpenOrNew(TablePath(data_folder(), kMiscTable), kOptionsRecord);
    // The preview test checks this choice through the printer's page width, 595 points.
    options.SetInt(kPaperSizeField, 0);  // A4
    ASSERT_TRUE(options.Flush().ok());
    const char* people[] = {"Ann Lee", "Bob Roe"};
    for (int i = 0; i < 2; ++i) {
      Record r;
      // Keys 10000 and 10001; sale i totals 1000 × (i + 1), so Ann Lee has 1000 and Bob Roe 2000,
      // each tendered exactly with no change.
      r.NewWithKey(TablePath(data_folder(), kTransactionsTable), std::to_string(10000 + i));
      r.SetText(kDateField, "2026-03-0" + std::to_string(i + 2));
      r.SetText(kSalesPersonField, people[i]);
      SetTotal(r, 1000 * (i + 1));
      r.SetInt(kPayCountField, 1);
      SetPaymentMethod(r, 0, "Cash");
      SetAmountTendered(r, 0, 1000 * (i + 1));
      ASSERT_TRUE(r.Flush().ok());
    }
    report_ = BuildReport(data_folder(), ReportKind::kSalespeople,
                          ReportPeriod{{2026, 3, 1}, {2026, 3, 31}}, false);
  }
  // Each call makes a fresh window over the same report; its messages go to the fixture's scripted
  // prompter, so prompter_.log() records them.
  std::unique_ptr<ReportWindow> Window() {
    return std::make_unique<ReportWindow>(data_folder(), report_,
                                          DesktopReportOutput(data_folder()), prompter_);
  }
  // Picks `path` in the next save dialog, noting the folder it opened in.
  void ChooseFile(const std::string& path, QString* opened_in) {
    // The folder is read before a file is chosen, so it shows where the dialog opened, not where
    // the file goes.
    testing::AnswerNextModal([path, opened_in](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      *opened_in = dialog->directory().absolutePath();
      dialog->setOption(QFileDialog::DontConfirmOverwrite);  // its own question
      dialog->selectFile(QString::fromStdString(path));
      static_cast<QDialog*>(dialog)->accept();  // QFileDialog hides it
    });
  }
  Report report_;
};

// The first save starts in the remembered folder and remembers the new one; the second save
// targets a file another handle has locked and must be refused.
TEST_F(ReportWindowTest, SavesThePdfInTheRememberedFolderAndLeavesADocumentInUse) {
  std::filesystem::create_directories(root() + "/old");
  std::filesystem::create_directories(root() + "/new");
  SettingsStore user = UserSettings();
  // Seeds the remembered folder so the dialog's start folder can be checked below.
  user.SetText(kSettingsKey, kSavePdfFolderValue, root() + "/old");
  auto window = Window();
  for (const char* name : {"Print", "Preview", "SavePdf", "Email", "Fax", "SaveCsv"}) {
    EXPECT_FALSE(window->button(name)->isHidden()) << name;
  }
  EXPECT_EQ(window->windowTitle(), "Report: Salespeople Report");

  const std::string path = root() + "/new/march.pdf";
  QString opened_in;
  ChooseFile(path, &opened_in);
  window->SavePdf();
  EXPECT_EQ(opened_in.toStdString(), root() + "/old");
  // A successful save replaces the remembered folder with the chosen file's folder.
  EXPECT_EQ(UserSettings().GetText(kSettingsKey, kSavePdfFolderValue), root() + "/new");
  // qpdf's structural check of the written file; a status of 0 means it passed.
  const testing::ToolResult check = testing::QpdfCheck(path);
  ASSERT_EQ(check.status, 0) << check.output;
  const std::string text = testing::PdfText(path);
  EXPECT_NE(text.find("Corner Shop"), std::string::npos) << text;
  EXPECT_NE(text.find("Bob Roe"), std::string::npos) << text;
  // A successful save asks nothing and shows nothing.
  EXPECT_TRUE(prompter_.log().empty());

  // Held open with a lock by another program: refused, the file untouched.
  FILE* reader = std::fopen(path.c_str(), "r");
  // A shared flock on the target; the save is expected to detect it and refuse.
  ASSERT_EQ(flock(fileno(reader), LOCK_SH), 0);
  ChooseFile(path, &opened_in);
  window->SavePdf();
  // The lock is released only after SavePdf has returned, so the whole save ran against the locked
  // file.
  std::fclose(reader);
  EXPECT_EQ(opened_in.toStdString(), root() + "/new");
  ASSERT_EQ(prompter_.log().size(), 1u);
  EXPECT_EQ(prompter_.log()[0],
            "! Save to PDF | The document is in use by another application and cannot be "
            "accessed");
  // The text matches the first save's, showing the refused save left the file as it was.
  EXPECT_EQ(testing::PdfText(path), text);
}

TEST_F(ReportWindowTest, PreviewDrawsTheReport) {
  auto window = Window();
  double width = 0;
  testing::AnswerNextModal([&width](QWidget* modal) {
    auto* preview = qobject_cast<QPrintPreviewDialog*>(modal);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->windowTitle(), "Print Preview: Salespeople Report");
    QPrinter* printer = preview->printer();
    EXPECT_EQ(printer->docName(), "Zentil Point of Sale Software Printing");
    width = printer->pageLayout().fullRectPoints().width();
    preview->reject();
  });
  window->button("Preview")->click();
  // 595 points is the width of A4 paper set in SetUp.
  EXPECT_EQ(width, 595);  // the business's A4 paper
}

TEST_F(ReportWindowTest, EmailsThePdfThroughARealSmtpServer) {
  RealSmtpServer server;
  MailSettings mail;
  mail.use_mapi = false;
  mail.smtp_host = server.host();
  mail.reply_to = "owner@example.com";
  mail.send_direct = false;
  SettingsStore user = UserSettings();
  SaveMailSettings(user, mail);
  auto window = Window();

  QString progress_text;
  // The first modal is the address prompt; the progress answer is queued inside it before accept,
  // so it is ready for the window that accept leads to.
  testing::AnswerNextModal([&progress_text](QWidget* prompt) {
    prompt->findChild<QLineEdit*>("EmailAddresses")->setText("books@example.org");
    // The progress window stays open with the outcome until it is closed.
    CloseProgressWhenDone(&progress_text);
    qobject_cast<QDialog*>(prompt)->accept();
  });
  window->button("Email")->click();

  EXPECT_EQ(progress_text, "Email sent");
  ASSERT_EQ(server.Count(), 1);
  // The envelope holds one recipient per line, so the surrounding newlines make this match a whole
  // line.
  EXPECT_NE(server.Envelope(1).find("\nbooks@example.org\n"), std::string::npos);
  const std::string message = server.Message(1);
  EXPECT_NE(message.find("Subject: Corner Shop Salespeople Report Period: "), std::string::npos)
      << message;
  // The attachment is the report's PDF, base64 from its first byte.
  const size_t name = message.find("Content-Type: application/octet-stream; name=\"Zentil");
  ASSERT_NE(name, std::string::npos) << message;
  // The part's headers end at the first blank line after the name; the body starts four bytes
  // later.
  const size_t body = message.find("\r\n\r\n", name);
  // Eight base64 characters encode exactly the first six bytes, "%PDF-1", so this prefix shows the
  // attachment starts with a PDF header, whatever version follows.
  EXPECT_EQ(message.substr(body + 4, 8), EncodeBase64("%PDF-1.4").substr(0, 8));
  // The address typed into the prompt is remembered for the next report mail.
  EXPECT_EQ(UserSettings().GetText(kSettingsKey, kReportEmailValue), "books@example.org");
}

TEST_F(ReportWindowTest, EmailPageStoresSmtpSettingsOnlyOnceTheServerAcceptsThem) {
  RealSmtpServer server;
  MailOptionsPage page(UserSettings());
  page.reply_to()->setText("owner@example.com");
  // A port taken from RefusedPort(), so the connection test during Save fails.
  page.host()->setText(QString("127.0.0.1:%1").arg(RefusedPort()));
  QString shown;
  CloseProgressWhenDone(&shown);
  EXPECT_FALSE(page.Save(prompter_).saved);
  EXPECT_TRUE(shown.startsWith("Unable to connect to mail server")) << shown.toStdString();
  // A failed connection leaves the stored host empty.
  EXPECT_EQ(LoadMailSettings(UserSettings()).smtp_host, "");

  page.host()->setText(QString::fromStdString(server.host()));
  CloseProgressWhenDone(&shown);
  // The progress text is shown in the failure message to tell why the save was refused.
  EXPECT_TRUE(page.Save(prompter_).saved) << shown.toStdString();
  const MailSettings stored = LoadMailSettings(UserSettings());
  EXPECT_EQ(stored.smtp_host, server.host());
  EXPECT_EQ(stored.reply_to, "owner@example.com");
  // Saved again unchanged, the server is not asked a second time.
  EXPECT_TRUE(page.Save(prompter_).saved);
}

}  // namespace
}  // namespace zentil
