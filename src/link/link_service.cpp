/*
 * Starts and stops the link client worker and the link web server so they match the stored
 * settings each time Refresh runs. The stock queue's waker points at the current worker while one
 * runs and is cleared before that worker is destroyed.
 */
#include "link/link_service.h"

#include "link/link_settings.h"
#include "log/activity_log.h"
#include "sales/stock_queue.h"
#include "sales/transaction_store.h"
#include "store/table.h"

namespace zentil {

LinkService::LinkService(LinkWorker::Notify notify) : notify_(std::move(notify)) {}

LinkService::~LinkService() { Shutdown(); }

void LinkService::Refresh(const std::string& folder, const std::string& primary) {
  const bool client = LoadLinkSettings(folder).client_enabled;
  // A running worker is replaced when the client is switched off or the business folder changed,
  // because a worker serves one folder only.
  if (worker_ && (!client || worker_folder_ != folder)) {
    // Cleared first because the waker holds a raw pointer to this worker and would otherwise call
    // into a destroyed object.
    SetStockQueueWaker(nullptr);
    worker_.reset();  // stops and joins the thread
  }
  if (client && !worker_) {
    worker_ = std::make_unique<LinkWorker>(folder, notify_);
    worker_folder_ = folder;
    worker_->Start();
    LinkWorker* worker = worker_.get();
    SetStockQueueWaker([worker] { worker->Wake(); });
  }

  bool serve = false;
  WebServerSettings web = LoadWebServerSettings();
  if (web.enabled) {
    std::vector<std::string> businesses{primary};
    for (const std::string& other : BusinessFolders(primary)) businesses.push_back(other);
    for (const std::string& business : businesses) {
      if (!LoadLinkSettings(business).server_auth_key.empty()) serve = true;
    }
  }
  if (!serve && server_) {
    server_.reset();
    WriteLog("Stopping web server");
  }
  if (serve && !server_) {
    server_ = std::make_unique<LinkServer>(primary);
    WriteLog("Starting web server...");
    if (!server_->Start(web.address, web.port)) {
      WriteLogF(kLogError, "The web server could not listen on port %d.", web.port);
      server_.reset();
    }
  }
}

void LinkService::Shutdown() {
  if (worker_) {
    SetStockQueueWaker(nullptr);
    worker_.reset();
  }
  server_.reset();
}

}  // namespace zentil
