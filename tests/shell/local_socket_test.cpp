// The instance and request sockets with real sockets, a real client thread
// and, where the test runs as root, a real process of another user.
#include "shell/local_socket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <future>
#include <vector>

#include "shell/command_line.h"
#include "shell/request_block.h"
#include "shell/request_client.h"
#include "shell/request_handler.h"
#include "support/test_env.h"

namespace zentil {
namespace {

class LocalSocketTest : public testing::ZentilTest {
 protected:
  // Points XDG_RUNTIME_DIR at a 0700 folder under the test root, so both socket paths land there
  // (request.sock inside its zentil folder) and no real session's sockets are touched.
  void SetUp() override {
    ZentilTest::SetUp();
    runtime_ = root() + "/run";
    mkdir(runtime_.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
  }

  // Waits for a connection and serves it as the request window does.
  bool ServeRequest(MessageServer& server, int* handled = nullptr) {
    // Waits up to 5 s for the listening socket to become readable and returns false if nobody
    // connected. The callback returns nullopt to send no answer, so a message DecodeRequest
    // rejects is dropped before handled is counted. A decoded request goes through HandleRequest
    // with main-window commands whose import does nothing.
    pollfd entry = {server.fd(), POLLIN, 0};
    if (poll(&entry, 1, 5000) != 1) return false;
    return server.ServeOne(
        kMaxRequestBytes, [&](std::string_view message) -> std::optional<std::string> {
          std::optional<Request> request = DecodeRequest(message);
          if (!request) return std::nullopt;
          if (handled != nullptr) ++*handled;
          return EncodeResponse(HandleRequest(request->args, [](const auto& args) {
            return RunMainWindowCommands(args, [](const std::string&) {});
          }));
        });
  }

  std::string runtime_;
};

TEST_F(LocalSocketTest, RequestRoundTrip) {
  MessageServer server;
  ASSERT_EQ(server.Listen(RequestSocketPath()), MessageServer::ListenResult::kListening);
  EXPECT_EQ(RequestSocketPath(), runtime_ + "/zentil/request.sock");
  struct Case {
    std::vector<std::string> args;
    int result;
    std::string text;
  } cases[] = {
      {{"-testapi", "hello"}, 0, "API Test OK [hello]."},
      {{}, -2, "Command Not Specified."},
      {{"--createtransaction", "/tmp/sale.xml", "-x"}, -1, "Unknown Command: -x"},
  };
  for (const Case& c : cases) {
    std::string text;
    // SendRequest blocks until answered, so it runs on its own thread while this thread serves
    // exactly one connection; client.get() then yields its result.
    auto client = std::async(std::launch::async, [&] { return SendRequest(c.args, &text, 5000); });
    EXPECT_TRUE(ServeRequest(server));
    EXPECT_EQ(client.get(), c.result);
    EXPECT_EQ(text, c.text);
  }
}

TEST_F(LocalSocketTest, MalformedAndOversizedRequestsGetNoAnswer) {
  MessageServer server;
  ASSERT_EQ(server.Listen(RequestSocketPath()), MessageServer::ListenResult::kListening);
  int handled = 0;
  // A 12-byte header whose count field claims 5 arguments with none following, a message shorter
  // than any header, and one byte over the size limit; none may reach the handler or get a reply.
  for (const std::string& junk : {std::string("\x78\x56\x34\x12\0\0\0\0\x05\0\0\0", 12),
                                  std::string("short"), std::string(kMaxRequestBytes + 1, 'x')}) {
    std::string reply;
    auto client = std::async(std::launch::async, [&] {
      return SendMessage(RequestSocketPath(), junk, &reply, kResponseBlockBytes, 5000);
    });
    ServeRequest(server, &handled);
    EXPECT_FALSE(client.get());
    EXPECT_TRUE(reply.empty());
  }
  EXPECT_EQ(handled, 0);
  // The server still answers afterwards.
  std::string text;
  auto client = std::async(std::launch::async, [&] { return SendRequest({"-version"}, &text); });
  EXPECT_TRUE(ServeRequest(server));
  EXPECT_EQ(client.get(), 0);
  EXPECT_EQ(text, VersionText());
}

TEST_F(LocalSocketTest, NoServerMeansNotDelivered) {
  std::string text;
  // Even when undelivered, SendRequest leaves explanatory text, and ForwardCommandLine reports
  // false when no first instance is listening.
  EXPECT_EQ(SendRequest({"-testapi", "x"}, &text, 1000), kRequestNotDelivered);
  EXPECT_FALSE(text.empty());
  EXPECT_FALSE(ForwardCommandLine({"zentil"}));
}

TEST_F(LocalSocketTest, SecondInstanceForwardsItsCommandLine) {
  MessageServer first;
  ASSERT_EQ(first.Listen(InstanceSocketPath()), MessageServer::ListenResult::kListening);
  MessageServer second;
  // A second Listen on a live socket reports kInUse rather than taking the path over, unlike the
  // leftover-file case below.
  EXPECT_EQ(second.Listen(InstanceSocketPath()), MessageServer::ListenResult::kInUse);
  // The probe of the second start reaches the first as an empty connection.
  first.ServeOne(
      kForwardedBlockBytes, [](std::string_view) { return std::nullopt; }, 100);

  ASSERT_TRUE(ForwardCommandLine({"/usr/bin/zentil", "--createtransaction", "/tmp/a.xml"}));
  std::vector<std::string> received;
  EXPECT_TRUE(first.ServeOne(kForwardedBlockBytes, [&](std::string_view message) {
    // value_or puts "bad" in place of a failed decode, so a decode failure shows up in the
    // comparison.
    received = DecodeForwardedCommandLine(message).value_or(std::vector<std::string>{"bad"});
    return std::nullopt;
  }));
  EXPECT_EQ(received,
            (std::vector<std::string>{"/usr/bin/zentil", "--createtransaction", "/tmp/a.xml"}));
}

// Connects to `path` and sends nothing; -1 when no connection was made.
int IdleConnection(const std::string& path) {
  // SOCK_SEQPACKET, like the server's socket, since a Unix socket connect to a listener of another
  // type fails.
  int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, path.c_str());
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Peers that connect and say nothing neither delay a request behind them nor
// stay connected past their short deadline.
TEST_F(LocalSocketTest, IdleConnectionsDoNotHoldUpARequest) {
  MessageServer server;
  ASSERT_EQ(server.Listen(RequestSocketPath()), MessageServer::ListenResult::kListening);
  // MessageListener serves in the background: nothing here calls ServeOne, yet the request below
  // is answered. Undecodable messages get Reply(nullopt), so no answer is sent.
  MessageListener listener(server, kMaxRequestBytes, [](std::shared_ptr<ReceivedMessage> m) {
    std::optional<Request> request = DecodeRequest(m->message());
    if (!request) return m->Reply(std::nullopt);
    m->Reply(EncodeResponse(HandleRequest(request->args, [](const auto& args) {
      return RunMainWindowCommands(args, [](const std::string&) {});
    })));
  });
  std::vector<int> idle;
  for (int i = 0; i < 10; ++i) idle.push_back(IdleConnection(RequestSocketPath()));
  for (int fd : idle) ASSERT_GE(fd, 0);

  // Well inside one idle connection's deadline, let alone ten of them.
  std::string text;
  EXPECT_EQ(SendRequest({"-testapi", "hello"}, &text, 400), 0);
  EXPECT_EQ(text, "API Test OK [hello].");

  for (int fd : idle) {
    pollfd entry = {fd, POLLIN, 0};
    // The server must close each idle connection within 5 s; recv returning 0 then means end of
    // stream, not a pending byte.
    ASSERT_EQ(poll(&entry, 1, 5000), 1) << "an idle connection is closed after its deadline";
    char byte;
    EXPECT_EQ(recv(fd, &byte, 1, MSG_DONTWAIT), 0);
    close(fd);
  }
}

TEST_F(LocalSocketTest, LeftoverSocketFileIsReplaced) {
  const std::string path = InstanceSocketPath();
  {
    int fd = socket(AF_UNIX, SOCK_SEQPACKET, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    // bind alone creates the file at path; with no listen, nothing answers on it.
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    close(fd);  // the file stays behind, as after a crash
  }
  MessageServer server;
  // Listen takes over the path despite the stale file, and Close unlinks it.
  EXPECT_EQ(server.Listen(path), MessageServer::ListenResult::kListening);
  server.Close();
  struct stat st;
  EXPECT_NE(lstat(path.c_str(), &st), 0) << "closing removes the socket file";
}

TEST_F(LocalSocketTest, RuntimeFolderOpenToOthersIsNotUsed) {
  ASSERT_FALSE(InstanceSocketPath().empty());
  // Once the zentil folder is readable by others, both path functions return empty, and sends fail
  // as undelivered instead of using the folder.
  chmod((runtime_ + "/zentil").c_str(), 0755);
  EXPECT_EQ(InstanceSocketPath(), "");
  EXPECT_EQ(RequestSocketPath(), "");
  std::string text;
  EXPECT_EQ(SendRequest({"-version"}, &text, 500), kRequestNotDelivered);
}

TEST_F(LocalSocketTest, PeerOfAnotherUserIsRefused) {
  if (getuid() != 0) GTEST_SKIP() << "needs root to run a client as another user";
  // A folder the other user can reach, so only the peer check stands in the way.
  const std::string open_folder = root() + "/open";
  // Opens the test root and a 0777 folder so the unprivileged child can reach the socket; chmod
  // follows mkdir because the umask may narrow mkdir's mode.
  mkdir(open_folder.c_str(), 0777);
  chmod(root().c_str(), 0755);
  chmod(open_folder.c_str(), 0777);
  const std::string path = open_folder + "/request.sock";
  MessageServer server;
  ASSERT_EQ(server.Listen(path), MessageServer::ListenResult::kListening);
  // The socket file itself is made world-writable, which connecting to a Unix socket path
  // requires.
  chmod(path.c_str(), 0777);

  pid_t child = fork();
  if (child == 0) {
    // Distinct exit codes tell apart where the child failed: 2 when dropping privileges, 3 when
    // connecting, 4 when it got a reply; 0 only when the server hung up.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    int fd = socket(AF_UNIX, SOCK_SEQPACKET, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) _exit(3);
    std::string block = EncodeRequest({1, {"-testapi", "intruder"}});
    send(fd, block.data(), block.size(), 0);
    char reply[16];
    // The server hangs up without an answer: end of stream, or a reset when it
    // closed with our request still unread.
    _exit(recv(fd, reply, sizeof(reply), 0) <= 0 ? 0 : 4);
  }
  int handled = 0;
  // The server refuses the peer before any decoding, so ServeRequest returns false and no request
  // is counted.
  EXPECT_FALSE(ServeRequest(server, &handled));
  EXPECT_EQ(handled, 0);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace zentil
