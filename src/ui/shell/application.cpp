#include "ui/shell/application.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPixmap>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "app/command_line.h"
#include "app/local_socket.h"
#include "app/request_block.h"
#include "app/request_client.h"
#include "app/request_handler.h"
#include "app/startup.h"
#include "people/administrator_account.h"
#include "people/staff.h"
#include "store/record.h"
#include "store/table.h"
#include "ui/common/balloon.h"
#include "ui/common/qt_prompter.h"
#include "ui/common/screenshot_camera.h"
#include "ui/sales/list_screenshots.h"
#include "ui/sales/sales_screenshots.h"
#include "ui/shell/logon_dialog.h"
#include "ui/shell/main_window.h"
#include "ui/shell/socket_listener.h"
#include "ui/shell/startup_wizards.h"

namespace zentil {
namespace {

std::vector<std::string> Arguments(int argc, char** argv) {
  // The system has already split the command line into argv.
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.emplace_back(argv[i]);
  return args;
}

}  // namespace

bool ServeMainWindow(MainWindow& window, MessageServer& instance, MessageServer& requests) {
  new SocketListener(
      instance, kForwardedBlockBytes,
      [&window](std::string_view message) -> std::optional<std::string> {
        // Only a block of exactly the documented size is accepted.
        if (auto args = DecodeForwardedCommandLine(message)) {
          window.ReceiveForwardedCommandLine(*args);
        }
        return std::nullopt;
      },
      &window);
  if (requests.fd() >= 0) {
    new SocketListener(
        requests, kMaxRequestBytes,
        [&window](std::string_view message) -> std::optional<std::string> {
          std::optional<Request> request = DecodeRequest(message);
          if (!request) return std::nullopt;  // malformed: no response at all
          Response response = HandleRequest(
              request->args, [&window](const auto& args) { return window.HandleCommands(args); });
          return EncodeResponse(response);
        },
        &window);
  }
  return instance.fd() >= 0;
}

int RunDesktop(int argc, char** argv) {
  const std::vector<std::string> args = Arguments(argc, argv);
  if (args.size() >= 3 && args[1] == "--screenshots") {
    QApplication app(argc, argv);
    const int written = RenderScreenshots(QString::fromStdString(args[2]));
    std::printf("%d screenshots written to %s\n", written, args[2].c_str());
    return written > 0 ? 0 : 1;
  }

  // One instance per user: a second start hands its command line over and ends.
  MessageServer instance;
  const std::string instance_path = InstanceSocketPath();
  MessageServer::ListenResult listening = instance.Listen(instance_path);
  if (listening == MessageServer::ListenResult::kInUse) {
    return ForwardCommandLine(args) ? 0 : 1;
  }
  if (listening == MessageServer::ListenResult::kError) {
    std::fprintf(stderr,
                 "zentil: cannot use the runtime folder for %s; requests from other programs "
                 "are not available in this session.\n",
                 instance_path.empty() ? "sockets" : instance_path.c_str());
  }

  QApplication app(argc, argv);
  QApplication::setApplicationName("Zentil");
  QApplication::setQuitOnLastWindowClosed(false);
  QtPrompter prompter;
  MainWindow window(prompter);
  prompter.set_parent(&window);

  MessageServer requests;
  if (instance.fd() >= 0) requests.Listen(RequestSocketPath());
  ServeMainWindow(window, instance, requests);

  if (!window.Initialize()) return 0;
  window.show();
  QTimer::singleShot(0, &window, [&window, args] {
    window.ShowLogonDialog();
    // The first start's own "--createtransaction FILE" pairs run as a second
    // start's would.
    for (size_t i = 1; i < args.size(); ++i) {
      if (args[i] != kCreateTransactionSwitch) continue;
      std::vector<std::string> pair = {args[i]};
      if (i + 1 < args.size()) pair.push_back(args[++i]);
      Response response = window.HandleCommands(pair);
      if (response.result != kResultSuccess)
        std::fprintf(stderr, "zentil: %s\n", response.text.c_str());
    }
  });
  return app.exec();
}

namespace {

void AddSalesperson(const std::string& folder, const char* first, const char* last) {
  Record staff;
  staff.New(TablePath(folder, kStaffTable));
  staff.SetText(kStaffFirstNameField, first);
  staff.SetText(kStaffLastNameField, last);
  staff.SetInt(kStaffPrivilegesField, kSalespersonLevel);
  staff.Flush();
}

}  // namespace

int RenderScreenshots(const QString& folder) {
  QDir().mkpath(folder);
  const QString data = QDir(folder).filePath(".zentil-screenshot-data");
  QDir(data).removeRecursively();
  setenv("ZENTIL_APPDATA", QDir(data).filePath("appdata").toUtf8().constData(), 1);
  setenv("ZENTIL_CONFIG", QDir(data).filePath("config").toUtf8().constData(), 1);
  ScreenshotCamera shooter(folder);
  FirstButtonPrompter canned;
  const std::string primary = PrimaryDataFolder();

  // First run: the Quick Start wizard, its refusal balloon and the second page.
  {
    StartupWizardDialog wizard(StartupWizard::kQuickStart, primary, canned);
    shooter.Shoot(&wizard, "01-quick-start-step1");
    wizard.business_page()->validatePage();
    shooter.Shoot(&wizard, "02-quick-start-step1-balloon");
    wizard.business_page()->name_box()->setText("Corner Grocery");
    wizard.business_page()->number_box()->setText("ABN 12 345 678");
    wizard.business_page()->address_box()->setPlainText("12 High Street\nSpringfield");
    wizard.business_page()->contact_box()->setPlainText("555 123 4567");
    wizard.next();
    AdministratorPage* admin = wizard.administrator_page();
    admin->first_name_box()->setText("Ada");
    admin->last_name_box()->setText("Owner");
    admin->email_box()->setText("ada@example.com");
    admin->password_box()->setText("secret");
    admin->verify_box()->setText("secrets");
    admin->validatePage();
    shooter.Shoot(&wizard, "03-quick-start-step2-balloon");
    admin->verify_box()->setText("secret");
    wizard.SaveResults();
  }
  {
    StartupWizardDialog wizard(StartupWizard::kAdministrator, primary, canned);
    shooter.Shoot(&wizard, "04-administrator-wizard");
  }
  AddSalesperson(primary, "Sam", "Seller");

  // Logon dialog, and its refusal of a wrong password.
  DesktopMailSender mail;
  {
    LogonDialog logon(primary, canned, mail);
    shooter.Shoot(&logon, "05-logon");
    logon.password_box()->setText("wrong");
    logon.logon_button()->click();
    shooter.Shoot(&logon, "06-logon-wrong-password");
  }

  // The main window at each logon level.
  {
    MainWindow window(canned);
    window.Initialize();
    shooter.Shoot(&window, "07-main-window-logged-off");
    window.SetLoggedOn("1");
    shooter.Shoot(&window, "08-main-window-administrator");
    std::string seller;
    for (const StaffMember& member : AllStaff(primary)) {
      if (!member.root) seller = member.key;
    }
    window.SetLoggedOn(seller);
    shooter.Shoot(&window, "09-main-window-salesperson");
    window.tray_menu()->adjustSize();
    shooter.Shoot(window.tray_menu(), "10-tray-menu");
    window.tray_menu()->hide();
    window.hide();
  }

  // Message boxes the shell asks.
  const struct {
    const char* name;
    const char* title;
    std::string text;
    std::vector<std::string> buttons;
    PromptIcon icon;
  } boxes[] = {
      {"11-confirm-exit",
       "Confirm Exit",
       "Do you want Zentil Point of Sale Software to continue working in the background?",
       {"Continue in Background", "Close Program", "Cancel"},
       PromptIcon::kQuestion},
      {"12-wizard-cancelled",
       kWizardCancelledTitle,
       ApplyQuickStartCancelled(primary),
       {},
       PromptIcon::kInformation},
      {"13-data-update",
       "Data Update",
       "Zentil needs to update the database to the current version.\r\n\r\nIt is recommended "
       "that you back up your data before continuing.",
       {"Backup", "Skip Backup", "Exit Zentil"},
       PromptIcon::kQuestion},
  };
  for (const auto& box : boxes) {
    std::unique_ptr<QMessageBox> shown =
        QtPrompter::MakeBox(box.title, box.text, box.buttons, box.icon, nullptr);
    shooter.Shoot(shown.get(), box.name);
    shown->hide();
  }
  return shooter.written() + RenderSalesScreenshots(folder, primary) +
         RenderListScreenshots(folder, primary);
}

}  // namespace zentil
