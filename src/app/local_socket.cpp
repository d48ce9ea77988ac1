/*
 * Carries single messages between processes of one user over Unix-domain sequenced-packet sockets.
 * Listen takes an exclusive lock on a sibling ".lock" file. It then probes the path with Connect
 * to tell a live listener from a leftover socket file, and binds under a 077 umask. ServeOne
 * accepts one pending connection, checks the peer's user id, reads one packet and writes back the
 * handler's optional reply. SendMessage is the client side: Connect, one SendPacket, then an
 * optional ReceivePacket. Each descriptor is held by an FdCloser until it is handed out with
 * release, so every early return closes it.
 */
#include "app/local_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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
  // Hands the descriptor to the caller and leaves -1 behind, so the destructor then closes
  // nothing.
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// The struct is zeroed first and the path must leave at least one byte free, so sun_path stays
// zero-terminated. An empty path or one of sun_path's full size or longer gives false.
bool MakeAddress(const std::string& path, sockaddr_un* address) {
  std::memset(address, 0, sizeof(*address));
  address->sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof(address->sun_path)) return false;
  std::memcpy(address->sun_path, path.data(), path.size());
  return true;
}

// Any getsockopt failure or a short answer counts as a different user.
bool PeerIsSameUser(int fd) {
  ucred cred = {};
  socklen_t size = sizeof(cred);
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0) return false;
  return size == sizeof(cred) && cred.uid == getuid();
}

// A signal restarts poll with the full timeout again. A timeout, an error, or revents holding only
// other bits (such as POLLHUP alone) give false.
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
  // One byte more than allowed is offered, so a packet of max_bytes + 1 arrives whole and is still
  // rejected by the got > max_bytes check below.
  out->assign(max_bytes + 1, '\0');
  iovec io = {out->data(), out->size()};
  msghdr message = {};
  message.msg_iov = &io;
  message.msg_iovlen = 1;
  ssize_t got;
  do {
    // MSG_DONTWAIT because poll has already reported data; a zero return means the peer closed
    // without sending.
    got = recvmsg(fd, &message, MSG_DONTWAIT);
  } while (got < 0 && errno == EINTR);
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
  setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &wanted, sizeof(wanted));
  ssize_t sent;
  do {
    sent = send(fd, data.data(), data.size(), MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  // A partial send counts as failure.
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

// Returns "" without joining when RuntimeDir gives no folder.
std::string InRuntimeDir(const char* name) {
  std::string dir = RuntimeDir();
  return dir.empty() ? std::string() : JoinPath(dir, name);
}

}  // namespace

std::string InstanceSocketPath() { return InRuntimeDir(kInstanceSocketName); }
std::string RequestSocketPath() { return InRuntimeDir(kRequestSocketName); }

MessageServer::~MessageServer() { Close(); }

void MessageServer::Close() {
  // Only a listening server unlinks, so a second Close, or one after a failed Listen, removes no
  // socket file.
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
  // The FdCloser holds the flock until Listen returns, which covers the probe, the stale-file
  // removal and the bind. A second Listen on the same path blocks here. O_NOFOLLOW refuses a
  // symbolic link at the lock path.
  FdCloser lock(open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (lock.get() < 0 || flock(lock.get(), LOCK_EX) != 0) return ListenResult::kError;

  // A live listener means another instance; a dead socket file is left over.
  int probe = Connect(path);
  // A listener of another user makes Connect fail after connecting, so that case reaches the lstat
  // check and ends in kError.
  if (probe >= 0) {
    ::close(probe);
    return ListenResult::kInUse;
  }
  struct stat st;
  if (lstat(path.c_str(), &st) == 0) {
    // Only this user's socket is removed; any other file at the path is left alone and reported as
    // an error.
    if (!S_ISSOCK(st.st_mode) || st.st_uid != getuid()) return ListenResult::kError;
    ::unlink(path.c_str());
  }

  FdCloser fd(socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (fd.get() < 0) return ListenResult::kError;
  // bind creates the socket file owner-only under umask 077. The old mask is restored whether or
  // not bind succeeds.
  mode_t old_mask = umask(077);
  int rc = bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address));
  umask(old_mask);
  if (rc != 0) return ListenResult::kError;
  // Backlog of 16 pending connections. A failed listen removes the socket file just bound.
  if (listen(fd.get(), 16) != 0) {
    ::unlink(path.c_str());
    return ListenResult::kError;
  }
  fd_ = fd.release();
  path_ = path;
  return ListenResult::kListening;
}

bool MessageServer::ServeOne(size_t max_bytes, const Handler& handle, int timeout_ms) {
  if (fd_ < 0) return false;
  int raw;
  do {
    // The listener is non-blocking, so with nothing pending accept4 fails at once and ServeOne
    // returns false.
    raw = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
  } while (raw < 0 && errno == EINTR);
  if (raw < 0) return false;
  FdCloser connection(raw);
  // A refused peer is closed without anything being read.
  if (!PeerIsSameUser(connection.get())) return false;
  std::string message;
  if (!ReceivePacket(connection.get(), max_bytes, timeout_ms, &message)) return false;
  std::optional<std::string> reply = handle(message);
  // A failed reply is ignored: the result reports only that the handler saw the message.
  if (reply) SendPacket(connection.get(), *reply);
  return true;
}

bool SendMessage(const std::string& path, std::string_view message, std::string* reply,
                 size_t max_reply, int timeout_ms) {
  FdCloser fd(Connect(path));
  if (fd.get() < 0) return false;
  if (!SendPacket(fd.get(), message)) return false;
  // Without a reply buffer, success means only that the packet went out whole.
  if (reply == nullptr) return true;
  return ReceivePacket(fd.get(), max_reply, timeout_ms, reply);
}

}  // namespace zentil
