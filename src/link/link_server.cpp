/*
 * Serves the link's HTTP GET requests to other programs. "/link-sync" returns the item list of the
 * business whose server key matches the "auth" parameter, while the quantity and location paths
 * only answer that they are not supported. One receive thread accepts connections and gathers each
 * request head under its own deadline. A complete head goes to a detached answering thread, and a
 * shared counter under `mutex` tracks those threads. Stop writes a byte to the stop pipe, joins
 * the receive thread, waits for the counter to reach zero and only then drops the Impl.
 */
#include "link/link_server.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>

#include "link/item_list.h"
#include "link/link_settings.h"
#include "platform/clock.h"
#include "store/table.h"

namespace zentil {
namespace {

constexpr char kMissingKey[] = "Connection rejected -- missing authorization key.";
constexpr char kInvalidKey[] = "Connection rejected -- invalid authorization key.";
constexpr char kNotEnabled[] =
    "Connection rejected -- Application integration not enabled by Zentil.";
// Answers are sent within this many seconds.
constexpr int kAnswerSeconds = 7;

// The primary folder comes first, then the folders BusinessFolders lists. This order matters
// because CheckLinkAccess keeps the first folder that matches.
std::vector<std::string> Businesses(const std::string& primary) {
  std::vector<std::string> folders{primary};
  for (const std::string& folder : BusinessFolders(primary)) folders.push_back(folder);
  return folders;
}

using Steady = std::chrono::steady_clock;

}  // namespace

// Unequal lengths start `diff` at 1 and the shorter text is padded with zeros. For "ab" against
// "abc", the loop runs three times and returns false.
bool ConstantTimeEquals(const std::string& a, const std::string& b) {
  // Walks the longer text whole whatever the contents.
  size_t n = std::max(a.size(), b.size());
  unsigned char diff = a.size() == b.size() ? 0 : 1;
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    diff |= static_cast<unsigned char>(x ^ y);
  }
  return diff == 0;
}

// The loop reads every folder's key, even after a match, and keeps only the first match. Folders
// with an empty key are skipped, so they never match and do not count toward `any_key`. With no
// match the answer is "invalid key" when some folder has a key, else "not enabled".
AccessDecision CheckLinkAccess(const std::string& auth,
                               const std::vector<std::string>& business_folders) {
  AccessDecision decision;
  if (auth.empty()) {
    decision.rejection = kMissingKey;
    return decision;
  }
  bool any_key = false;
  for (const std::string& folder : business_folders) {
    std::string key = LoadLinkSettings(folder).server_auth_key;
    if (key.empty()) continue;
    any_key = true;
    if (ConstantTimeEquals(auth, key) && decision.folder.empty()) decision.folder = folder;
  }
  if (decision.folder.empty()) decision.rejection = any_key ? kInvalidKey : kNotEnabled;
  return decision;
}

// The key is checked before the path, so even the unsupported paths need a valid key. A rejection
// comes back as the body text, and the caller still sends it with status 200.
std::string LinkAnswer(const std::string& path, const std::optional<std::string>& auth, bool test,
                       const std::optional<std::string>& since_seconds,
                       const std::vector<std::string>& business_folders) {
  AccessDecision access = CheckLinkAccess(auth.value_or(""), business_folders);
  if (!access.rejection.empty()) return access.rejection;
  if (path == "/link-quantitychange") return "Quantity Change Not Supported\n";
  if (path == "/link-locreq") return "Locations Not Supported\n";
  if (test) return "Connection test successful.\n";
  std::optional<long> since;
  if (since_seconds) {
    long seconds = 0;
    const std::string& text = *since_seconds;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    // The whole text must be a non-negative decimal. "900" gives 900, while "9x0", "-5" and ""
    // give no value and BuildItemList receives nullopt.
    if (error == std::errc() && end == text.data() + text.size() && seconds >= 0) since = seconds;
  }
  std::string list = BuildItemList(access.folder, since, CurrentClock().Now());
  if (list.empty()) return "No New Items\n";
  return "Connection Accepted\n" + list;
}

namespace {

// A request's head (request line and header lines) must arrive within this
// many milliseconds of the connection, or the connection is closed.
constexpr int kRequestMillis = 1500;
// Longer heads are refused.
constexpr size_t kMaxHeadBytes = 16384;
// Connections still sending their head; past this the oldest one is closed.
constexpr size_t kMaxWaiting = 256;
// Answers being written at once; past this a request is closed unanswered.
constexpr int kMaxAnswering = 64;

// A passed deadline gives 0, never a negative count, because poll treats a negative timeout as
// waiting without end.
int MillisUntil(Steady::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Undoes the percent-encoding of a query ("+" is a space); a "%" not
// followed by two hex digits stays as it is.
std::string Decode(std::string_view text) {
  // `high` and `low` are assigned inside the condition and used only when both digits are hex. For
  // example, "a%2Bb+c" gives "a+b c" and "50%" stays "50%".
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    int high = 0, low = 0;
    if (text[i] == '%' && i + 2 < text.size() && (high = HexDigit(text[i + 1])) >= 0 &&
        (low = HexDigit(text[i + 2])) >= 0) {
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      out += text[i] == '+' ? ' ' : text[i];
    }
  }
  return out;
}

// A request line "GET /path?query HTTP/1.x" taken apart, the query's
// parameters decoded (the first of a repeated name counts).
struct LinkRequest {
  std::string method;
  std::string path;
  std::vector<std::pair<std::string, std::string>> params;

  // A linear search that returns the first pair with the name, so "auth=a&auth=b" gives "a". A
  // name without "=" has the value "", which makes the "test" check a presence check.
  std::optional<std::string> Param(std::string_view name) const {
    for (const auto& [key, value] : params) {
      if (key == name) return value;
    }
    return std::nullopt;
  }
};

// The line needs two spaces, and the third part must start with "HTTP/". For "GET
// /link-sync?auth=k&test HTTP/1.0", the path is "/link-sync" and the parameters are ("auth","k")
// and ("test",""). The path is decoded too, so "/link%2Dsync" compares equal to "/link-sync".
std::optional<LinkRequest> ParseRequestLine(std::string_view line) {
  size_t first = line.find(' ');
  size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
  if (second == std::string_view::npos || line.substr(second + 1).rfind("HTTP/", 0) != 0) {
    return std::nullopt;
  }
  LinkRequest request;
  request.method = line.substr(0, first);
  std::string_view target = line.substr(first + 1, second - first - 1);
  size_t question = target.find('?');
  request.path = Decode(target.substr(0, question));
  if (question == std::string_view::npos) return request;
  std::string_view query = target.substr(question + 1);
  while (!query.empty()) {
    size_t amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    // Empty pieces, as from "&&" or a trailing "&", add no parameter.
    if (pair.empty()) continue;
    size_t equals = pair.find('=');
    request.params.emplace_back(
        Decode(pair.substr(0, equals)),
        equals == std::string_view::npos ? "" : Decode(pair.substr(equals + 1)));
  }
  return request;
}

// Content-Length lets the client know when the whole answer has arrived.
std::string HttpAnswer(const char* status, const std::string& body) {
  return std::string("HTTP/1.1 ") + status +
         "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

}  // namespace

// One thread takes connections and collects their request heads with poll,
// each against its own deadline, so idle connections cost a descriptor and
// nothing else. A whole head goes to a thread of its own, which answers and
// closes. A pipe written at Stop wakes every poll.
struct LinkServer::Impl {
  // `listener` and the pipe ends stay -1 until Start sets them. The destructor closes only the
  // ones that were set.
  int listener = -1;
  int stop_read = -1;
  int stop_write = -1;
  std::mutex mutex;
  std::condition_variable finished;
  // The number of answering threads not yet finished. It is read and written only under `mutex`.
  int answering = 0;

  ~Impl() {
    for (int fd : {listener, stop_read, stop_write}) {
      if (fd >= 0) close(fd);
    }
  }

  struct Waiting {
    int fd;
    Steady::time_point deadline;
    std::string head;
  };

  // `polled` holds the stop pipe at index 0, the listener at 1, and each waiting connection at i +
  // 2. With nothing waiting the timeout is -1, so poll blocks until a stop or a new connection.
  // Otherwise it wakes at the nearest deadline.
  void Receive(const std::string& primary) {
    std::vector<Waiting> waiting;
    std::vector<pollfd> polled;
    while (true) {
      polled.clear();
      polled.push_back({stop_read, POLLIN, 0});
      polled.push_back({listener, POLLIN, 0});
      int timeout = -1;
      for (const Waiting& w : waiting) {
        polled.push_back({w.fd, POLLIN, 0});
        int left = MillisUntil(w.deadline);
        if (timeout < 0 || left < timeout) timeout = left;
      }
      // EINTR goes round again. Any other poll failure ends the loop, which then closes the
      // waiting connections.
      if (poll(polled.data(), polled.size(), timeout) < 0 && errno != EINTR) break;
      // The stop byte is never read out of the pipe, so every later poll on `stop_read` returns at
      // once.
      if (polled[0].revents != 0) break;
      // The connections that were polled come first in `waiting`; new ones
      // join at the end.
      std::vector<Waiting> still;
      // Accept runs only after this pass, because it can erase from the front of `waiting` and
      // would shift the i + 2 indexes.
      for (size_t i = 0; i < waiting.size(); ++i) {
        Waiting& w = waiting[i];
        bool keep = true;
        if (polled[i + 2].revents != 0) {
          char buffer[4096];
          ssize_t n = recv(w.fd, buffer, sizeof(buffer), 0);
          if (n > 0) {
            w.head.append(buffer, static_cast<size_t>(n));
            // A head ends with CRLF CRLF or LF LF. The whole buffer goes on, including any bytes
            // after that end.
            if (w.head.find("\r\n\r\n") != std::string::npos ||
                w.head.find("\n\n") != std::string::npos) {
              // Hand now owns the descriptor, so `continue` skips both keeping it and closing it.
              Hand(w.fd, std::move(w.head), primary);
              continue;
            }
            // A head that reaches kMaxHeadBytes without an end is closed without an answer.
            keep = w.head.size() < kMaxHeadBytes;
          } else {
            // Zero bytes means the client closed, so its connection is dropped. Only EAGAIN or
            // EINTR keep it.
            keep = n < 0 && (errno == EAGAIN || errno == EINTR);
          }
        }
        // The deadline counts from the accept, not from each read, so a client that sends one byte
        // at a time still gets 1500 ms in total.
        if (keep && Steady::now() >= w.deadline) keep = false;
        if (keep) {
          still.push_back(std::move(w));
        } else {
          close(w.fd);
        }
      }
      waiting = std::move(still);
      if (polled[1].revents != 0) Accept(waiting);
    }
    for (const Waiting& w : waiting) close(w.fd);
  }

  // Takes connections until accept fails. The listener is non-blocking, so an empty backlog ends
  // the loop with EAGAIN.
  void Accept(std::vector<Waiting>& waiting) {
    while (true) {
      int fd = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        // New connections are appended at the end, so the front entry is always the earliest
        // accepted.
        if ((errno == EMFILE || errno == ENFILE) && !waiting.empty()) {
          // Out of descriptors: the longest waiting connection makes room.
          close(waiting.front().fd);
          waiting.erase(waiting.begin());
          continue;
        }
        // Out of resources with nothing to close, the pending connection stays in the backlog and
        // the next poll returns at once. The 10 ms sleep spaces out those retries.
        if (errno == EMFILE || errno == ENFILE || errno == ENOMEM || errno == ENOBUFS) {
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return;
      }
      // At 256 waiting connections, the oldest is closed before the new one is added.
      if (waiting.size() >= kMaxWaiting) {
        close(waiting.front().fd);
        waiting.erase(waiting.begin());
      }
      waiting.push_back({fd, Steady::now() + std::chrono::milliseconds(kRequestMillis), {}});
    }
  }

  // The counter rises under the lock before the thread exists, so Stop cannot see zero while a
  // thread is still starting. At 64 answering threads, the connection is closed unanswered.
  void Hand(int fd, std::string head, const std::string& primary) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (answering >= kMaxAnswering) {
        close(fd);
        return;
      }
      ++answering;
    }
    try {
      // The thread is detached. Stop waits for it through `answering`, which keeps this Impl alive
      // until Done has run.
      std::thread([this, fd, head = std::move(head), primary] {
        Answer(fd, head, primary);
        Done(fd);
      }).detach();
    } catch (const std::system_error&) {
      Done(fd);  // no thread to be had: the request goes unanswered
    }
  }

  // The descriptor is closed before the count drops, so when Stop's wait ends no answering thread
  // still holds a socket.
  void Done(int fd) {
    close(fd);
    std::lock_guard<std::mutex> lock(mutex);
    --answering;
    finished.notify_all();
  }

  // Hand is called only after a blank line was found, so the head always holds a '\n' and `line`
  // is the request line without its CR.
  void Answer(int fd, const std::string& head, const std::string& primary) {
    std::string_view line(head.data(), head.find('\n'));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::optional<LinkRequest> request = ParseRequestLine(line);
    std::string answer;
    if (!request) {
      answer = HttpAnswer("400 Bad Request", "");
    } else if (request->method != "GET") {
      answer = HttpAnswer("405 Method Not Allowed", "");
    } else if (request->path != "/link-sync" && request->path != "/link-quantitychange" &&
               request->path != "/link-locreq") {
      answer = HttpAnswer("404 Not Found", "");
    } else {
      answer =
          HttpAnswer("200 OK", LinkAnswer(request->path, request->Param("auth"),
                                          request->Param("test").has_value(),
                                          request->Param("sinceseconds"), Businesses(primary)));
    }
    // Every part of the answer must be taken within the time limit.
    size_t sent = 0;
    // Each wait for room to send lasts up to 7 seconds. A stop or a failed send ends the answer
    // early, and Done then closes the socket. MSG_NOSIGNAL turns a closed client into an error
    // return instead of SIGPIPE.
    while (sent < answer.size()) {
      pollfd polled[2] = {{fd, POLLOUT, 0}, {stop_read, POLLIN, 0}};
      if (poll(polled, 2, kAnswerSeconds * 1000) <= 0 || polled[1].revents != 0) return;
      ssize_t n = send(fd, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      if (n <= 0) return;
      sent += static_cast<size_t>(n);
    }
    // The client closes first, so the answer is never cut by a reset; one
    // that does not gets the time limit.
    shutdown(fd, SHUT_WR);
    auto deadline = Steady::now() + std::chrono::seconds(kAnswerSeconds);
    char buffer[4096];
    while (true) {
      pollfd polled[2] = {{fd, POLLIN, 0}, {stop_read, POLLIN, 0}};
      if (poll(polled, 2, MillisUntil(deadline)) <= 0 || polled[1].revents != 0) return;
      ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return;
    }
  }
};

LinkServer::LinkServer(std::string primary_folder)
    : primary_folder_(std::move(primary_folder)), impl_(std::make_unique<Impl>()) {}

LinkServer::~LinkServer() { Stop(); }

// A running server returns true unchanged. Each Start builds a new Impl, so counts and descriptors
// from an earlier run are not reused.
bool LinkServer::Start(const std::string& address, int port) {
  if (running()) return true;
  impl_ = std::make_unique<Impl>();
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  // An empty address with AI_PASSIVE binds the wildcard address. Each resolved address is tried
  // until one binds and listens.
  const char* host = address.empty() ? nullptr : address.c_str();
  if (getaddrinfo(host, std::to_string(port).c_str(), &hints, &found) != 0) return false;
  int fd = -1;
  for (addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) {
    fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    if (bind(fd, a->ai_addr, a->ai_addrlen) != 0 || listen(fd, SOMAXCONN) != 0) {
      close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(found);
  if (fd < 0) return false;
  sockaddr_storage bound{};
  socklen_t length = sizeof(bound);
  // The port is read back from the socket, so a requested port 0 is stored as the port the system
  // chose.
  getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
  port_ = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                            : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
  int stop[2];
  // If the pipe cannot be made, the listener is closed and `impl_` keeps -1 descriptors.
  if (pipe2(stop, O_CLOEXEC) != 0) {
    close(fd);
    return false;
  }
  impl_->listener = fd;
  impl_->stop_read = stop[0];
  impl_->stop_write = stop[1];
  // The thread holds a raw Impl pointer. `impl_` is replaced only in Stop, after this thread has
  // joined.
  thread_ =
      std::thread([impl = impl_.get(), primary = primary_folder_] { impl->Receive(primary); });
  return true;
}

// The order matters: answering threads poll `stop_read`, so the pipe must stay open until the wait
// below has seen `answering` reach zero.
void LinkServer::Stop() {
  if (!running()) return;
  char byte = 1;
  while (write(impl_->stop_write, &byte, 1) < 0 && errno == EINTR) {
  }
  thread_.join();
  {
    std::unique_lock<std::mutex> lock(impl_->mutex);
    impl_->finished.wait(lock, [this] { return impl_->answering == 0; });
  }
  impl_ = std::make_unique<Impl>();  // closes the listening socket
}

}  // namespace zentil
