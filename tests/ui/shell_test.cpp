// The desktop shell with real widgets (offscreen): the first start through
// the Quick Start wizard, logon and the commands of each level, the request
// socket and a second start forwarding its arguments.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <QWizard>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>

#include "people/administrator_account.h"
#include "people/staff.h"
#include "shell/local_socket.h"
#include "shell/request_client.h"
#include "shell/shell_commands.h"
#include "shell/startup.h"
#include "store/record.h"
#include "store/table.h"
#include "support/test_env.h"
#include "ui/common/balloon.h"
#include "ui/options/startup_wizards.h"
#include "ui/people/logon_dialog.h"
#include "ui/people/mail_client.h"
#include "ui/sales/sales_screen_host.h"
#include "ui/sales/transaction_window.h"
#include "ui/shell/application.h"
#include "ui/shell/main_window.h"

namespace zentil {
namespace {

// One QApplication for the whole test program, unless another part of it
// made one already; it lives until the process ends.
class QtEnvironment : public ::testing::Environment {
 public:
  // Qt otherwise quits the application when its last visible window closes, and these tests close
  // and hide windows all the time.
  void SetUp() override {
    if (QApplication::instance() == nullptr) Make();
    QApplication::setQuitOnLastWindowClosed(false);
  }

 private:
  // argc and argv are static because Qt requires them to stay valid for as long as the
  // QApplication lives, and this one is never deleted.
  static void Make() {
    static int argc = 1;
    static char name[] = "ui_tests";
    static char* argv[] = {name, nullptr};
    // Overwrite flag 0 keeps a platform already chosen in the environment; otherwise the offscreen
    // platform lets widgets show without a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    new QApplication(argc, argv);
  }
};

// Registered during static initialisation; gtest takes ownership and runs SetUp before the first
// test.
[[maybe_unused]] ::testing::Environment* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// Runs the event loop until `done` holds or five seconds pass.
bool PumpUntil(const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    // Processes pending events for at most 20 ms per pass, then checks `done` again, so the wait
    // ends soon after the condition becomes true.
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// Runs `drive` on the next modal dialog once it is open.
void WhenModal(std::function<void(QWidget*)> drive) {
  // A zero-delay timer fires only once an event loop runs, which is usually inside the exec of the
  // dialog that the caller opens next.
  QTimer::singleShot(0, [drive = std::move(drive)]() mutable {
    // The result is ignored: if no modal appears within five seconds, `drive` receives nullptr.
    PumpUntil([] { return QApplication::activeModalWidget() != nullptr; });
    drive(QApplication::activeModalWidget());
  });
}

// Fixture for the shell tests; each test gets its own runtime folder and a cleared balloon.
class ShellTest : public testing::ZentilTest {
 protected:
  void SetUp() override {
    ZentilTest::SetUp();
    // XDG_RUNTIME_DIR is pointed at a private folder, mode 0700, under this test's root before any
    // socket path is asked for.
    runtime_ = root() + "/run";
    mkdir(runtime_.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    // Reset so a test only ever reads balloon text raised by its own steps.
    ClearLastBalloon();
  }

  // A named business with a Root administrator "Ada Owner" (password "pw")
  // and a salesperson "Sam Seller" without a password; returns their keys.
  std::pair<std::string, std::string> MakeBusiness() {
    const std::string folder = PrimaryDataFolder();
    SaveBusinessDetails(folder, {"Corner Shop", "", "", "", ""});
    AdministratorForm admin{"Ada", "Owner", "ada@example.com", "pw", "pw"};
    std::string root_key = CreateRootAccount(folder, admin);
    Record staff;
    // No password is set for Sam, which is why the logon dialog later disables the password box
    // for him.
    staff.New(TablePath(folder, kStaffTable));
    staff.SetText(kStaffFirstNameField, "Sam");
    staff.SetText(kStaffLastNameField, "Seller");
    staff.SetInt(kStaffPrivilegesField, kSalespersonLevel);
    // Flush must succeed before key() is read, or the returned key would not name a stored record.
    EXPECT_TRUE(staff.Flush().ok());
    return {root_key, staff.key()};
  }

  testing::ScriptedPrompter prompter_;
  std::string runtime_;
};

TEST_F(ShellTest, FirstStartRunsQuickStartThenShowsTheMainWindow) {
  // Set only inside the callback, so it proves the wizard actually opened.
  bool wizard_seen = false;
  WhenModal([&](QWidget* modal) {
    auto* wizard = qobject_cast<StartupWizardDialog*>(modal);
    ASSERT_NE(wizard, nullptr);
    wizard_seen = true;
    EXPECT_EQ(wizard->windowTitle(), "Quick Start: Step 1 of 2");
    // Next with an empty business name keeps the wizard on step 1 and raises a balloon instead.
    wizard->button(QWizard::NextButton)->click();
    EXPECT_EQ(LastBalloonText(), "Please Input Business Name.") << "stays on the page";
    wizard->business_page()->name_box()->setText("Corner Shop");
    wizard->business_page()->address_box()->setPlainText("1 Main St");
    wizard->button(QWizard::NextButton)->click();
    EXPECT_EQ(wizard->windowTitle(), "Quick Start: Step 2 of 2");
    AdministratorPage* page = wizard->administrator_page();
    page->first_name_box()->setText("Ada");
    page->last_name_box()->setText("Owner");
    page->email_box()->setText("ada@example.com");
    page->password_box()->setText("pw");
    // The verify box differs from the password ("px" against "pw"), so Finish is refused once
    // before the corrected attempt.
    page->verify_box()->setText("px");
    wizard->button(QWizard::FinishButton)->click();
    EXPECT_EQ(LastBalloonText(), "Your passwords do not match.");
    page->verify_box()->setText("pw");
    wizard->button(QWizard::FinishButton)->click();
  });
  MainWindow window(prompter_);
  // Initialize blocks in the wizard's modal loop; the callback queued by WhenModal runs there and
  // finishes the wizard.
  ASSERT_TRUE(window.Initialize());
  EXPECT_TRUE(wizard_seen);
  const std::string folder = window.data_folder().path();
  EXPECT_EQ(ReadBusinessDetails(folder).address, "1 Main St");
  ASSERT_TRUE(HasRootAccount(folder));
  EXPECT_EQ(window.caption_text(), "Company Profile: Corner Shop");
  // After the first start nobody is logged on, so logging on is the only to-do task.
  EXPECT_EQ(window.todo_view().tasks, std::vector<int>{kCmdTodoLogOn});
  // gtest streams the message only when the check fails, and then the log is not empty, so front()
  // is valid.
  EXPECT_TRUE(prompter_.log().empty()) << prompter_.log().front();

  // The next start opens no wizard.
  MainWindow again(prompter_);
  bool opened = false;
  // After 200 ms any modal that has opened is counted and closed, so a wrongly shown wizard cannot
  // hang the test.
  QTimer::singleShot(200, [&] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      opened = true;
      modal->close();
    }
  });
  ASSERT_TRUE(again.Initialize());
  // Events are pumped for 400 ms, well past the 200 ms timer, before checking that nothing opened.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
  PumpUntil([&] { return std::chrono::steady_clock::now() > until; });
  EXPECT_FALSE(opened);
}

TEST_F(ShellTest, CancelledWizardLeavesDefaultsAndSaysSo) {
  // Rejecting the wizard is the same as pressing Cancel.
  WhenModal([](QWidget* modal) { static_cast<QWizard*>(modal)->reject(); });
  MainWindow window(prompter_);
  ASSERT_TRUE(window.Initialize());
  ASSERT_EQ(prompter_.log().size(), 1u);
  // rfind with position 0 is a starts-with check: the single prompt must begin with the cancel
  // notice.
  EXPECT_EQ(prompter_.log()[0].rfind("! Wizard Cancelled | The wizard was cancelled.", 0), 0u)
      << prompter_.log()[0];
  EXPECT_EQ(window.caption_text(), "Company Profile: [Change the company name]");
  // The Root account exists even though the wizard was cancelled.
  EXPECT_TRUE(HasRootAccount(window.data_folder().path()));
}

TEST_F(ShellTest, AdministratorWizardForABusinessWithoutRoot) {
  // The business already has details but no Root account, so only the one-step administrator
  // wizard should run.
  SaveBusinessDetails(PrimaryDataFolder(), {"Second Shop", "", "", "", ""});
  std::string title;
  WhenModal([&](QWidget* modal) {
    title = modal->windowTitle().toStdString();
    static_cast<QWizard*>(modal)->reject();
  });
  MainWindow window(prompter_);
  ASSERT_TRUE(window.Initialize());
  EXPECT_EQ(title, "Administrator Account: Step 1 of 1");
  ASSERT_EQ(prompter_.log().size(), 1u);
  // Because the business details were already saved, the cancel notice does not mention the
  // company name.
  EXPECT_EQ(prompter_.log()[0].find("Company name"), std::string::npos);
  EXPECT_EQ(window.caption_text(), "Company Profile: Second Shop");
}

TEST_F(ShellTest, LogonDialogChecksAndEnablesThePasswordBox) {
  auto [admin, seller] = MakeBusiness();
  DesktopMailSender mail;
  LogonDialog dialog(PrimaryDataFolder(), prompter_, mail);
  // Both staff members from MakeBusiness are listed: Ada and Sam.
  ASSERT_EQ(dialog.user_box()->count(), 2);
  EXPECT_EQ(dialog.user_box()->currentData().toString().toStdString(), admin)
      << "LogonStaff preselected";
  EXPECT_TRUE(dialog.password_box()->isEnabled());

  // "PW" differs from "pw" only in case, and it is still refused.
  dialog.password_box()->setText("PW");
  dialog.logon_button()->click();
  EXPECT_EQ(LastBalloonText(), "Please enter correct password.");
  // A refused password empties the box and leaves the dialog open.
  EXPECT_TRUE(dialog.password_box()->text().isEmpty());
  EXPECT_NE(dialog.result(), QDialog::Accepted);

  dialog.user_box()->setCurrentIndex(dialog.user_box()->findText("Sam Seller"));
  EXPECT_FALSE(dialog.password_box()->isEnabled()) << "no password to type";
  // Index -1 leaves nobody selected, which produces the select-a-salesperson balloon.
  dialog.user_box()->setCurrentIndex(-1);
  dialog.logon_button()->click();
  EXPECT_EQ(LastBalloonText(), "Please select a Salesperson.");

  dialog.user_box()->setCurrentIndex(dialog.user_box()->findText("Ada Owner"));
  dialog.password_box()->setText("pw");
  dialog.logon_button()->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.logged_on_key(), admin);
}

TEST_F(ShellTest, TrayExitAsksAboutAnUnfinishedSaleFirst) {
  auto [admin, seller] = MakeBusiness();
  (void)admin;
  MainWindow window(prompter_);
  ASSERT_TRUE(window.Initialize());
  window.SetLoggedOn(seller);
  window.RunCommand(kCmdSalesScreen);
  TransactionWindow* sales = window.sales_host()->sales_screen();
  ASSERT_NE(sales, nullptr);
  ManualItemForm line;
  line.code = "M1";
  line.description = "Loose tea";
  line.value_text = "4.00";
  // std::nullopt means the manual line was accepted, so the sale now has one unfinished row.
  ASSERT_EQ(sales->screen().AddManualItem(line), std::nullopt);

  prompter_.Clear();
  // The confirmation about the unfinished sale will be answered with Cancel.
  prompter_.Answer("Cancel");
  window.RunCommand(kCmdTrayExitTurnOff);
  ASSERT_FALSE(prompter_.log().empty());
  EXPECT_EQ(prompter_.log().front().rfind("? Confirm Clear Transaction | ", 0), 0u)
      << prompter_.log().front();
  // Cancel keeps the sale: the same screen and its one row remain.
  EXPECT_EQ(window.sales_host()->sales_screen(), sales) << "the kept sale stays on screen";
  EXPECT_EQ(sales->screen().Rows().size(), 1u);
}

TEST_F(ShellTest, ARunningProgramRaisesTheBackupReminderWhenItFallsDue) {
  auto [admin, seller] = MakeBusiness();
  (void)seller;
  {
    Record item;  // an item, so the first-item task is done
    item.NewWithKey(TablePath(data_folder(), kItemsTable), "TEA");
    item.SetText("Description", "Tea");
    ASSERT_TRUE(item.Flush().ok());
    Record company;  // and the salesperson and options tasks too
    // OpenOrNew loads the company record if it exists and creates it otherwise; the "1" values
    // mark those to-do tasks as done.
    company.OpenOrNew(TablePath(data_folder(), kMiscTable), kCompanyRecord);
    company.SetText(kTodoStaffField, "1");
    company.SetText(kTodoOptionField, "1");
    ASSERT_TRUE(company.Flush().ok());
  }
  MainWindow window(prompter_);
  ASSERT_TRUE(window.Initialize());
  window.SetLoggedOn(admin);
  ClearLastBalloon();
  window.RefreshTodoOnTimer();
  // With every task done and no backup yet due, a timer refresh raises no balloon.
  EXPECT_EQ(LastBalloonText().toStdString(), "") << "nothing new, no balloon";

  // A month passes with the program running.
  clock().Advance(31 * 86400);
  window.RefreshTodoOnTimer();
  EXPECT_EQ(LastBalloonText().toStdString(),
            "It is a month since you last backed-up your data. Click here to backup today.");
}

TEST_F(ShellTest, CommandsFollowTheLoggedOnLevel) {
  auto [admin, seller] = MakeBusiness();
  MainWindow window(prompter_);
  ASSERT_TRUE(window.Initialize());
  // Commands any logged-on user may run; they are checked against admin_commands at each level
  // below.
  const int user_commands[] = {kCmdViewTransactions, kCmdViewItems, kCmdDualScreen,
                               kCmdRestaurantTerminal, kCmdRefunds};
  const int admin_commands[] = {kCmdSecurityLog,        kCmdOptions,    kCmdReportTransactions,
                                kCmdMultipleBusinesses, kCmdBackUpData, kCmdRestoreData};
  auto enabled = [&](int id) { return window.CommandAction(id)->isEnabled(); };

  for (int id : user_commands) EXPECT_FALSE(enabled(id)) << id;
  for (int id : admin_commands) EXPECT_FALSE(enabled(id)) << id;
  EXPECT_TRUE(enabled(kCmdLogOn));
  EXPECT_EQ(window.CommandAction(kCmdLogOn)->text(), "Log On ...");
  // The matching explorer task is disabled along with the command.
  EXPECT_FALSE(window.ExplorerTaskWidget(kCmdViewTransactions)->isEnabled());
  // The window must be shown and laid out before positions mean anything; the first link's place
  // is recorded while nobody is logged on.
  window.show();
  QWidget* first_link = window.ExplorerTaskWidget(kCmdViewTransactions);
  PumpUntil([&] { return first_link->isVisible(); });
  const QPoint link_at = first_link->mapTo(&window, QPoint(0, 0));

  window.SetLoggedOn(seller);
  for (int id : user_commands) EXPECT_TRUE(enabled(id)) << id;
  for (int id : admin_commands) EXPECT_FALSE(enabled(id)) << id;
  EXPECT_FALSE(window.ExplorerTaskWidget(kCmdReportTaxes)->isEnabled());
  // A salesperson in a business with no items sees only the create-item task.
  EXPECT_EQ(window.todo_view().tasks, std::vector<int>{kCmdTodoCreateItem});
  EXPECT_EQ(LastBalloonText(), "Click here to create your first item(s).");
  // The toolbar's logon button says what it does now.
  EXPECT_EQ(window.CommandAction(kCmdLogOn)->text(), "Log Off");
  // The to-do balloon leaves the "Logged on:" line readable.
  auto* status = window.findChild<QLabel*>("LogonStatus");
  ASSERT_NE(status, nullptr);
  const QRect status_at(status->mapTo(&window, QPoint(0, 0)), status->size());
  // Balloons are found by object name; any that are visible must not cover the status label.
  for (QLabel* balloon : window.findChildren<QLabel*>("balloon")) {
    if (balloon->isVisible()) EXPECT_FALSE(balloon->geometry().intersects(status_at));
  }
  // The to-do topic changes with each logon; the links above it stay put,
  // so a click meant for one never lands on another.
  auto links_stayed = [&] {
    // Ten passes of event processing let any layout change from the new logon take effect before
    // the position is compared.
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
    return first_link->mapTo(&window, QPoint(0, 0)) == link_at;
  };
  EXPECT_TRUE(links_stayed());

  window.SetLoggedOn(admin);
  for (int id : user_commands) EXPECT_TRUE(enabled(id)) << id;
  for (int id : admin_commands) EXPECT_TRUE(enabled(id)) << id;
  EXPECT_TRUE(window.ExplorerTaskWidget(kCmdReportTaxes)->isEnabled());
  EXPECT_GT(window.todo_view().tasks.size(), 1u);
  EXPECT_TRUE(links_stayed());

  // Logging off withdraws the administrator commands and restores the Log On text.
  window.SetLoggedOn("");
  for (int id : admin_commands) EXPECT_FALSE(enabled(id)) << id;
  EXPECT_EQ(window.CommandAction(kCmdLogOn)->text(), "Log On ...");
}

TEST_F(ShellTest, ExplorerBarSettingAndClosePrompt) {
  MakeBusiness();
  MainWindow window(prompter_);
  ASSERT_TRUE(window.Initialize());
  window.show();
  EXPECT_TRUE(window.explorer_bar()->isVisible());
  window.RunCommand(kCmdExplorerBar);
  EXPECT_FALSE(window.explorer_bar()->isVisible());
  // Hiding the explorer bar is saved in the user settings, not only applied to the widget.
  EXPECT_FALSE(ExplorerBarShown(UserSettings())) << "the choice is remembered";

  // The first close is answered with Cancel and must leave the window open; the second, answered
  // "Continue in Background", only hides it.
  prompter_.Answer("Cancel");
  window.close();
  EXPECT_TRUE(window.isVisible());
  prompter_.Answer("Continue in Background");
  window.close();
  EXPECT_FALSE(window.isVisible()) << "hidden, not ended";
  ASSERT_EQ(prompter_.log().size(), 2u);
  // Each log entry is the prompt's title, text and buttons, joined by " | " after a "?" marker.
  EXPECT_EQ(prompter_.log()[0],
            "? Confirm Exit | Do you want Zentil Point of Sale Software to continue working in "
            "the background? | Continue in Background | Close Program | Cancel");
  // The tray's Open command shows the hidden window again.
  window.RunCommand(kCmdTrayOpen);
  EXPECT_TRUE(window.isVisible());
}

TEST_F(ShellTest, RequestSocketRoundTrip) {
  MakeBusiness();
  MainWindow window(prompter_);
  ASSERT_TRUE(window.Initialize());
  std::vector<std::string> imported;
  // The importer hook records each path instead of importing a file.
  window.SetTransactionImporter([&](const std::string& path) { imported.push_back(path); });
  MessageServer instance;
  MessageServer requests;
  ASSERT_EQ(instance.Listen(InstanceSocketPath()), MessageServer::ListenResult::kListening);
  ASSERT_EQ(requests.Listen(RequestSocketPath()), MessageServer::ListenResult::kListening);
  // From here on the window answers both sockets through its own event loop.
  ASSERT_TRUE(ServeMainWindow(window, instance, requests));

  auto ask = [&](std::vector<std::string> args, std::string* text) {
    // SendRequest blocks, so it runs on another thread while this one pumps events; otherwise the
    // window could never answer and the call would wait until its 5000 ms timeout.
    auto reply =
        std::async(std::launch::async, [args, text] { return SendRequest(args, text, 5000); });
    EXPECT_TRUE(PumpUntil(
        [&] { return reply.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    return reply.get();
  };
  std::string text;
  EXPECT_EQ(ask({"-testapi", "hello"}, &text), 0);
  EXPECT_EQ(text, "API Test OK [hello].");
  // An unknown flag makes the reply -1 with a message, but the --createtransaction before it has
  // already been handled.
  EXPECT_EQ(ask({"--createtransaction", "/tmp/sale.xml", "-x"}, &text), -1);
  EXPECT_EQ(text, "Unknown Command: -x");
  EXPECT_EQ(imported, std::vector<std::string>{"/tmp/sale.xml"}) << "the file is still imported";

  // A malformed request is dropped without an answer; the next one is served.
  auto junk = std::async(std::launch::async, [] {
    std::string reply;
    return SendMessage(RequestSocketPath(), std::string("\x78\x56\x34\x12\0\0\0\0\x09\0\0\0", 12),
                       &reply, 1 << 16, 5000);
  });
  EXPECT_TRUE(PumpUntil(
      [&] { return junk.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  // No reply comes back, so SendMessage reports failure.
  EXPECT_FALSE(junk.get());
  // The server still serves the next request: an empty argument list is answered with -2.
  EXPECT_EQ(ask({}, &text), -2);
  EXPECT_EQ(text, "Command Not Specified.");
}

// Ten peers that connect to each socket and say nothing never hold up the
// window: a request is answered and a second start's arguments arrive at once.
TEST_F(ShellTest, IdleConnectionsDoNotFreezeTheWindow) {
  MakeBusiness();
  MainWindow window(prompter_);
  ASSERT_TRUE(window.Initialize());
  MessageServer instance;
  MessageServer requests;
  ASSERT_EQ(instance.Listen(InstanceSocketPath()), MessageServer::ListenResult::kListening);
  ASSERT_EQ(requests.Listen(RequestSocketPath()), MessageServer::ListenResult::kListening);
  ASSERT_TRUE(ServeMainWindow(window, instance, requests));
  std::vector<int> idle;
  // Ten silent connections are opened on each of the two sockets, twenty in all, and kept open
  // while the real request is made.
  for (const std::string& path : {InstanceSocketPath(), RequestSocketPath()}) {
    for (int i = 0; i < 10; ++i) {
      int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
      sockaddr_un address = {};
      address.sun_family = AF_UNIX;
      std::strcpy(address.sun_path, path.c_str());
      ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
      idle.push_back(fd);
    }
  }
  std::string text;
  // A 1000 ms limit, tighter than elsewhere, so a request stuck behind the idle peers fails
  // quickly.
  auto reply = std::async(std::launch::async, [&text] {
    return SendRequest({"-testapi", "busy"}, &text, 1000);
  });
  EXPECT_TRUE(PumpUntil(
      [&] { return reply.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  EXPECT_EQ(reply.get(), 0);
  EXPECT_EQ(text, "API Test OK [busy].");

  const std::vector<std::string> args = {"zentil", "-version"};
  ASSERT_TRUE(ForwardCommandLine(args));
  // The forwarded arguments must reach the window while all the idle connections are still open.
  EXPECT_TRUE(PumpUntil([&] { return window.last_forwarded() == args; }));
  for (int fd : idle) close(fd);
}

TEST_F(ShellTest, SecondStartForwardsItsArguments) {
  MakeBusiness();
  MainWindow window(prompter_);
  ASSERT_TRUE(window.Initialize());
  MessageServer instance;
  MessageServer requests;
  ASSERT_EQ(instance.Listen(InstanceSocketPath()), MessageServer::ListenResult::kListening);
  // Only the instance socket is listened on here; forwarding goes through it.
  ServeMainWindow(window, instance, requests);

  // The real program started a second time, when it is built next to zentilctl.
  std::string program;
  // The program path is taken from zentilctl's folder: "/build/zentilctl" becomes "/build/zentil".
  // Without a slash, rfind gives npos, npos + 1 wraps to 0, and the prefix is empty.
  if (const char* ctl = std::getenv("ZENTILCTL")) {
    program = std::string(ctl);
    program = program.substr(0, program.rfind('/') + 1) + "zentil";
  }
  const std::vector<std::string> args = {program.empty() ? "zentil" : program, "-version",
                                         "--createtransaction", "/tmp/b.xml"};
  // The real second start runs only when that file exists and is executable; otherwise the same
  // arguments are forwarded from within the test.
  if (!program.empty() && access(program.c_str(), X_OK) == 0) {
    auto exit_code = std::async(std::launch::async, [&] {
      // The fork runs on a worker thread so this thread can keep pumping events while the child
      // forwards and exits; exit status 127 marks a failed exec.
      pid_t child = fork();
      if (child == 0) {
        execl(program.c_str(), program.c_str(), "-version", "--createtransaction", "/tmp/b.xml",
              nullptr);
        _exit(127);
      }
      int status = 0;
      waitpid(child, &status, 0);
      // The child's exit status, or -1 if it did not exit normally.
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    });
    EXPECT_TRUE(PumpUntil([&] { return !window.last_forwarded().empty(); }));
    EXPECT_EQ(exit_code.get(), 0) << "the second start ends after forwarding";
  } else {
    ASSERT_TRUE(ForwardCommandLine(args));
    EXPECT_TRUE(PumpUntil([&] { return !window.last_forwarded().empty(); }));
  }
  // The forwarded list is the whole command line, with the program path first.
  EXPECT_EQ(window.last_forwarded(), args);
  EXPECT_TRUE(window.isVisible()) << "the running window comes to the front";
}

}  // namespace
}  // namespace zentil
