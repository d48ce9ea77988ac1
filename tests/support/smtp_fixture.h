// A real SMTP server process for the mail tests (aiosmtpd from Debian's
// python3-aiosmtpd, started on a free loopback port and stopped with the
// object), a certificate made at test time, and a progress that records.
#ifndef ZENTIL_TESTS_SUPPORT_SMTP_FIXTURE_H_
#define ZENTIL_TESTS_SUPPORT_SMTP_FIXTURE_H_

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "mail/smtp_client.h"
#include "support/test_env.h"

extern char** environ;

namespace zentil {

using testing::ReadFile;
using testing::TempDir;

class RecordingProgress : public MailProgress {
 public:
  void Show(const std::string& text) override { shown.push_back(text); }
  std::string last() const { return shown.empty() ? "" : shown.back(); }
  std::vector<std::string> shown;
};

// A port on loopback that nothing listens on.
inline int RefusedPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

// aiosmtpd started by the test on a free port, stopped with it.
class RealSmtpServer {
 public:
  explicit RealSmtpServer(std::vector<std::string> options = {}) {
    std::vector<std::string> argv = {
        "/usr/bin/python3", std::string(ZENTIL_TESTS_DIR) + "/support/smtp_server.py", out_.path()};
    argv.insert(argv.end(), options.begin(), options.end());
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    EXPECT_EQ(posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    FILE* in = fdopen(fds[0], "r");
    char line[64] = {};
    if (std::fgets(line, sizeof line, in) != nullptr) std::sscanf(line, "PORT %d", &port_);
    std::fclose(in);
    EXPECT_GT(port_, 0) << "the SMTP server did not start (python3-aiosmtpd installed?)";
  }
  ~RealSmtpServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
  }
  int port() const { return port_; }
  std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
  // The text and envelope of the n-th accepted message ("" when none).
  std::string Message(int n) const { return Read(std::to_string(n) + ".eml"); }
  std::string Envelope(int n) const { return Read(std::to_string(n) + ".env"); }
  int Count() const {
    int n = 0;
    while (std::filesystem::exists(out_.Sub(std::to_string(n + 1) + ".eml"))) ++n;
    return n;
  }

 private:
  std::string Read(const std::string& name) const {
    return std::filesystem::exists(out_.Sub(name)) ? ReadFile(out_.Sub(name)) : "";
  }
  TempDir out_;
  pid_t pid_ = -1;
  int port_ = 0;
};

// A certificate for 127.0.0.1 made now with the openssl tool.
struct SelfSignedCert {
  SelfSignedCert() {
    const std::string command =
        "openssl req -x509 -newkey rsa:2048 -nodes -keyout '" + key() + "' -out '" + cert() +
        "' -days 1 -subj /CN=localhost -addext 'subjectAltName=DNS:localhost,IP:127.0.0.1' "
        ">/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
  }
  std::string cert() const { return dir.Sub("cert.pem"); }
  std::string key() const { return dir.Sub("key.pem"); }
  TempDir dir;
};

}  // namespace zentil

#endif  // ZENTIL_TESTS_SUPPORT_SMTP_FIXTURE_H_
