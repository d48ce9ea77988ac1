#include "ui/shell/socket_listener.h"

#include <QMetaObject>

namespace zentil {

SocketListener::SocketListener(MessageServer& server, size_t max_bytes,
                               MessageServer::Handler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)) {
  listener_ = std::make_unique<MessageListener>(
      server, max_bytes, [this](std::shared_ptr<ReceivedMessage> message) {
        // From the listener thread to this object's thread; a call still
        // queued when this object is gone is dropped, closing the connection.
        QMetaObject::invokeMethod(
            this, [this, message] { Handle(message); }, Qt::QueuedConnection);
      });
}

SocketListener::~SocketListener() {
  // The thread stops before the handler and the queue it feeds go away.
  listener_.reset();
}

void SocketListener::Handle(std::shared_ptr<ReceivedMessage> message) {
  queue_.push_back(std::move(message));
  // Handling may open a window with its own event loop, which delivers the
  // next message here meanwhile: it waits until the one before is answered.
  if (busy_) return;
  busy_ = true;
  while (!queue_.empty()) {
    std::shared_ptr<ReceivedMessage> next = std::move(queue_.front());
    queue_.pop_front();
    next->Reply(handler_(next->message()));
  }
  busy_ = false;
}

}  // namespace zentil
