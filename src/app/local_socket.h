// One-message-per-connection Unix-domain sockets in the user's runtime folder:
// the single-instance socket and the request socket. A connection carries one
// message (a sequenced packet, so its length is the length of the data) and at
// most one reply. Only peers of the same user are served. A server is used on
// one thread; the client functions may be called from any thread.
#ifndef ZENTIL_APP_LOCAL_SOCKET_H_
#define ZENTIL_APP_LOCAL_SOCKET_H_

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zentil {

inline constexpr char kInstanceSocketName[] = "instance.sock";
inline constexpr char kRequestSocketName[] = "request.sock";

// <runtime folder>/instance.sock and <runtime folder>/request.sock; "" when the
// runtime folder is unusable (it belongs to someone else or is open to others).
std::string InstanceSocketPath();
std::string RequestSocketPath();

class MessageServer {
 public:
  enum class ListenResult { kListening, kInUse, kError };
  // Reads the message of one connection and returns the reply to write back,
  // or nullopt to close the connection without a reply.
  using Handler = std::function<std::optional<std::string>(std::string_view message)>;

  MessageServer() = default;
  ~MessageServer();  // stops listening and removes the socket file
  MessageServer(const MessageServer&) = delete;
  MessageServer& operator=(const MessageServer&) = delete;

  // Listens at `path`. kInUse when a live server answers there already; a
  // socket file left behind by an ended process is replaced. A lock file next
  // to the socket makes check-and-bind atomic between two starts.
  ListenResult Listen(const std::string& path);
  void Close();
  // The listening descriptor, to watch for readability; -1 when not listening.
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }

  // Serves one pending connection, if any: refuses a peer of another user,
  // waits at most `timeout_ms` for its message, drops a message longer than
  // `max_bytes`, and writes the handler's reply. Returns true when a message
  // reached the handler.
  bool ServeOne(size_t max_bytes, const Handler& handle, int timeout_ms = 2000);

 private:
  int fd_ = -1;
  std::string path_;
};

// Sends one message to the server at `path`. With `reply` set, waits at most
// `timeout_ms` for a reply of at most `max_reply` bytes. False when nobody
// listens, the listener belongs to another user, or no reply came.
bool SendMessage(const std::string& path, std::string_view message, std::string* reply,
                 size_t max_reply, int timeout_ms);

}  // namespace zentil

#endif  // ZENTIL_APP_LOCAL_SOCKET_H_
