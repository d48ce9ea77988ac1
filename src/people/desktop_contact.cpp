/*
 * Starts the desktop's xdg-email and xdg-open helpers to compose a mail or dial a number. Both
 * launchers clean their input and hand it to RunHelper. RunHelper spawns the program directly with
 * posix_spawnp, so each argument reaches it unchanged, then waits for its exit status.
 */
#include "people/desktop_contact.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <vector>

#include "people/email_address.h"

extern char** environ;

namespace zentil {

bool RunHelper(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> storage;
  storage.push_back(program);
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The argv entries point into storage, which must outlive the spawn; posix_spawnp takes a
  // null-terminated array of char*.
  for (std::string& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
    return false;
  }
  int status = 0;
  // waitpid is retried when a signal interrupts it. Any other error counts as failure.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool XdgMailClientLauncher::OpenNewMessage(const std::string& address) {
  if (!IsValidEmailList(address)) return false;
  // Each address is its own argument.
  std::vector<std::string> args;
  size_t i = 0;
  while (i < address.size()) {
    const size_t start = address.find_first_not_of(" \t,", i);
    if (start == std::string::npos) break;
    size_t end = address.find_first_of(" \t,", start);
    if (end == std::string::npos) end = address.size();
    args.push_back(address.substr(start, end - start));
    if (args.back().front() == '-') return false;  // would read as an option
    i = end;
  }
  return RunHelper("xdg-email", args);
}

bool XdgPhoneDialer::Dial(const std::string& number) {
  std::string dialable;
  for (char c : number) {
    if ((c >= '0' && c <= '9') || c == '+' || c == '*' || c == '#') {
      dialable += c;
    } else if (c == ' ' || c == '-' || c == '.' || c == '(' || c == ')') {
      // Runs of separators collapse into one "-", and none is added before the first kept
      // character. E.g. "(01) 23-45" becomes "01-23-45".
      if (!dialable.empty() && dialable.back() != '-') dialable += '-';
    }
  }
  while (!dialable.empty() && dialable.back() == '-') dialable.pop_back();
  if (dialable.find_first_of("0123456789") == std::string::npos) return false;
  // "#" would start a fragment in the link.
  std::string link = "tel:";
  for (char c : dialable) link += c == '#' ? std::string("%23") : std::string(1, c);
  return RunHelper("xdg-open", {link});
}

}  // namespace zentil
