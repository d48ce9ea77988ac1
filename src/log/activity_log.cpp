#include "log/activity_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/shared_file.h"
#include "platform/utf16.h"

namespace zentil {
namespace {

// The cached clock state: the second of the last entry, its time text and the
// day's file, and the application data folder the file lies in. Guarded so
// writers on several threads see a consistent set.
struct LogState {
  std::mutex mutex;
  std::string appdata;
  std::time_t second = -1;
  std::string time_text;
  std::string file;
  LogListener listener;
  ErrorNotifier notifier;
};

LogState& State() {
  static LogState state;
  return state;
}

// Disk warnings of the record files land here as errors wherever this log is
// linked in: the log is where the shop looks for what went wrong with its data.
[[maybe_unused]] const bool kDiskWarningsLogged = [] {
  SetDiskWarningHandler([](const std::string& path, int error) {
    WriteLog(DiskWarningText(path, error), kLogError);
  });
  return true;
}();

// One attempt at opening the day's file for appending under an exclusive
// lock. The Logs folder is writable by the whole group, so a name there is
// never followed as a link and only a regular file is written to. A file this
// process creates is made group-writable whatever the umask, so the other
// users of the data folder can append to it as well.
Attempt TryOpenLog(const std::string& file, FileHandle* out) {
  constexpr int kFlags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  bool created = true;
  int fd = open(file.c_str(), kFlags | O_CREAT | O_EXCL, 0660);
  if (fd < 0 && errno == EEXIST) {
    created = false;
    fd = open(file.c_str(), kFlags);
  }
  if (fd < 0) return {false, errno};
  FileHandle handle(fd);
  struct stat st;
  if (fstat(fd, &st) != 0) return {false, errno};
  if (!S_ISREG(st.st_mode)) return {false, EINVAL};
  if (created) fchmod(fd, 0660);
  // Blocking again for the writes: O_NONBLOCK only kept a FIFO from stalling the open.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (fcntl(fd, F_OFD_SETLK, &lock) != 0) {
    return {false, errno == EACCES ? EAGAIN : errno};
  }
  *out = std::move(handle);
  return {true, 0};
}

}  // namespace

namespace {

std::string LogFolderIn(const std::string& appdata) {
  std::string folder = appdata + "/Talvo Software/Zentil/Logs";
  MakeSharedDirs(folder);
  return folder;
}

}  // namespace

std::string LogFolder() { return LogFolderIn(CommonAppDataDir()); }

void SetLiveLogListener(LogListener listener) {
  LogState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.listener = std::move(listener);
}

void SetErrorNotifier(ErrorNotifier notifier) {
  LogState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.notifier = std::move(notifier);
}

void WriteLog(std::string_view text, uint8_t level) {
  if (text.empty()) return;
  LogState& state = State();
  std::time_t now = CurrentClock().Now();
  const std::string appdata = CommonAppDataDir();
  std::string time_text, file;
  LogListener listener;
  ErrorNotifier notifier;
  {
    std::unique_lock<std::mutex> lock(state.mutex);
    if (now != state.second || appdata != state.appdata) {
      std::tm t = LocalTime(now);
      char time_buf[32], name_buf[96];
      std::snprintf(time_buf, sizeof time_buf, "%.2d:%.2d:%.2d", t.tm_hour, t.tm_min, t.tm_sec);
      std::snprintf(name_buf, sizeof name_buf,
                    "%.4d-%.2d-%.2d Zentil Point of Sale Software Log.txt", t.tm_year + 1900,
                    t.tm_mon + 1, t.tm_mday);
      lock.unlock();
      std::string folder = LogFolderIn(appdata);
      lock.lock();
      state.appdata = appdata;
      state.second = now;
      state.time_text = time_buf;
      state.file = JoinPath(folder, name_buf);
    }
    time_text = state.time_text;
    file = state.file;
    listener = state.listener;
    notifier = state.notifier;
  }
  std::string line;
  line.reserve(time_text.size() + text.size() + 3);
  line.append(time_text).append(" ").append(text).append("\r\n");
  FileHandle handle;
  RetryOnSharingViolation(kLogBudgetMs, [&] { return TryOpenLog(file, &handle); });
  if (handle.valid()) {
    // One write call per line, so other processes' lines never interleave with it.
    ssize_t ignored = write(handle.fd(), line.data(), line.size());
    (void)ignored;
  }
  if (listener) listener(time_text, std::string(text), level);
  if (level == kLogError && notifier) notifier(std::string(text));
}

void WriteLogF(uint8_t level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  int needed = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(needed > 0 ? static_cast<size_t>(needed) : 0, '\0');
  if (needed > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  // A formatted entry holds at most 511 characters; the cut never splits one.
  WriteLog(std::string(CutToUtf16Units(text, 511)), level);
}

}  // namespace zentil
