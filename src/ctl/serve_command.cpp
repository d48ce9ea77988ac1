/*
 * Runs the program as a background service. Stored web settings are read first, and --port and
 * --address override them for this run only. SIGTERM and SIGINT are blocked before any server
 * thread starts, and an automatic start waits for a delay from the machine settings. The
 * LinkServer is started only when web access is on, and then the thread waits in sigwait until one
 * of those signals arrives and stops the server. Exit codes are 2 for bad arguments, 1 when the
 * port cannot be opened, and 0 after a signal.
 */
#include "ctl/serve_command.h"

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "link/link_server.h"
#include "link/link_settings.h"
#include "log/activity_log.h"
#include "store/settings_store.h"

namespace zentil {

int RunServe(const std::vector<std::string>& args, const std::string& primary, std::FILE* out,
             std::FILE* err) {
  WebServerSettings web = LoadWebServerSettings();
  bool manual = false;
  for (size_t i = 0; i < args.size(); ++i) {
    // Both the double-dash and the single-dash spelling are accepted.
    if (args[i] == "--manual" || args[i] == "-manual") {
      manual = true;
    } else if (args[i] == "--port" && i + 1 < args.size()) {
      char* end = nullptr;
      // The end pointer rejects trailing text, so "80x" is refused; the accepted range is 0 to
      // 65535 inclusive.
      long port = std::strtol(args[++i].c_str(), &end, 10);
      if (*end != '\0' || port < 0 || port > 65535) {
        std::fprintf(err, "zentilctl: serve: \"%s\" is not a port\n", args[i].c_str());
        return 2;
      }
      web.port = static_cast<int>(port);
    } else if (args[i] == "--address" && i + 1 < args.size()) {
      web.address = args[++i];
    } else {
      std::fprintf(err, "zentilctl: serve: unknown argument \"%s\"\n", args[i].c_str());
      return 2;
    }
  }
  // The signals that end the service are taken by sigwait below, before any
  // thread starts, so every thread inherits the mask.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  // Without this block, a stop signal would take its default action and end the process before
  // server.Stop could run.
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  if (!manual) {
    // A service started with the computer waits for the rest of it.
    int delay = MachineSettings().GetInt("Service", "Delay", 1000);
    // The delay is in milliseconds and is slept in 200 ms steps, so it is rounded up: 1000 gives 5
    // sleeps, 1100 gives 6 (1200 ms), and 0 or less gives none.
    for (int waited = 0; waited < delay; waited += 200) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  }
  WriteLog("Starting server engine...");
  LinkServer server(primary);
  if (web.enabled) {
    WriteLog("Starting web server...");
    if (!server.Start(web.address, web.port)) {
      std::fprintf(err, "zentilctl: serve: cannot listen on %s port %d\n", web.address.c_str(),
                   web.port);
      WriteLog("Stopping server engine");
      return 1;
    }
    // Prints the port the server reports, not the value that was requested.
    std::fprintf(out, "listening on port %d\n", server.port());
  } else {
    // With web access off, the service still stays up until a stop signal.
    std::fprintf(out, "web access is off; serving nothing\n");
  }
  // Flushed before blocking, so a process reading `out` sees the listening line at once.
  std::fflush(out);
  int signal = 0;
  // Blocks until SIGTERM or SIGINT; which of the two arrived makes no difference.
  sigwait(&stop_signals, &signal);
  WriteLog("Stopping server engine");
  server.Stop();
  return 0;
}

}  // namespace zentil
