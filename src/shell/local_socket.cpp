/*
 * Carries one-packet messages between processes of the same user over Unix seqpacket sockets in
 * the runtime folder. MessageServer binds the socket under a lock file. It either serves
 * connections one at a time with ServeOne or lends its descriptor to a MessageListener. That
 * listener's thread accepts connections, waits for each one's single packet and hands it on as a
 * ReceivedMessage, which is answered once. SendMessage is the client side: connect, send, and
 * optionally wait for one reply. Each connection is dropped unless the peer's user id matches
 * ours.
 */
#include "shell/local_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "platform/paths.h"

namespace zentil {
namespace {

// Closes a descriptor when it goes out of scope.
class FdCloser {
 public:
  explicit FdCloser(int fd) : fd_(fd) {}
  ~FdCloser() {
    if (fd_ >= 0) ::close(fd_);
  }
  FdCloser(const FdCloser&) = delete;
  FdCloser& operator=(const FdCloser&) = delete;
  int get() const { return fd_; }
  // The caller takes over the descriptor, and the destructor no longer closes it.
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

bool MakeAddress(const std::string& path, sockaddr_un* address) {
  std::memset(address, 0, sizeof(*address));
  address->sun_family = AF_UNIX;
  // An empty path is rejected, and so is one that would fill sun_path. The zeroed array thus
  // always keeps a terminating zero.
  if (path.empty() || path.size() >= sizeof(address->sun_path)) return false;
  std::memcpy(address->sun_path, path.data(), path.size());
  return true;
}

bool PeerIsSameUser(int fd) {
  ucred cred = {};
  socklen_t size = sizeof(cred);
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0) return false;
  return size == sizeof(cred) && cred.uid == getuid();
}

// A poll cut by a signal is retried with the full timeout again. The result is true only when one
// of the requested events arrived.
bool WaitFor(int fd, short events, int timeout_ms) {
  pollfd entry = {fd, events, 0};
  while (true) {
    int ready = poll(&entry, 1, timeout_ms);
    if (ready < 0 && errno == EINTR) continue;
    return ready > 0 && (entry.revents & events) != 0;
  }
}

// Receives one packet of at most `max_bytes`; false on timeout, end of
// connection, error, or a packet that did not fit.
bool ReceivePacket(int fd, size_t max_bytes, int timeout_ms, std::string* out) {
  if (!WaitFor(fd, POLLIN, timeout_ms)) return false;
  // The buffer is one byte longer than max_bytes, so an oversized packet also shows up as got >
  // max_bytes.
  out->assign(max_bytes + 1, '\0');
  iovec io = {out->data(), out->size()};
  msghdr message = {};
  message.msg_iov = &io;
  message.msg_iovlen = 1;
  ssize_t got;
  do {
    got = recvmsg(fd, &message, MSG_DONTWAIT);
  } while (got < 0 && errno == EINTR);
  // A zero result covers both a closed peer and an empty packet, so neither is accepted.
  if (got <= 0 || (message.msg_flags & MSG_TRUNC) != 0 || static_cast<size_t>(got) > max_bytes) {
    out->clear();
    return false;
  }
  out->resize(static_cast<size_t>(got));
  return true;
}

bool SendPacket(int fd, std::string_view data) {
  // A packet must fit the send buffer whole.
  int wanted = static_cast<int>(data.size() + 4096);
  // The setsockopt result is ignored; only the send's own result decides success.
  setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &wanted, sizeof(wanted));
  ssize_t sent;
  do {
    sent = send(fd, data.data(), data.size(), MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  return sent == static_cast<ssize_t>(data.size());
}

int Connect(const std::string& path) {
  sockaddr_un address;
  if (!MakeAddress(path, &address)) return -1;
  FdCloser fd(socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
  if (fd.get() < 0) return -1;
  int rc;
  do {
    rc = connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address));
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) return -1;
  // The listener must be this user's own program.
  if (!PeerIsSameUser(fd.get())) return -1;
  return fd.release();
}

// An empty runtime folder gives an empty path, which MakeAddress later rejects.
std::string InRuntimeDir(const char* name) {
  std::string dir = RuntimeDir();
  return dir.empty() ? std::string() : JoinPath(dir, name);
}

}  // namespace

std::string InstanceSocketPath() { return InRuntimeDir(kInstanceSocketName); }
std::string RequestSocketPath() { return InRuntimeDir(kRequestSocketName); }

MessageServer::~MessageServer() { Close(); }

void MessageServer::Close() {
  // On a closed server fd_ is -1, so a second Close neither closes nor unlinks anything. The
  // socket file it bound is removed, so the next Listen finds no leftover.
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  ::unlink(path_.c_str());
  path_.clear();
}

MessageServer::ListenResult MessageServer::Listen(const std::string& path) {
  Close();
  sockaddr_un address;
  if (!MakeAddress(path, &address)) return ListenResult::kError;
  // The exclusive lock orders Listen calls across processes, so two starts cannot both find no
  // listener and both bind. The lock lasts until return, when its descriptor is closed.
  FdCloser lock(open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (lock.get() < 0 || flock(lock.get(), LOCK_EX) != 0) return ListenResult::kError;

  // A live listener means another instance; a dead socket file is left over.
  int probe = Connect(path);
  if (probe >= 0) {
    ::close(probe);
    return ListenResult::kInUse;
  }
  struct stat st;
  // A leftover path is unlinked only if it is a socket owned by this user. Anything else there is
  // an error and is left in place.
  if (lstat(path.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode) || st.st_uid != getuid()) return ListenResult::kError;
    ::unlink(path.c_str());
  }

  FdCloser fd(socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (fd.get() < 0) return ListenResult::kError;
  // With umask 077 during bind, the socket file is owner-only. The old mask is restored whatever
  // bind returns.
  mode_t old_mask = umask(077);
  int rc = bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address));
  umask(old_mask);
  if (rc != 0) return ListenResult::kError;
  if (listen(fd.get(), 16) != 0) {
    ::unlink(path.c_str());
    return ListenResult::kError;
  }
  fd_ = fd.release();
  path_ = path;
  return ListenResult::kListening;
}

// The listening socket is non-blocking, so with no pending connection accept4 fails at once.
// ServeOne then returns false rather than waiting.
bool MessageServer::ServeOne(size_t max_bytes, const Handler& handle, int timeout_ms) {
  if (fd_ < 0) return false;
  int raw;
  do {
    raw = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
  } while (raw < 0 && errno == EINTR);
  if (raw < 0) return false;
  FdCloser connection(raw);
  if (!PeerIsSameUser(connection.get())) return false;
  std::string message;
  if (!ReceivePacket(connection.get(), max_bytes, timeout_ms, &message)) return false;
  // True means a packet was received and handed to the handler. A nullopt reply just closes the
  // connection.
  std::optional<std::string> reply = handle(message);
  if (reply) SendPacket(connection.get(), *reply);
  return true;
}

ReceivedMessage::ReceivedMessage(int fd, std::string message)
    : fd_(fd), message_(std::move(message)) {}

ReceivedMessage::~ReceivedMessage() {
  if (fd_ >= 0) ::close(fd_);
}

void ReceivedMessage::Reply(const std::optional<std::string>& reply) {
  if (fd_ < 0) return;
  // The reply is one packet into a buffer made big enough for it; a peer
  // that has gone or stopped reading loses it rather than stalling us.
  if (reply) {
    int wanted = static_cast<int>(reply->size() + 4096);
    setsockopt(fd_, SOL_SOCKET, SO_SNDBUF, &wanted, sizeof(wanted));
    ssize_t sent;
    do {
      sent = send(fd_, reply->data(), reply->size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (sent < 0 && errno == EINTR);
  }
  ::close(fd_);
  // Once fd_ is -1, later Reply calls and the destructor do nothing, so a message is answered at
  // most once.
  fd_ = -1;
}

MessageListener::MessageListener(MessageServer& server, size_t max_bytes, Deliver deliver,
                                 int timeout_ms)
    : listen_fd_(server.fd() >= 0 ? fcntl(server.fd(), F_DUPFD_CLOEXEC, 0) : -1),
      max_bytes_(max_bytes),
      deliver_(std::move(deliver)),
      timeout_ms_(timeout_ms) {
  // With no descriptor or no wake pipe, no thread starts and nothing is delivered. The listener
  // polls its own duplicate of the server's descriptor.
  if (listen_fd_ < 0 || pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) return;
  thread_ = std::thread([this] { Run(); });
}

MessageListener::~MessageListener() {
  if (thread_.joinable()) {
    // One byte on the wake pipe ends the thread's poll. The join then waits while it closes its
    // waiting connections.
    char stop = 1;
    ssize_t ignored = ::write(wake_[1], &stop, 1);
    (void)ignored;
    thread_.join();
  }
  for (int fd : wake_) {
    if (fd >= 0) ::close(fd);
  }
  if (listen_fd_ >= 0) ::close(listen_fd_);
}

void MessageListener::Run() {
  using Clock = std::chrono::steady_clock;
  struct Waiting {
    int fd;
    Clock::time_point deadline;
  };
  std::vector<Waiting> waiting;
  std::vector<pollfd> entries;
  for (;;) {
    // The nearest deadline bounds the wait.
    Clock::time_point now = Clock::now();
    int wait_ms = -1;
    for (const Waiting& w : waiting) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(w.deadline - now).count();
      // The remaining time is rounded up by one millisecond so poll does not wake just short of a
      // deadline; a passed deadline gives 0. With 2.4 ms left, the cast gives 2 and the wait is 3.
      int ms = left < 0 ? 0 : static_cast<int>(left) + 1;
      if (wait_ms < 0 || ms < wait_ms) wait_ms = ms;
    }
    entries.clear();
    // Slot 0 is the wake pipe and slot 1 the listening socket, so waiting connection i sits at
    // entries[i + 2].
    entries.push_back({wake_[0], POLLIN, 0});
    entries.push_back({listen_fd_, POLLIN, 0});
    for (const Waiting& w : waiting) entries.push_back({w.fd, POLLIN, 0});
    int ready = poll(entries.data(), entries.size(), wait_ms);
    if (ready < 0 && errno != EINTR) break;
    if (ready > 0 && entries[0].revents != 0) break;  // asked to stop
    // A listening socket closed under us ends the service.
    if (ready > 0 && (entries[1].revents & (POLLNVAL | POLLERR)) != 0) break;

    // Connections that spoke, hung up or ran out of time leave the list.
    now = Clock::now();
    std::vector<Waiting> still;
    for (size_t i = 0; i < waiting.size(); ++i) {
      const Waiting& w = waiting[i];
      // After a timeout or an interrupted poll, no revents are read, and only deadlines can drop a
      // connection.
      const short events = ready > 0 ? entries[i + 2].revents : 0;
      if ((events & POLLIN) != 0) {
        std::string message;
        if (ReceivePacket(w.fd, max_bytes_, 0, &message)) {
          // The ReceivedMessage now owns the descriptor and closes it when answered or destroyed.
          deliver_(std::make_shared<ReceivedMessage>(w.fd, std::move(message)));
        } else {
          ::close(w.fd);
        }
      } else if (events != 0 || now >= w.deadline) {
        ::close(w.fd);
      } else {
        // A connection stays only with no event and time left. Hang-ups, errors and passed
        // deadlines are closed above.
        still.push_back(w);
      }
    }
    waiting.swap(still);

    // New connections are taken after the waiting list is handled, so they first enter the poll on
    // the next round.
    if (ready > 0 && (entries[1].revents & POLLIN) != 0) {
      for (;;) {
        int raw = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (raw < 0) {
          if (errno == EINTR) continue;
          break;  // no more pending (the listening socket does not block)
        }
        // A stranger is closed at once, and so is any connection beyond kMaxWaiting pending ones.
        // The loop keeps draining the queue.
        if (!PeerIsSameUser(raw) || waiting.size() >= kMaxWaiting) {
          ::close(raw);
          continue;
        }
        waiting.push_back({raw, Clock::now() + std::chrono::milliseconds(timeout_ms_)});
      }
    }
  }
  // Connections still waiting for their packet are closed; delivered ones belong to their
  // ReceivedMessage.
  for (const Waiting& w : waiting) ::close(w.fd);
}

bool SendMessage(const std::string& path, std::string_view message, std::string* reply,
                 size_t max_reply, int timeout_ms) {
  FdCloser fd(Connect(path));
  if (fd.get() < 0) return false;
  // With a null reply pointer, the message is sent without waiting. Otherwise success needs one
  // reply packet of at most max_reply bytes within timeout_ms.
  if (!SendPacket(fd.get(), message)) return false;
  if (reply == nullptr) return true;
  return ReceivePacket(fd.get(), max_reply, timeout_ms, reply);
}

}  // namespace zentil
