// A network receipt printer on loopback for tests: a listener of the test's
// own that takes one job and keeps its bytes.
#ifndef ZENTIL_TESTS_SUPPORT_FAKE_PRINTER_H_
#define ZENTIL_TESTS_SUPPORT_FAKE_PRINTER_H_

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace zentil::testing {

// Accepts one connection (within 5 s) and keeps every byte until the sender
// closes.
class FakePrinter {
 public:
  FakePrinter() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    EXPECT_EQ(listen(fd_, 1), 0);
    thread_ = std::thread([this] {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 5000) != 1) return;
      int client = accept(fd_, nullptr, nullptr);
      char buffer[4096];
      ssize_t got;
      while ((got = read(client, buffer, sizeof buffer)) > 0) bytes_.append(buffer, got);
      close(client);
    });
  }
  ~FakePrinter() {
    if (thread_.joinable()) thread_.join();
    close(fd_);
  }
  int port() const { return port_; }
  // Everything received, once the job is over.
  const std::string& Received() {
    if (thread_.joinable()) thread_.join();
    return bytes_;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::string bytes_;
};

}  // namespace zentil::testing

#endif  // ZENTIL_TESTS_SUPPORT_FAKE_PRINTER_H_
