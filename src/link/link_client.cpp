#include "link/link_client.h"

#include <fcntl.h>
#include <httplib.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "link/item_list.h"
#include "platform/clock.h"
#include "store/record.h"
#include "store/record_enumerator.h"
#include "store/table.h"

namespace zentil {
namespace {

using Steady = std::chrono::steady_clock;

LinkTimeouts& Timeouts() {
  static LinkTimeouts timeouts;
  return timeouts;
}
constexpr std::time_t kFullDownloadEvery = 86400;
constexpr std::time_t kDownloadEvery = 900;
constexpr auto kWorkerWait = std::chrono::milliseconds(900000);
constexpr char kErrorSeparator[] = "\n";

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

// A connected socket to host:port within the connect limit, or -1.
int Connect(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return -1;
  int connected = -1;
  auto deadline = Steady::now() + std::chrono::seconds(Timeouts().connect);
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

// The body of an HTTP answer (the whole text when it has no status line).
std::string Body(const std::string& answer) {
  if (answer.rfind("HTTP/", 0) != 0) return answer;
  size_t end = answer.find("\r\n\r\n");
  return end == std::string::npos ? "" : answer.substr(end + 4);
}

std::string FirstLine(const std::string& text) {
  size_t end = text.find('\n');
  std::string line = text.substr(0, end);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::string Join(const std::string& first, const std::string& second) {
  if (first.empty()) return second;
  if (second.empty()) return first;
  return first + kErrorSeparator + second;
}

std::string QuantityQuery(const LinkSettings& settings, const std::string& code, double change) {
  char qty[64];
  std::snprintf(qty, sizeof(qty), "%f", change);
  return "/link-quantitychange?auth=" + UrlEncode(settings.client_auth_key) +
         "&item=" + UrlEncode(code) + "&loc=" + UrlEncode(settings.client_location) + "&qty=" + qty;
}

}  // namespace

void SetLinkTimeouts(const LinkTimeouts& timeouts) { Timeouts() = timeouts; }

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

std::optional<std::string> SendQuantityRequest(const LinkSettings& settings,
                                               const std::string& query) {
  httplib::Client client(Host(settings.server_address), settings.server_port);
  client.set_connection_timeout(Timeouts().quantity, 0);
  client.set_read_timeout(Timeouts().quantity, 0);
  client.set_write_timeout(Timeouts().quantity, 0);
  httplib::Result result = client.Get(query.c_str());
  if (!result) return std::nullopt;
  return result->body;
}

std::optional<std::string> SendRawRequest(const LinkSettings& settings,
                                          const std::string& path_and_query, bool item_list) {
  const int answer_seconds = item_list ? Timeouts().item_list : Timeouts().locations;
  const std::string host = Host(settings.server_address);
  int fd = Connect(host, settings.server_port);
  if (fd < 0) return std::nullopt;
  const std::string request = "GET " + path_and_query + " HTTP/1.0\r\nHost: " + host + "\r\n\r\n";
  auto send_deadline = Steady::now() + std::chrono::seconds(Timeouts().send);
  size_t sent = 0;
  while (sent < request.size()) {
    pollfd p{fd, POLLOUT, 0};
    if (poll(&p, 1, MillisLeft(send_deadline)) != 1) break;
    ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  if (sent < request.size()) {
    close(fd);
    return std::nullopt;
  }
  std::string answer;
  auto answer_deadline = Steady::now() + std::chrono::seconds(answer_seconds);
  char buffer[65536];
  bool complete = false;
  while (true) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, MillisLeft(answer_deadline)) != 1) break;
    ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      complete = n == 0;
      break;
    }
    answer.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  if (!complete && answer.empty()) return std::nullopt;
  return Body(answer);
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
  std::optional<std::string> answer = SendRawRequest(
      settings, "/link-sync?auth=" + UrlEncode(settings.client_auth_key) + "&test=1", true);
  if (!answer) return UnableToConnect(settings);
  std::string line = FirstLine(*answer);
  if (line == "Connection test successful." || line == "No New Items" ||
      line == "Connection Accepted") {
    return "";
  }
  return line.empty() ? "Server failed to respond to connection attempt." : line;
}

LocationsAnswer RequestLocations(const LinkSettings& settings) {
  LocationsAnswer result;
  std::optional<std::string> answer =
      SendRawRequest(settings, "/link-locreq?auth=" + UrlEncode(settings.client_auth_key), false);
  if (!answer) {
    result.error_title = "Location Request Failed";
    result.error = UnableToConnect(settings);
    return result;
  }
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
  bool first_answer = true;
  for (const std::string& code : order) {
    if (cancel != nullptr && cancel->load()) return "";
    Entry& entry = queue[code];
    if (entry.change == 0) {
      forget(entry);
      continue;
    }
    std::optional<std::string> answer =
        SendQuantityRequest(settings, QuantityQuery(settings, code, entry.change));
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
  std::optional<std::string> query = NextDownloadQuery(settings);
  if (!query) return "";
  const bool full = query->find("&sinceseconds=") == std::string::npos;
  const std::time_t started = CurrentClock().Now();
  std::optional<std::string> answer = SendRawRequest(settings, *query, true);
  if (!answer) return UnableToConnect(settings);
  if (answer->empty()) return "Server failed to respond to connection attempt.";
  std::string line = FirstLine(*answer);
  if (line == "No New Items" || line == "Connection test successful.") return "";
  if (line != "Connection Accepted") return line;
  // The list goes through a private temporary file, as large lists do not
  // belong in memory twice; nobody else can open or replace it.
  char path[] = "/tmp/zentil-itemsync-XXXXXX.csv";
  int fd = mkstemps(path, 4);
  if (fd < 0) return "File download failed.";
  size_t body = answer->find('\n') + 1;
  const char* data = answer->data() + body;
  size_t left = answer->size() - body;
  bool written = true;
  while (left > 0) {
    ssize_t n = write(fd, data, left);
    if (n <= 0) {
      written = false;
      break;
    }
    data += n;
    left -= static_cast<size_t>(n);
  }
  close(fd);
  answer->clear();
  if (!written) {
    unlink(path);
    return "File download failed.";
  }
  last_download_ = started;
  if (full) last_full_download_ = started;
  std::ifstream list(path, std::ios::binary);
  ApplyItemList(folder_, list, full);
  unlink(path);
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
