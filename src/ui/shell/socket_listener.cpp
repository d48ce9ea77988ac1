#include "ui/shell/socket_listener.h"

namespace zentil {

SocketListener::SocketListener(MessageServer& server, size_t max_bytes,
                               MessageServer::Handler handler, QObject* parent)
    : QObject(parent), server_(server), max_bytes_(max_bytes), handler_(std::move(handler)) {
  notifier_ = new QSocketNotifier(server_.fd(), QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] {
    // Handling may open a window with its own event loop; the next
    // connection waits until this one is answered.
    notifier_->setEnabled(false);
    server_.ServeOne(max_bytes_, handler_);
    notifier_->setEnabled(true);
  });
}

}  // namespace zentil
