// Serves a MessageServer for the desktop: a listener thread accepts and reads
// the connections, so an idle or slow peer never holds up the window, and each
// message that arrived whole is handled on the user-interface thread, one at a
// time, in arrival order.
#ifndef ZENTIL_UI_SHELL_SOCKET_LISTENER_H_
#define ZENTIL_UI_SHELL_SOCKET_LISTENER_H_

#include <QObject>
#include <deque>
#include <memory>

#include "shell/local_socket.h"

namespace zentil {

class SocketListener : public QObject {
  Q_OBJECT

 public:
  // `server` must be listening and outlive this object.
  SocketListener(MessageServer& server, size_t max_bytes, MessageServer::Handler handler,
                 QObject* parent = nullptr);
  ~SocketListener() override;

 private:
  void Handle(std::shared_ptr<ReceivedMessage> message);

  MessageServer::Handler handler_;
  std::deque<std::shared_ptr<ReceivedMessage>> queue_;
  bool busy_ = false;
  std::unique_ptr<MessageListener> listener_;
};

}  // namespace zentil

#endif  // ZENTIL_UI_SHELL_SOCKET_LISTENER_H_
