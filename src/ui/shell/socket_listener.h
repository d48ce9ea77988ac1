// Serves a MessageServer from the Qt event loop: each connection is handled on
// the user-interface thread, one at a time, in arrival order.
#ifndef ZENTIL_UI_SHELL_SOCKET_LISTENER_H_
#define ZENTIL_UI_SHELL_SOCKET_LISTENER_H_

#include <QObject>
#include <QSocketNotifier>
#include <memory>

#include "app/local_socket.h"

namespace zentil {

class SocketListener : public QObject {
  Q_OBJECT

 public:
  // `server` must be listening and outlive this object.
  SocketListener(MessageServer& server, size_t max_bytes, MessageServer::Handler handler,
                 QObject* parent = nullptr);

 private:
  MessageServer& server_;
  size_t max_bytes_;
  MessageServer::Handler handler_;
  QSocketNotifier* notifier_;
};

}  // namespace zentil

#endif  // ZENTIL_UI_SHELL_SOCKET_LISTENER_H_
