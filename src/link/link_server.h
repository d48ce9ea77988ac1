// The web server side of the inventory link: answers other copies' link-sync
// requests with this shop's item list and declines link-quantitychange and
// link-locreq. Every request must carry an access code equal to the
// ServerAuthKey of one of this computer's businesses (compared in constant
// time). Runs its own threads; Start and Stop from one thread.
#ifndef ZENTIL_LINK_LINK_SERVER_H_
#define ZENTIL_LINK_LINK_SERVER_H_

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zentil {

// The answer to `auth` given the ServerAuthKey of every business: the folder
// of the business it opens, or the rejection text.
struct AccessDecision {
  std::string folder;     // set when accepted
  std::string rejection;  // set when refused
};
AccessDecision CheckLinkAccess(const std::string& auth,
                               const std::vector<std::string>& business_folders);

// Equal texts, in a time that does not depend on where they differ.
bool ConstantTimeEquals(const std::string& a, const std::string& b);

// What the server answers to a path and its decoded parameters; the core of
// the request handlers, without sockets.
std::string LinkAnswer(const std::string& path, const std::optional<std::string>& auth, bool test,
                       const std::optional<std::string>& since_seconds,
                       const std::vector<std::string>& business_folders);

class LinkServer {
 public:
  // The businesses served are `primary_folder` and those under its MultiBus.
  explicit LinkServer(std::string primary_folder);
  ~LinkServer();
  LinkServer(const LinkServer&) = delete;
  LinkServer& operator=(const LinkServer&) = delete;

  // Listens on `address`:`port` (0 picks a free port) and serves on threads of
  // its own. False when the address cannot be bound.
  bool Start(const std::string& address, int port);
  void Stop();
  bool running() const { return thread_.joinable(); }
  int port() const { return port_; }

 private:
  struct Impl;
  std::string primary_folder_;
  std::unique_ptr<Impl> impl_;
  std::thread thread_;
  int port_ = 0;
};

}  // namespace zentil

#endif  // ZENTIL_LINK_LINK_SERVER_H_
