#include "link/link_server.h"

#include <httplib.h>

#include <charconv>
#include <chrono>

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

std::vector<std::string> Businesses(const std::string& primary) {
  std::vector<std::string> folders{primary};
  for (const std::string& folder : BusinessFolders(primary)) folders.push_back(folder);
  return folders;
}

std::optional<std::string> Param(const httplib::Request& request, const char* name) {
  if (!request.has_param(name)) return std::nullopt;
  return request.get_param_value(name);
}

}  // namespace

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
    if (error == std::errc() && end == text.data() + text.size() && seconds >= 0) since = seconds;
  }
  std::string list = BuildItemList(access.folder, since, CurrentClock().Now());
  if (list.empty()) return "No New Items\n";
  return "Connection Accepted\n" + list;
}

struct LinkServer::Impl {
  httplib::Server server;
};

LinkServer::LinkServer(std::string primary_folder)
    : primary_folder_(std::move(primary_folder)), impl_(std::make_unique<Impl>()) {}

LinkServer::~LinkServer() { Stop(); }

bool LinkServer::Start(const std::string& address, int port) {
  if (running()) return true;
  impl_ = std::make_unique<Impl>();
  httplib::Server& server = impl_->server;
  server.set_write_timeout(kAnswerSeconds, 0);
  server.set_read_timeout(kAnswerSeconds, 0);
  server.set_keep_alive_max_count(1000);
  const std::string primary = primary_folder_;
  auto handler = [primary](const httplib::Request& request, httplib::Response& response) {
    std::string answer = LinkAnswer(request.path, Param(request, "auth"), request.has_param("test"),
                                    Param(request, "sinceseconds"), Businesses(primary));
    response.set_content(answer, "text/plain; charset=utf-8");
  };
  for (const char* path : {"/link-sync", "/link-quantitychange", "/link-locreq"}) {
    server.Get(path, handler);
  }
  port_ = port == 0 ? server.bind_to_any_port(address.c_str())
                    : (server.bind_to_port(address.c_str(), port) ? port : -1);
  if (port_ <= 0) {
    port_ = 0;
    return false;
  }
  thread_ = std::thread([this] { impl_->server.listen_after_bind(); });
  // Stop may follow at once: it only works on a server that is running.
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

void LinkServer::Stop() {
  if (!running()) return;
  impl_->server.stop();
  thread_.join();
}

}  // namespace zentil
