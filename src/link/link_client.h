// The client side of the inventory link: the requests to the master (stock
// changes, the item list, locations, the two connection tests) and the worker
// thread that sends the queued stock changes of SyncItems and pulls the item
// list every 15 minutes or when woken. Nothing here runs on the
// user-interface thread except the option page's calls, which the page runs
// behind a progress window.
#ifndef ZENTIL_LINK_LINK_CLIENT_H_
#define ZENTIL_LINK_LINK_CLIENT_H_

#include <atomic>
#include <condition_variable>
#include <ctime>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "link/item_list.h"
#include "link/link_settings.h"

namespace zentil {

// Query values go out percent-encoded, so a code or key holding "&", "=" or a
// space arrives as it was.
std::string UrlEncode(std::string_view text);

// The answer of a quantity request (HTTP GET within the quantity limit), or
// nullopt when no answer came within it.
std::optional<std::string> SendQuantityRequest(const LinkSettings& settings,
                                               const std::string& query);

// The answer of a raw request: the body only when all of it arrived.
struct RawAnswer {
  std::optional<std::string> body;
  std::string error;  // why not, as shown to the user
  bool cut = false;   // part of the answer arrived, not all of it
};
// A raw HTTP/1.0 GET of `path_and_query` (connect, send and the whole answer
// within the limits of `settings`; the item list's or the locations' answer
// limit). The answer is whole when its Content-Length or the end of its
// chunked body says so; one that gives neither ends when the master closes.
RawAnswer SendRawRequest(const LinkSettings& settings, const std::string& path_and_query,
                         bool item_list);

// "Unable to connect to %s through port %d."
std::string UnableToConnect(const LinkSettings& settings);

// The option page's tests: "" when they passed, else the error text.
std::string TestQuantityLink(const LinkSettings& settings);
std::string TestItemLink(const LinkSettings& settings);

// "Request Locations": the location names, or the error and its title.
struct LocationsAnswer {
  std::vector<std::string> names;
  std::string error_title;
  std::string error;
};
LocationsAnswer RequestLocations(const LinkSettings& settings);

// The link's work for one business: sending the stock queue and pulling the
// item list, with the sync times it keeps between runs.
class LinkSession {
 public:
  explicit LinkSession(std::string folder, LinkTimeouts timeouts = {})
      : folder_(std::move(folder)), timeouts_(timeouts) {}

  // Steps 1 to 4 of a run; the joined error texts ("" when all went well).
  // `cancel` (may be null) stops the send early.
  std::string Run(const std::atomic<bool>* cancel = nullptr);
  // Sends the queue; the error text or "".
  std::string SendQueue(const LinkSettings& settings, const std::atomic<bool>* cancel);
  // Pulls the item list when due; the error text or "". A failed download
  // changes no item and keeps the sync times.
  std::string DownloadItems(const LinkSettings& settings);

  // What the last run did: the stock changes the master took, and what the
  // item list changed when one was applied.
  int delivered() const { return delivered_; }
  const std::optional<ItemListApplied>& applied() const { return applied_; }

  std::time_t last_download() const { return last_download_; }
  std::time_t last_full_download() const { return last_full_download_; }
  // The query the next download would send ("" when none is due yet).
  std::optional<std::string> NextDownloadQuery(const LinkSettings& settings) const;

 private:
  std::string folder_;
  LinkTimeouts timeouts_;
  int delivered_ = 0;
  std::optional<ItemListApplied> applied_;
  std::time_t last_download_ = 0;
  std::time_t last_full_download_ = 0;
};

// The worker thread: runs a session when woken, when SyncItems holds records,
// or every 15 minutes; errors go to `notify` (called on the worker thread).
class LinkWorker {
 public:
  using Notify = std::function<void(const std::string& error)>;
  LinkWorker(std::string folder, Notify notify);
  ~LinkWorker();
  LinkWorker(const LinkWorker&) = delete;
  LinkWorker& operator=(const LinkWorker&) = delete;

  void Start();
  // Asks the worker to stop and waits for it (a request under way finishes
  // within its time limit).
  void Stop();
  void Wake();
  bool running() const { return thread_.joinable(); }

 private:
  void Loop();

  LinkSession session_;
  Notify notify_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool woken_ = false;
  std::atomic<bool> stopping_{false};
};

}  // namespace zentil

#endif  // ZENTIL_LINK_LINK_CLIENT_H_
