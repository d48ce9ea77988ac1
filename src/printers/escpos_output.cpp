/*
 * Delivers a finished byte job to a receipt printer over TCP, to a device file, or through the lp
 * command, and opens serial lines for a pole display. Each path sets one deadline from timeout_ms
 * at the start. That deadline is spent across lookup, connect, writes and waiting for lp, with
 * WriteUntil doing all the polled writes. Failures return an OutputResult with a sentence meant
 * for a person; SendToReceiptPrinter picks the path from the settings.
 */
#include "printers/escpos_output.h"

#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

extern char** environ;

namespace zentil {
namespace {

using Clock = std::chrono::steady_clock;

// Clamps at 0 once the deadline has passed. poll then returns at once instead of blocking, since a
// negative timeout would wait forever.
int MsLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

std::string Seconds(int timeout_ms) {
  // Rounds up to whole seconds: 1500 ms reads "2 seconds" and 1 ms reads "1 second".
  int seconds = (timeout_ms + 999) / 1000;
  return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

// Writes with poll, sockets without SIGPIPE.
OutputResult WriteUntil(int fd, const std::string& bytes, Clock::time_point deadline,
                        const std::string& what, int timeout_ms, bool socket) {
  OutputResult result;
  size_t done = 0;
  while (done < bytes.size()) {
    pollfd p{fd, POLLOUT, 0};
    int ready = poll(&p, 1, MsLeft(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      result.message = what + " did not take the job within " + Seconds(timeout_ms) + ".";
      return result;
    }
    if (ready < 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL))) {
      result.message = what + " stopped taking the job.";
      return result;
    }
    // send with MSG_NOSIGNAL turns a closed peer into EPIPE rather than SIGPIPE. Files and
    // terminals use write, since send works only on sockets.
    ssize_t wrote = socket ? send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL)
                           : write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0) {
      // EAGAIN can follow POLLOUT when the buffer filled in the meantime; the loop simply polls
      // again.
      if (errno == EINTR || errno == EAGAIN) continue;
      result.message = what + " stopped taking the job: " + std::strerror(errno) + ".";
      return result;
    }
    // Partial writes advance done, so the next write resumes in the middle of the buffer.
    done += static_cast<size_t>(wrote);
  }
  result.ok = true;
  return result;
}

// getaddrinfo on a thread of its own, so a name server that does not answer
// costs no more than the deadline; a lookup still running then is left to
// finish and free its result alone.
struct Lookup {
  // Guards every field below; both the lookup thread and the waiting caller take it.
  std::mutex mutex;
  std::condition_variable done_signal;
  bool done = false;
  // Set by the caller when it gives up. The thread must then free its own result, because no one
  // will read list.
  bool abandoned = false;
  int status = EAI_FAIL;
  addrinfo* list = nullptr;
};

// 0 and `*list` on success; EAI_AGAIN when the deadline passed first.
int ResolveWithin(const std::string& host, int port, Clock::time_point deadline, addrinfo** list) {
  // Shared ownership keeps the Lookup alive for the detached thread after this function has
  // returned.
  auto lookup = std::make_shared<Lookup>();
  std::thread([lookup, host, port] {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    int status = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    // abandoned is checked and the result published under one lock, so exactly one side ends up
    // owning found.
    std::lock_guard<std::mutex> lock(lookup->mutex);
    if (lookup->abandoned) {
      if (status == 0) freeaddrinfo(found);
      return;
    }
    lookup->status = status;
    lookup->list = found;
    lookup->done = true;
    lookup->done_signal.notify_one();
  }).detach();
  std::unique_lock<std::mutex> lock(lookup->mutex);
  // The predicate guards against spurious wakeups. A false return means the deadline passed while
  // getaddrinfo was still running.
  if (!lookup->done_signal.wait_until(lock, deadline, [&] { return lookup->done; })) {
    lookup->abandoned = true;
    // getaddrinfo's own EAI_AGAIN also arrives here as status, and the caller reports it as a
    // timeout too.
    return EAI_AGAIN;
  }
  *list = lookup->list;
  return lookup->status;
}

speed_t SpeedOf(int baud) {
  switch (baud) {
    case 2400:
      return B2400;
    case 4800:
      return B4800;
    case 19200:
      return B19200;
    case 38400:
      return B38400;
    case 57600:
      return B57600;
    case 115200:
      return B115200;
    default:
      return B9600;
  }
}

}  // namespace

OutputResult SendToNetworkPrinter(const std::string& host, int port, const std::string& bytes,
                                  int timeout_ms) {
  OutputResult result;
  const std::string what = "The receipt printer at " + host + ":" + std::to_string(port);
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  addrinfo* list = nullptr;
  int lookup = ResolveWithin(host, port, deadline, &list);
  if (lookup == EAI_AGAIN) {
    result.message = what + " could not be found within " + Seconds(timeout_ms) + ".";
    return result;
  }
  if (lookup != 0) {
    result.message = what + " could not be found.";
    return result;
  }
  int fd = -1;
  std::string failure = "could not be reached";
  // Tries the resolved addresses in order until one connects. failure keeps the reason from the
  // last attempt.
  for (addrinfo* a = list; a != nullptr && fd < 0; a = a->ai_next) {
    int candidate =
        socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (candidate < 0) continue;
    int rc = connect(candidate, a->ai_addr, a->ai_addrlen);
    if (rc != 0 && errno == EINPROGRESS) {
      pollfd p{candidate, POLLOUT, 0};
      int ready;
      do {
        ready = poll(&p, 1, MsLeft(deadline));
      } while (ready < 0 && errno == EINTR);
      int error = 0;
      socklen_t length = sizeof error;
      // A socket that becomes writable after a non-blocking connect has finished, not necessarily
      // succeeded; SO_ERROR tells which.
      if (ready == 1 && getsockopt(candidate, SOL_SOCKET, SO_ERROR, &error, &length) == 0 &&
          error == 0) {
        rc = 0;
      } else if (ready == 0) {
        failure = "did not answer within " + Seconds(timeout_ms);
      } else if (error != 0) {
        failure = std::string("could not be reached (") + std::strerror(error) + ")";
      }
    } else if (rc != 0) {
      failure = std::string("could not be reached (") + std::strerror(errno) + ")";
    }
    if (rc == 0) {
      fd = candidate;
    } else {
      close(candidate);
    }
  }
  freeaddrinfo(list);
  if (fd < 0) {
    result.message = what + " " + failure + ".";
    return result;
  }
  result = WriteUntil(fd, bytes, deadline, what, timeout_ms, true);
  // Signals end of stream so the printer sees the job finish, then closes the socket.
  shutdown(fd, SHUT_WR);
  close(fd);
  return result;
}

OutputResult SendToDeviceFile(const std::string& path, const std::string& bytes, int timeout_ms) {
  OutputResult result;
  const std::string what = "The receipt printer " + path;
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  // O_NONBLOCK lets WriteUntil's poll bound a printer that stops taking data. O_NOCTTY keeps a
  // serial device from becoming the controlling terminal.
  int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    result.message = what + " could not be opened: " + std::strerror(errno) + ".";
    return result;
  }
  result = WriteUntil(fd, bytes, deadline, what, timeout_ms, false);
  close(fd);
  return result;
}

OutputResult SendToPrinterQueue(const std::string& queue, const std::string& bytes,
                                int timeout_ms) {
  OutputResult result;
  const std::string what = "The printer queue " + queue;
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  // A socket pair, not a pipe: a print command that dies early must not
  // bring SIGPIPE down on the till.
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
    result.message = what + " could not be started.";
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child reads the job from its end of the pair as standard input. Its output goes to
  // /dev/null when that file opens.
  posix_spawn_file_actions_adddup2(&actions, pair[1], STDIN_FILENO);
  int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null_fd >= 0) posix_spawn_file_actions_adddup2(&actions, null_fd, STDOUT_FILENO);
  std::string dest = queue;
  const char* argv[] = {"lp", "-s", "-d", dest.c_str(), "-o", "raw", nullptr};
  pid_t pid = -1;
  int spawned =
      posix_spawnp(&pid, "lp", &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (null_fd >= 0) close(null_fd);
  // The parent drops its copy of the child's end, so lp sees end of input once pair[0] is closed.
  close(pair[1]);
  if (spawned != 0) {
    close(pair[0]);
    result.message = what + " could not be reached: the lp command is missing.";
    return result;
  }
  // The write result is held while the child is reaped, so a failed or timed-out write still
  // leaves no zombie.
  OutputResult wrote = WriteUntil(pair[0], bytes, deadline, what, timeout_ms, true);
  close(pair[0]);
  int status = 0;
  bool ended = false;
  while (!ended) {
    // WNOHANG with 10 ms sleeps, rather than a blocking wait, so the same deadline also bounds how
    // long lp may run.
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      ended = true;
    } else if (done < 0 && errno != EINTR) {
      break;
    } else if (MsLeft(deadline) == 0) {
      // On timeout lp is sent SIGTERM and then waited for without a limit, so that it is reaped.
      kill(pid, SIGTERM);
      waitpid(pid, &status, 0);
      result.message = what + " did not take the job within " + Seconds(timeout_ms) + ".";
      return result;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  if (!wrote.ok) return wrote;
  // ended is false only when waitpid failed. That, a death by signal, or a non-zero exit all count
  // as a refused job.
  if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    result.message = what + " refused the job.";
    return result;
  }
  result.ok = true;
  return result;
}

OutputResult SendToReceiptPrinter(const ReceiptPrinterSettings& settings, const std::string& bytes,
                                  int timeout_ms) {
  switch (settings.kind) {
    case PrinterKind::kQueue:
      return SendToPrinterQueue(settings.queue, bytes, timeout_ms);
    case PrinterKind::kDevice:
      return SendToDeviceFile(settings.device, bytes, timeout_ms);
    case PrinterKind::kNetwork:
      return SendToNetworkPrinter(settings.host, settings.port, bytes, timeout_ms);
    case PrinterKind::kPage:
      // kPage, and any value outside the enum, fall through to the setup message.
      break;
  }
  return {false, "No receipt printer is set up on the Receipt Printer page of the options."};
}

int OpenSerialDevice(const std::string& path, int baud, std::string* message) {
  int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    *message = "The pole display " + path + " could not be opened: " + std::strerror(errno) + ".";
    return -1;
  }
  termios tio{};
  if (tcgetattr(fd, &tio) == 0) {
    cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    // One stop bit, no parity and no RTS/CTS flow control; CLOCAL ignores modem lines and CREAD
    // enables reading. An unlisted baud rate gets 9600.
    tio.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS);
    cfsetispeed(&tio, SpeedOf(baud));
    cfsetospeed(&tio, SpeedOf(baud));
    tcsetattr(fd, TCSANOW, &tio);
  }
  // A plain file (a capture in tests or a USB printer class device) has no
  // line settings; it is written all the same.
  return fd;
}

OutputResult WriteAllWithin(int fd, const std::string& bytes, int timeout_ms,
                            const std::string& what) {
  return WriteUntil(fd, bytes, Clock::now() + std::chrono::milliseconds(timeout_ms), what,
                    timeout_ms, false);
}

}  // namespace zentil
