// One-message-per-connection Unix-domain sockets in the user's runtime folder:
// the single-instance socket and the request socket. A connection carries one
// message (a sequenced packet, so its length is the length of the data) and at
// most one reply. Only peers of the same user are served. A server is used on
// one thread; the client functions may be called from any thread.
#ifndef ZENTIL_SHELL_LOCAL_SOCKET_H_
#define ZENTIL_SHELL_LOCAL_SOCKET_H_

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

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

// A connection whose message has arrived, waiting for its reply. Replying
// never waits for the peer; a message dropped without a reply closes the
// connection. Any thread, one at a time.
class ReceivedMessage {
 public:
  ReceivedMessage(int fd, std::string message);
  ~ReceivedMessage();
  ReceivedMessage(const ReceivedMessage&) = delete;
  ReceivedMessage& operator=(const ReceivedMessage&) = delete;

  const std::string& message() const { return message_; }
  // Writes `reply` (when given) and closes the connection.
  void Reply(const std::optional<std::string>& reply);

 private:
  int fd_;
  std::string message_;
};

// Serves a listening MessageServer on a thread of its own, so no connection
// ever holds up the thread that handles the messages: every connection is
// accepted at once, refused when its peer is another user, and given
// `timeout_ms` to send its message, many of them at the same time. A message
// that arrived whole goes to `deliver` on the listener thread, which hands it
// on (for example to the user-interface thread) and replies from there.
class MessageListener {
 public:
  using Deliver = std::function<void(std::shared_ptr<ReceivedMessage>)>;
  // Connections waiting for their message at once; more are closed unread.
  static constexpr size_t kMaxWaiting = 64;

  // `server` must be listening. The listener keeps its own descriptor of the
  // socket, so it may outlive the server object.
  MessageListener(MessageServer& server, size_t max_bytes, Deliver deliver, int timeout_ms = 500);
  ~MessageListener();  // stops the thread; waiting connections are closed
  MessageListener(const MessageListener&) = delete;
  MessageListener& operator=(const MessageListener&) = delete;

 private:
  void Run();

  int listen_fd_;  // a duplicate of the server's
  size_t max_bytes_;
  Deliver deliver_;
  int timeout_ms_;
  int wake_[2] = {-1, -1};
  std::thread thread_;
};

// Sends one message to the server at `path`. With `reply` set, waits at most
// `timeout_ms` for a reply of at most `max_reply` bytes. False when nobody
// listens, the listener belongs to another user, or no reply came.
bool SendMessage(const std::string& path, std::string_view message, std::string* reply,
                 size_t max_reply, int timeout_ms);

}  // namespace zentil

#endif  // ZENTIL_SHELL_LOCAL_SOCKET_H_
