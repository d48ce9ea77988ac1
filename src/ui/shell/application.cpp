#include "ui/shell/application.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPixmap>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "backup/restore.h"
#include "mail/mail_send.h"
#include "people/administrator_account.h"
#include "people/staff.h"
#include "sales/sale_follow_up.h"
#include "sales/transaction_store.h"
#include "shell/command_line.h"
#include "shell/local_socket.h"
#include "shell/request_block.h"
#include "shell/request_client.h"
#include "shell/request_handler.h"
#include "shell/startup.h"
#include "store/record.h"
#include "store/table.h"
#include "ui/common/balloon.h"
#include "ui/common/qt_prompter.h"
#include "ui/options/startup_wizards.h"
#include "ui/people/logon_dialog.h"
#include "ui/shell/main_window.h"
#include "ui/shell/socket_listener.h"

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
  // A restore that died part-way is settled before anything reads the data.
  RecoverInterruptedRestore(PrimaryDataFolder());
  InstallErrorMailer();  // logged errors go to the EmailErrors address, when one is set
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
  const int code = app.exec();
  // The last sale's stock queue and usage dates are written before the end.
  FinishSaleFollowUps();
  return code;
}

}  // namespace zentil
