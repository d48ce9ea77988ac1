// What the program runs of the inventory link for the open business: the
// client worker while ClientEnabled is 1, and the web server answering other
// copies while web access is on and some business has a ServerAuthKey. The
// desktop calls Refresh at start-up, after a change of business and after the
// options are saved. One thread calls Refresh and Shutdown.
#ifndef ZENTIL_LINK_LINK_SERVICE_H_
#define ZENTIL_LINK_LINK_SERVICE_H_

#include <functional>
#include <memory>
#include <string>

#include "link/link_client.h"
#include "link/link_server.h"

namespace zentil {

class LinkService {
 public:
  // `notify` receives the worker's error texts, on the worker's thread.
  explicit LinkService(LinkWorker::Notify notify);
  ~LinkService();

  // Starts or stops the worker and the server for the business at `folder`
  // (the server answers for every business under `primary`).
  void Refresh(const std::string& folder, const std::string& primary);
  void Shutdown();

  bool worker_running() const { return worker_ != nullptr; }
  bool server_running() const { return server_ != nullptr; }

 private:
  LinkWorker::Notify notify_;
  std::string worker_folder_;
  std::unique_ptr<LinkWorker> worker_;
  std::unique_ptr<LinkServer> server_;
};

}  // namespace zentil

#endif  // ZENTIL_LINK_LINK_SERVICE_H_
