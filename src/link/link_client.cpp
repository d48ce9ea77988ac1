#include "link/link_client.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "link/item_list.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "store/record.h"
#include "store/record_enumerator.h"
#include "store/table.h"

namespace zentil {
namespace {

using Steady = std::chrono::steady_clock;

constexpr std::time_t kFullDownloadEvery = 86400;
constexpr std::time_t kDownloadEvery = 900;
constexpr auto kWorkerWait = std::chrono::milliseconds(900000);
constexpr char kErrorSeparator[] = "\n";
constexpr char kNoAnswer[] = "Server failed to respond to connection attempt.";
// A master sends no more than this; 100,000 items take a few MB.
constexpr size_t kMaxAnswerBytes = size_t{256} << 20;

// "host" from an address given with or without a scheme.
std::string Host(const std::string& address) {
  std::string host = address;
  for (const char* scheme : {"http://", "https://"}) {
    if (host.rfind(scheme, 0) == 0) host = host.substr(std::string(scheme).size());
  }
  size_t slash = host.find('/');
  if (slash != std::string::npos) host.resize(slash);
  return host;
}

int MillisLeft(Steady::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// A connected socket to host:port within `seconds`, or -1.
int Connect(const std::string& host, int port, int seconds) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return -1;
  int connected = -1;
  auto deadline = Steady::now() + std::chrono::seconds(seconds);
  for (addrinfo* a = found; a != nullptr && connected < 0; a = a->ai_next) {
    int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    if (connect(fd, a->ai_addr, a->ai_addrlen) != 0 && errno != EINPROGRESS) {
      close(fd);
      continue;
    }
    pollfd p{fd, POLLOUT, 0};
    int error = 0;
    socklen_t length = sizeof(error);
    if (poll(&p, 1, MillisLeft(deadline)) == 1 &&
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) {
      connected = fd;
    } else {
      close(fd);
    }
  }
  freeaddrinfo(found);
  return connected;
}

// An HTTP answer as it arrives: whole once its Content-Length or the last
// chunk of a chunked body has come; one without either (or without a status
// line) is whole when the master closes the connection.
class AnswerReader {
 public:
  void Add(const char* data, size_t n) {
    raw_.append(data, n);
    if (error_.empty() && !whole_) Look();
  }
  // The master closed the connection.
  void Closed() {
    if (error_.empty() && !whole_ && framing_ == Framing::kClose && head_end_ != kUnknown) {
      body_ = raw_.substr(head_end_);
      whole_ = true;
    }
    if (whole_ || !error_.empty()) return;
    if (raw_.empty()) {
      error_ = kNoAnswer;
    } else if (framing_ == Framing::kLength) {
      error_ = "The master closed the connection after " + Arrived() + " of the answer.";
    } else {
      error_ = "The master closed the connection before the end of the answer (" + Arrived() +
               " arrived).";
    }
  }
  void TimedOut(int seconds) {
    if (whole_ || !error_.empty()) return;
    error_ = raw_.empty() ? kNoAnswer
                          : "The answer did not come whole within " + std::to_string(seconds) +
                                " seconds (" + Arrived() + " arrived).";
  }
  bool done() const { return whole_ || !error_.empty(); }
  bool whole() const { return whole_; }
  bool empty() const { return raw_.empty(); }
  // The master keeps the connection open for another request after this
  // answer, which ended by its own framing.
  bool keep_alive() const { return whole_ && framing_ != Framing::kClose && keep_alive_; }
  const std::string& error() const { return error_; }
  std::string TakeBody() { return std::move(body_); }

 private:
  enum class Framing { kClose, kLength, kChunked };
  static constexpr size_t kUnknown = std::string::npos;

  // "N bytes", or "N of M bytes" of an announced body.
  std::string Arrived() const {
    if (framing_ == Framing::kLength) {
      return std::to_string(raw_.size() - head_end_) + " of " + std::to_string(length_) + " bytes";
    }
    return std::to_string(raw_.size()) + " bytes";
  }

  void Look() {
    if (raw_.size() > kMaxAnswerBytes) {
      error_ = "The answer is larger than " + std::to_string(kMaxAnswerBytes >> 20) + " MB.";
      return;
    }
    if (head_end_ == kUnknown && !ReadHead()) return;
    if (framing_ == Framing::kLength && raw_.size() - head_end_ >= length_) {
      body_ = raw_.substr(head_end_, length_);
      whole_ = true;
    } else if (framing_ == Framing::kChunked) {
      ReadChunks();
    }
  }

  // False while the head has not all arrived.
  bool ReadHead() {
    constexpr std::string_view kStatus = "HTTP/";
    std::string_view start(raw_.data(), std::min(raw_.size(), kStatus.size()));
    if (start != kStatus.substr(0, start.size())) {
      head_end_ = 0;  // no status line: all of it is the body
      return true;
    }
    if (raw_.size() < kStatus.size()) return false;
    size_t end = raw_.find("\r\n\r\n");
    if (end == std::string::npos) return false;
    head_end_ = end + 4;
    const std::string head = LowerAscii(std::string_view(raw_).substr(0, end));
    // HTTP/1.1 keeps the connection unless told not to; HTTP/1.0 closes it
    // unless told to keep it.
    const bool http11 = head.rfind("http/1.1", 0) == 0;
    keep_alive_ = http11;
    size_t at = 0;
    while ((at = head.find("\r\n", at)) != std::string::npos) {
      at += 2;
      size_t line_end = std::min(head.find("\r\n", at), head.size());
      std::string_view line(head.data() + at, line_end - at);
      size_t colon = line.find(':');
      if (colon == std::string_view::npos) continue;
      std::string_view name = line.substr(0, colon);
      const std::string_view value = Trim(line.substr(colon + 1));
      if (name == "connection") {
        if (value.find("close") != std::string_view::npos) keep_alive_ = false;
        if (!http11 && value.find("keep-alive") != std::string_view::npos) keep_alive_ = true;
      } else if (name == "transfer-encoding" && value.find("chunked") != std::string_view::npos) {
        framing_ = Framing::kChunked;
      } else if (name == "content-length" && framing_ == Framing::kClose) {
        auto [last, failed] = std::from_chars(value.data(), value.data() + value.size(), length_);
        if (failed != std::errc() || last != value.data() + value.size() || value.empty()) {
          error_ = "The answer's length is not a number.";
          return false;
        }
        framing_ = Framing::kLength;
      }
    }
    if (framing_ == Framing::kLength && length_ > kMaxAnswerBytes) {
      error_ = "The answer is larger than " + std::to_string(kMaxAnswerBytes >> 20) + " MB.";
      return false;
    }
    chunk_at_ = head_end_;
    return true;
  }

  // Decodes the chunks that have arrived whole.
  void ReadChunks() {
    while (true) {
      size_t line_end = raw_.find("\r\n", chunk_at_);
      if (line_end == std::string::npos) return;
      size_t size = 0;
      const char* first = raw_.data() + chunk_at_;
      auto [last, failed] = std::from_chars(first, raw_.data() + line_end, size, 16);
      if (failed != std::errc() || last == first ||
          (last != raw_.data() + line_end && *last != ';') || size > kMaxAnswerBytes) {
        error_ = "The answer's chunked body is malformed.";
        return;
      }
      size_t data_at = line_end + 2;
      if (size == 0) {
        // The last chunk, then trailer lines up to an empty one.
        if (raw_.compare(data_at, 2, "\r\n") == 0 ||
            raw_.find("\r\n\r\n", line_end) != std::string::npos) {
          whole_ = true;
        }
        return;
      }
      if (raw_.size() < data_at + size + 2) return;
      if (raw_.compare(data_at + size, 2, "\r\n") != 0) {
        error_ = "The answer's chunked body is malformed.";
        return;
      }
      body_.append(raw_, data_at, size);
      chunk_at_ = data_at + size + 2;
    }
  }

  std::string raw_;
  std::string body_;
  Framing framing_ = Framing::kClose;
  size_t head_end_ = kUnknown;
  size_t length_ = 0;
  size_t chunk_at_ = 0;
  bool whole_ = false;
  bool keep_alive_ = false;
  std::string error_;
};

std::string FirstLine(const std::string& text) {
  size_t end = text.find('\n');
  std::string line = text.substr(0, end);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::string Join(const std::string& first, const std::string& second) {
  if (first.empty()) return second;
  // The same error twice (a master that is not there) tells nothing more.
  if (second.empty() || second == first) return first;
  return first + kErrorSeparator + second;
}

std::string QuantityQuery(const LinkSettings& settings, const std::string& code, double change) {
  char qty[64];
  std::snprintf(qty, sizeof(qty), "%f", change);
  return "/link-quantitychange?auth=" + UrlEncode(settings.client_auth_key) +
         "&item=" + UrlEncode(code) + "&loc=" + UrlEncode(settings.client_location) + "&qty=" + qty;
}

}  // namespace

std::string UrlEncode(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string UnableToConnect(const LinkSettings& settings) {
  return "Unable to connect to " + settings.server_address + " through port " +
         std::to_string(settings.server_port) + ".";
}

namespace {

// Requests to the master over one connection, kept open between requests
// while the master keeps it (an HTTP/1.1 answer without "Connection: close",
// or an HTTP/1.0 one with "Connection: keep-alive"), so a run's quantity
// requests do not each pay for a new connection.
class MasterConnection {
 public:
  explicit MasterConnection(const LinkSettings& settings)
      : settings_(settings), host_(Host(settings.server_address)) {}
  ~MasterConnection() { Close(); }
  MasterConnection(const MasterConnection&) = delete;
  MasterConnection& operator=(const MasterConnection&) = delete;

  const std::string& host() const { return host_; }

  // Sends `request` and reads its answer: connecting within `connect`
  // seconds, sending within `send` and the whole answer within `answer`.
  RawAnswer Exchange(const std::string& request, int connect, int send, int answer) {
    const bool reused = fd_ >= 0 && StillOpen();
    RawAnswer result = ExchangeOnce(request, connect, send, answer);
    // A master may close a kept connection at any moment between requests.
    // When it did so just as this request went out, nothing at all came
    // back: the request was not taken, and goes once more on a new one.
    if (reused && !result.body && !result.cut && !timed_out_) {
      result = ExchangeOnce(request, connect, send, answer);
    }
    return result;
  }

 private:
  // An open connection the master has not closed nor written to unasked.
  bool StillOpen() {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, 0) == 0) return true;
    Close();
    return false;
  }

  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

  RawAnswer ExchangeOnce(const std::string& request, int connect, int send_seconds,
                         int answer_seconds) {
    RawAnswer result;
    timed_out_ = false;
    if (fd_ < 0) {
      fd_ = Connect(host_, settings_.server_port, connect);
      if (fd_ < 0) {
        result.error = UnableToConnect(settings_);
        return result;
      }
      int on = 1;
      setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    }
    auto send_deadline = Steady::now() + std::chrono::seconds(send_seconds);
    size_t sent = 0;
    while (sent < request.size()) {
      pollfd p{fd_, POLLOUT, 0};
      if (poll(&p, 1, MillisLeft(send_deadline)) != 1) break;
      ssize_t n = send(fd_, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
    if (sent < request.size()) {
      Close();
      result.error = "Server failed to accept incoming transmission.";
      return result;
    }
    AnswerReader answer;
    auto answer_deadline = Steady::now() + std::chrono::seconds(answer_seconds);
    char buffer[65536];
    while (!answer.done()) {
      // Each part is acknowledged at once: a master that writes its head
      // and body apart would otherwise wait on the delayed acknowledgement
      // of the head before sending the body, every request.
      int on = 1;
      setsockopt(fd_, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof(on));
      pollfd p{fd_, POLLIN, 0};
      int ready = poll(&p, 1, MillisLeft(answer_deadline));
      if (ready < 0 && errno == EINTR) continue;
      if (ready != 1) {
        answer.TimedOut(answer_seconds);
        timed_out_ = true;
        break;
      }
      ssize_t n = recv(fd_, buffer, sizeof(buffer), 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        answer.Closed();
        break;
      }
      answer.Add(buffer, static_cast<size_t>(n));
    }
    if (!answer.whole() || !answer.keep_alive()) Close();
    if (answer.whole()) {
      result.body = answer.TakeBody();
    } else {
      result.error = answer.error();
      result.cut = !answer.empty();
    }
    return result;
  }

  const LinkSettings& settings_;
  const std::string host_;
  int fd_ = -1;
  bool timed_out_ = false;
};

// The quantity requests of one run, each within the quantity limit.
class QuantityLink {
 public:
  explicit QuantityLink(const LinkSettings& settings) : connection_(settings) {
    std::string port = std::to_string(settings.server_port);
    head_end_ = " HTTP/1.1\r\nHost: " + connection_.host() + ":" + port +
                "\r\nConnection: keep-alive\r\n\r\n";
    seconds_ = settings.timeouts.quantity;
  }
  std::optional<std::string> Ask(const std::string& query) {
    return connection_.Exchange("GET " + query + head_end_, seconds_, seconds_, seconds_).body;
  }

 private:
  MasterConnection connection_;
  std::string head_end_;
  int seconds_ = 0;
};

}  // namespace

std::optional<std::string> SendQuantityRequest(const LinkSettings& settings,
                                               const std::string& query) {
  return QuantityLink(settings).Ask(query);
}

RawAnswer SendRawRequest(const LinkSettings& settings, const std::string& path_and_query,
                         bool item_list) {
  const LinkTimeouts& limits = settings.timeouts;
  MasterConnection connection(settings);
  return connection.Exchange(
      "GET " + path_and_query + " HTTP/1.0\r\nHost: " + connection.host() + "\r\n\r\n",
      limits.connect, limits.send, item_list ? limits.item_list : limits.locations);
}

std::string TestQuantityLink(const LinkSettings& settings) {
  std::optional<std::string> answer = SendQuantityRequest(
      settings, "/link-quantitychange?auth=" + UrlEncode(settings.client_auth_key) +
                    "&loc=" + UrlEncode(settings.client_location) + "&test=1");
  if (!answer) return UnableToConnect(settings);
  if (*answer == "Connection test successful.\n" || *answer == "Quantity Change Not Supported\n") {
    return "";
  }
  return *answer;
}

std::string TestItemLink(const LinkSettings& settings) {
  RawAnswer answer = SendRawRequest(
      settings, "/link-sync?auth=" + UrlEncode(settings.client_auth_key) + "&test=1", true);
  if (!answer.body) return answer.error;
  std::string line = FirstLine(*answer.body);
  if (line == "Connection test successful." || line == "No New Items" ||
      line == "Connection Accepted") {
    return "";
  }
  return line.empty() ? kNoAnswer : line;
}

LocationsAnswer RequestLocations(const LinkSettings& settings) {
  LocationsAnswer result;
  RawAnswer raw =
      SendRawRequest(settings, "/link-locreq?auth=" + UrlEncode(settings.client_auth_key), false);
  if (!raw.body) {
    result.error_title = "Location Request Failed";
    result.error = raw.error;
    return result;
  }
  const std::string* answer = &*raw.body;
  if (answer->rfind("Connection rejected", 0) == 0) {
    result.error_title = "Location Request Failed";
    result.error = FirstLine(*answer);
    return result;
  }
  if (answer->rfind("Locations Not Supported", 0) == 0) {
    result.error_title = "Location Request Failed";
    result.error = "The server application has no locations defined or does not support locations.";
    return result;
  }
  std::istringstream lines(*answer);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) result.names.push_back(line);
  }
  return result;
}

std::string LinkSession::Run(const std::atomic<bool>* cancel) {
  LinkSettings settings = LoadLinkSettings(folder_);
  settings.timeouts = timeouts_;
  std::string send_error = SendQueue(settings, cancel);
  std::string download_error = DownloadItems(settings);
  return Join(send_error, download_error);
}

std::string LinkSession::SendQueue(const LinkSettings& settings, const std::atomic<bool>* cancel) {
  const std::string table = TablePath(folder_, kSyncItemsTable);
  // The queue: each code with its summed change and the records it came from.
  // Only these records are deleted; changes the till adds meanwhile wait for
  // the next run. Undelivered changes keep their own records, so a crash at
  // any point neither loses nor doubles a change.
  struct Entry {
    double change = 0;
    std::vector<std::string> keys;
  };
  std::vector<std::string> order;
  std::map<std::string, Entry> queue;
  {
    Record change;
    RecordEnumerator records(table, change);
    while (records.Next()) {
      std::string code = change.GetText("Name");
      auto [it, added] = queue.try_emplace(code);
      if (added) order.push_back(code);
      it->second.change += change.GetDouble("Qty", 0);
      it->second.keys.push_back(change.key());
    }
  }
  auto forget = [&](const Entry& entry) {
    for (const std::string& key : entry.keys) Record::Remove(table, key);
  };
  delivered_ = 0;
  QuantityLink link(settings);
  bool first_answer = true;
  for (const std::string& code : order) {
    if (cancel != nullptr && cancel->load()) return "";
    Entry& entry = queue[code];
    if (entry.change == 0) {
      forget(entry);
      continue;
    }
    std::optional<std::string> answer = link.Ask(QuantityQuery(settings, code, entry.change));
    if (!answer) return UnableToConnect(settings);
    if (first_answer && *answer == "Quantity Change Not Supported\n") {
      // The master keeps no stock: nothing queued is ever wanted.
      for (const auto& pending : queue) forget(pending.second);
      return "";
    }
    first_answer = false;
    if (*answer == "Quantity Change Successful\n" ||
        answer->rfind("Quantity change failed -- invalid item name:", 0) == 0) {
      forget(entry);
      ++delivered_;
      continue;
    }
    return *answer;
  }
  return "";
}

std::optional<std::string> LinkSession::NextDownloadQuery(const LinkSettings& settings) const {
  const std::time_t now = CurrentClock().Now();
  std::string query = "/link-sync?auth=" + UrlEncode(settings.client_auth_key);
  if (last_full_download_ == 0 || now - last_full_download_ > kFullDownloadEvery) return query;
  if (now - last_download_ < kDownloadEvery) return std::nullopt;
  return query + "&sinceseconds=" + std::to_string(static_cast<long>(now - last_download_));
}

std::string LinkSession::DownloadItems(const LinkSettings& settings) {
  applied_.reset();
  std::optional<std::string> query = NextDownloadQuery(settings);
  if (!query) return "";
  const bool full = query->find("&sinceseconds=") == std::string::npos;
  const std::time_t started = CurrentClock().Now();
  RawAnswer answer = SendRawRequest(settings, *query, true);
  if (!answer.body) return answer.cut ? "File download failed. " + answer.error : answer.error;
  const std::string& text = *answer.body;
  if (text.empty()) return kNoAnswer;
  std::string line = FirstLine(text);
  if (line == "No New Items" || line == "Connection test successful.") return "";
  if (line != "Connection Accepted") return line;
  std::string_view list(text);
  list.remove_prefix(text.find('\n') + 1);
  applied_ = ApplyItemList(folder_, list, full);
  if (!applied_) return "File download failed. The item list ends inside an item.";
  // The items are written but the disk did not confirm them: the sync time
  // stays, so the next run brings the same list in again.
  if (!applied_->synced) return "File download failed. The disk did not confirm the items written.";
  last_download_ = started;
  if (full) last_full_download_ = started;
  return "";
}

LinkWorker::LinkWorker(std::string folder, Notify notify)
    : session_(std::move(folder)), notify_(std::move(notify)) {}

LinkWorker::~LinkWorker() { Stop(); }

void LinkWorker::Start() {
  if (running()) return;
  stopping_ = false;
  thread_ = std::thread([this] { Loop(); });
}

void LinkWorker::Stop() {
  if (!running()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void LinkWorker::Wake() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    woken_ = true;
  }
  wake_.notify_all();
}

void LinkWorker::Loop() {
  while (!stopping_) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      woken_ = false;
    }
    std::string error = session_.Run(&stopping_);
    if (!error.empty() && notify_) notify_(error);
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait_for(lock, kWorkerWait, [this] { return woken_ || stopping_.load(); });
  }
}

}  // namespace zentil
