#include "store/append_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/shared_file.h"

namespace zentil {
namespace {

// How far back from the end a last line is looked for; lines are short.
constexpr long long kTailWindow = 65536;
constexpr long long kFirstWindow = 4096;

long long FileSize(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return -1;
  return static_cast<long long>(st.st_size);
}

// Reads `length` bytes at `offset` into `out`.
bool ReadAt(int fd, long long offset, long long length, std::string* out) {
  out->resize(static_cast<size_t>(length));
  long long done = 0;
  while (done < length) {
    ssize_t n = pread(fd, out->data() + done, static_cast<size_t>(length - done), offset + done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += n;
  }
  return true;
}

bool SyncFolderOf(const std::string& path) {
  std::string::size_type slash = path.find_last_of('/');
  std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = fsync(fd) == 0;
  int error = errno;
  close(fd);
  errno = error;
  return ok;
}

}  // namespace

AppendResult AppendLog::Append(std::string_view lines, bool durable) const {
  return AppendAfter([lines](std::string_view) { return std::string(lines); }, durable);
}

AppendResult AppendLog::AppendAfter(
    const std::function<std::string(std::string_view last_line)>& make, bool durable) const {
  AppendResult result;
  int error = 0;
  FileHandle file = OpenShared(path_, FileAccess::kAppend, kRecordBudgetMs, &error);
  if (!file.valid()) {
    result.error = error;
    return result;
  }
  long long size = FileSize(file.fd());
  if (size < 0) {
    result.error = errno;
    return result;
  }
  bool created = size == 0;
  // The tail: everything after the last '\n' is a torn line. A small window
  // holds the last whole line nearly always; the large one is read only
  // when it does not.
  std::string tail;
  long long start = 0;
  std::string::size_type end = std::string::npos;
  for (long long window : {kFirstWindow, kTailWindow}) {
    start = size > window ? size - window : 0;
    if (!ReadAt(file.fd(), start, size - start, &tail)) {
      result.error = errno == 0 ? EIO : errno;
      return result;
    }
    end = tail.rfind('\n');
    const bool last_line_whole = start == 0 || (end != std::string::npos && end > 0 &&
                                                tail.rfind('\n', end - 1) != std::string::npos);
    if (last_line_whole) break;
  }
  long long whole = end == std::string::npos ? start : start + static_cast<long long>(end) + 1;
  if (whole < size) {
    if (end == std::string::npos && start > 0) {
      // A line longer than the window: no writer makes one, so this is not
      // a torn tail but a file that is not ours; leave it alone.
      result.error = EINVAL;
      return result;
    }
    if (ftruncate(file.fd(), whole) != 0) {
      result.error = errno;
      return result;
    }
    result.cut_torn_tail = true;
    tail.resize(static_cast<size_t>(whole - start));
  }
  std::string_view last(tail);
  if (!last.empty()) last.remove_suffix(1);
  std::string::size_type previous = last.rfind('\n');
  if (previous != std::string::npos) last.remove_prefix(previous + 1);

  std::string lines = make(last);
  if (lines.empty()) {
    result.ok = true;
    result.end_offset = whole;
    return result;
  }
  if (lines.back() != '\n') {
    result.error = EINVAL;
    return result;
  }
  if (!WriteAll(file.fd(), lines)) {
    result.error = errno;
    // Whatever part got written is cut off again, so no torn line is left.
    if (ftruncate(file.fd(), whole) != 0) result.cut_torn_tail = false;
    return result;
  }
  result.ok = true;
  result.end_offset = whole + static_cast<long long>(lines.size());
  // The lines are written and every reader sees them: a sync that fails now
  // is a disk warning, not a failed append, which a retry would repeat.
  if (durable && DurableWrites()) {
    if (fdatasync(file.fd()) != 0) {
      NoteDiskWarning(path_, errno);
    } else if (created && !SyncFolderOf(path_)) {
      NoteDiskWarning(path_, errno);
    }
  }
  return result;
}

bool AppendLog::ReadFrom(long long offset, std::vector<std::string>* lines,
                         long long* next_offset) const {
  lines->clear();
  *next_offset = offset;
  int error = 0;
  FileHandle file = OpenShared(path_, FileAccess::kRead, kRecordBudgetMs, &error);
  if (!file.valid()) return error == ENOENT && offset == 0;
  long long size = FileSize(file.fd());
  if (size < offset || offset < 0) return false;
  std::string bytes;
  if (!ReadAt(file.fd(), offset, size - offset, &bytes)) return false;
  std::string::size_type from = 0;
  for (;;) {
    std::string::size_type end = bytes.find('\n', from);
    if (end == std::string::npos) break;
    lines->emplace_back(bytes, from, end - from);
    from = end + 1;
  }
  *next_offset = offset + static_cast<long long>(from);
  return true;
}

}  // namespace zentil
