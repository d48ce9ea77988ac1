#include "store/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "platform/shared_file.h"
#include "platform/utf16.h"
#include "store/change_log.h"

namespace zentil {

bool IsValidKey(std::string_view key) {
  if (key.empty() || key == "." || key == "..") return false;
  if (key.size() > kMaxKeyLength && Utf16Length(key) > kMaxKeyLength) return false;
  for (size_t i = 0; i < key.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(key[i]);
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return false;
    // C1 control characters U+0080..U+009F.
    if (c == 0xC2 && i + 1 < key.size() && static_cast<unsigned char>(key[i + 1]) < 0xA0) {
      return false;
    }
  }
  return IsValidUtf8(key);
}

bool RecordFilePath(const std::string& directory, const std::string& key, std::string* path) {
  if (directory.empty() || !IsValidKey(key)) return false;
  path->assign(directory);
  if (path->back() != '/' && path->back() != '\\') path->push_back('/');
  path->append(key);
  path->append(".dat");
  return path->size() <= kMaxKeyLength || Utf16Length(*path) <= kMaxKeyLength;
}

// No lock is taken: every save writes a complete temporary file and renames it
// over the record, so whichever file the open finds is one whole version that
// nobody changes afterwards, and a reader that races a save reads the version
// before it. That makes a read four system calls: open, status, read, close.
// A file is never created in place, so an empty one holds no record.
//
// The buffer has room for one byte more than the size seen at the open: a read
// of a regular file that comes back short of that at exactly that size is at
// its end, so most records take one read.
bool ReadRecordFile(int dir_fd, const char* path, std::string* bytes, size_t* length) {
  // A link planted in the shared folder is not followed.
  FileHandle handle(
      OpenKeepingAccessTime(dir_fd, path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
  if (!handle.valid()) return false;
  struct stat st;
  // Pipes, devices and folders hold no record.
  if (fstat(handle.fd(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  long long size = st.st_size;
  if (size == 0) return false;
  size_t expected = size >= 0 ? static_cast<size_t>(size) : SIZE_MAX;
  size_t room = std::max<size_t>(16384, size >= 0 ? expected + 1 : 0);
  if (bytes->size() < room) bytes->resize(room);
  size_t used = 0;
  for (;;) {
    if (used == bytes->size()) bytes->resize(bytes->size() * 2);
    size_t asked = bytes->size() - used;
    ssize_t n = read(handle.fd(), bytes->data() + used, asked);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;
    used += static_cast<size_t>(n);
    if (used == expected && static_cast<size_t>(n) < asked) break;
  }
  *length = used;  // the buffer keeps its size, so the next read fills no zeros
  return true;
}

CreateResult CreateRecordFile(const std::string& directory, const std::string& key,
                              const std::vector<RecordField>& fields, Status* cause) {
  auto failed = [&](Status status) {
    if (cause != nullptr) *cause = std::move(status);
    return CreateResult::kFailed;
  };
  std::string path;
  if (!RecordFilePath(directory, key, &path)) {
    return failed(Status::Failed("\"" + key + "\" is not a usable record name"));
  }
  Attempt attempt = CreateFileContents(path, EncodeFields(fields), DurableWrites());
  if (attempt.ok) {
    NoteRecordChanged(directory, key);
    return CreateResult::kCreated;
  }
  if (attempt.error != EEXIST) return failed(Status::FileError(path, attempt.error));
  // An empty file is a name a killed save claimed and never filled: it is no
  // record, so it is replaced (under its lock, in case a writer still has it).
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != 0) {
    return CreateResult::kExists;
  }
  FileHandle handle = OpenShared(path, FileAccess::kUpdate, kRecordBudgetMs);
  if (!handle.valid() || fstat(handle.fd(), &st) != 0 || st.st_size != 0) {
    return CreateResult::kExists;
  }
  if (Status replaced = ReplaceFileContents(path, EncodeFields(fields), DurableWrites());
      !replaced.ok()) {
    return failed(std::move(replaced));
  }
  NoteRecordChanged(directory, key);
  return CreateResult::kCreated;
}

}  // namespace zentil
