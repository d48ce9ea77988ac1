#include "platform/shared_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <random>
#include <thread>

#include "platform/serial_queue.h"

namespace zentil {
namespace {

std::atomic<bool> g_durable{true};
std::atomic<unsigned long long> g_disk_warnings{0};

std::mutex& DiskWarningMutex() {
  static std::mutex mutex;
  return mutex;
}

// A function-local object, so a handler installed while other files are
// being initialised finds it made.
DiskWarningHandler& DiskWarningSink() {
  static DiskWarningHandler handler;
  return handler;
}

void ReportDiskWarning(const std::string& path, int error) {
  ++g_disk_warnings;
  DiskWarningHandler handler;
  {
    std::lock_guard<std::mutex> lock(DiskWarningMutex());
    handler = DiskWarningSink();
  }
  if (handler) handler(path, error);
}

void RealSleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool LockFd(int fd, short type) {
  struct flock fl = {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 0;
  return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// Whether `path` (relative to the open directory `dir_fd`, AT_FDCWD for the
// working folder) still names the open file whose status is `open_st`; its
// inode never changes, so a status taken at the open serves.
bool StillAt(const struct stat& open_st, int dir_fd, const char* path) {
  struct stat path_st;
  return fstatat(dir_fd, path, &path_st, AT_SYMLINK_NOFOLLOW) == 0 &&
         path_st.st_ino == open_st.st_ino && path_st.st_dev == open_st.st_dev;
}

// Opens `path` without following a link in its last part and without waiting
// on a pipe or device; anything but a regular file is refused with EINVAL.
// `st` receives the open file's status.
int OpenRegular(int dir_fd, const char* path, int flags, struct stat* st) {
  int fd = OpenKeepingAccessTime(dir_fd, path, flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0660);
  if (fd < 0) return -1;
  if (fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
    close(fd);
    errno = EINVAL;
    return -1;
  }
  return fd;
}

Attempt TryOpen(int dir_fd, const char* path, FileAccess access, FileHandle* out, long long* size) {
  int flags = 0;
  short lock = F_WRLCK;
  switch (access) {
    case FileAccess::kRead:
      flags |= O_RDONLY;
      lock = F_RDLCK;
      break;
    case FileAccess::kReadWrite:
      flags |= O_RDWR | O_CREAT;
      break;
    case FileAccess::kCreateNew:
      flags |= O_RDWR | O_CREAT | O_EXCL;
      break;
    case FileAccess::kAppend:
      flags |= O_RDWR | O_CREAT | O_APPEND;
      break;
    case FileAccess::kUpdate:
      flags |= O_RDWR;
      break;
  }
  // A file replaced between our open and our lock is opened again; the loop
  // ends because every replacement is a completed save.
  for (int round = 0; round < 100; ++round) {
    struct stat open_st;
    int fd = OpenRegular(dir_fd, path, flags, &open_st);
    if (fd < 0) return {false, errno};
    FileHandle handle(fd);
    if (!LockFd(fd, lock)) {
      int error = errno;
      if (error == EACCES) error = EAGAIN;
      return {false, error};
    }
    // A size asked for is taken again, under the lock.
    if (StillAt(open_st, dir_fd, path) && (size == nullptr || fstat(fd, &open_st) == 0)) {
      if (size != nullptr) *size = static_cast<long long>(open_st.st_size);
      *out = std::move(handle);
      return {true, 0};
    }
    if (access == FileAccess::kCreateNew) return {false, EEXIST};
    if (access == FileAccess::kRead || access == FileAccess::kUpdate) {
      struct stat st;
      if (fstatat(dir_fd, path, &st, AT_SYMLINK_NOFOLLOW) != 0) return {false, errno};
    }
  }
  return {false, EAGAIN};
}

// The retrying open behind OpenShared and OpenSharedAt.
FileHandle OpenRetrying(int dir_fd, const char* path, FileAccess access, int budget_ms, int* error,
                        long long* size) {
  FileHandle handle;
  // The attempt reaches its arguments through one pointer, so the function
  // object holds it in place and an open allocates nothing.
  struct Request {
    int dir_fd;
    const char* path;
    FileAccess access;
    FileHandle* handle;
    long long* size;
  } request{dir_fd, path, access, &handle, size};
  Attempt result = RetryOnSharingViolation(budget_ms, [&request] {
    return TryOpen(request.dir_fd, request.path, request.access, request.handle, request.size);
  });
  if (error != nullptr) *error = result.ok ? 0 : result.error;
  return handle;
}

}  // namespace

int OpenKeepingAccessTime(int dir_fd, const char* path, int flags, mode_t mode) {
  // Once refused (files of another user), not asked again.
  static std::atomic<bool> refused{false};
  if (!refused.load(std::memory_order_relaxed)) {
    const int fd = openat(dir_fd, path, flags | O_NOATIME, mode);
    if (fd >= 0 || errno != EPERM) return fd;
    refused.store(true, std::memory_order_relaxed);
  }
  return openat(dir_fd, path, flags, mode);
}

FileHandle::~FileHandle() { Close(); }

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

void FileHandle::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

void FileHandle::CloseInBackground() {
  if (fd_ < 0) return;
  // Several closers, as the disk takes several discards at a time. A batch
  // hands over thousands of handles at once; as many as a batch may hold
  // wait (within the descriptor limit, see SyncBatch::MaxWaiting), and a
  // handle past that is closed here.
  struct Closers {
    SerialQueue queues[64];
    std::atomic<size_t> next{0};
    std::atomic<size_t> waiting{0};
  };
  static Closers* closers = new Closers;
  LockFd(fd_, F_UNLCK);
  const int fd = fd_;
  fd_ = -1;
  if (closers->waiting.fetch_add(1, std::memory_order_relaxed) >= SyncBatch::MaxWaiting()) {
    closers->waiting.fetch_sub(1, std::memory_order_relaxed);
    close(fd);
    return;
  }
  const size_t turn = closers->next.fetch_add(1, std::memory_order_relaxed) % 64;
  closers->queues[turn].Post([fd] {
    close(fd);
    closers->waiting.fetch_sub(1, std::memory_order_relaxed);
  });
}

bool IsSharingViolation(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

Attempt RetryOnSharingViolation(int budget_ms, const std::function<Attempt()>& attempt,
                                const Sleeper& sleeper) {
  int pause = (budget_ms + 127) / 128;
  int remaining = budget_ms;
  for (;;) {
    Attempt result = attempt();
    if (result.ok || !IsSharingViolation(result.error) || remaining <= pause) return result;
    if (sleeper) {
      sleeper(pause);
    } else {
      RealSleep(pause);
    }
    remaining -= pause;
    pause *= 2;
  }
}

FileHandle OpenShared(const std::string& path, FileAccess access, int budget_ms, int* error) {
  return OpenRetrying(AT_FDCWD, path.c_str(), access, budget_ms, error, nullptr);
}

FileHandle OpenSharedAt(int dir_fd, const char* name, FileAccess access, int budget_ms, int* error,
                        long long* size) {
  return OpenRetrying(dir_fd, name, access, budget_ms, error, size);
}

bool RemoveShared(const std::string& path, int budget_ms) {
  Attempt result = RetryOnSharingViolation(budget_ms, [&]() -> Attempt {
    // Opened without O_CREAT: removing a missing file must not create it.
    struct stat open_st;
    int fd = OpenRegular(AT_FDCWD, path.c_str(), O_RDWR, &open_st);
    if (fd < 0) return {false, errno};
    FileHandle handle(fd);
    if (!LockFd(fd, F_WRLCK)) return {false, errno == EACCES ? EAGAIN : errno};
    if (!StillAt(open_st, AT_FDCWD, path.c_str())) {
      struct stat st;
      if (lstat(path.c_str(), &st) != 0) return {false, errno};
      return {false, EAGAIN};  // replaced by a save meanwhile: lock the new one
    }
    if (unlink(path.c_str()) != 0) return {false, errno};
    handle.CloseInBackground();
    return {true, 0};
  });
  return result.ok;
}

bool MoveShared(const std::string& from, const std::string& to, int budget_ms) {
  Attempt result = RetryOnSharingViolation(budget_ms, [&]() -> Attempt {
    struct stat st;
    FileHandle handle;
    // A write lock needs a descriptor open for writing.
    struct stat open_st;
    int fd = OpenRegular(AT_FDCWD, from.c_str(), O_RDWR, &open_st);
    if (fd < 0) return {false, errno};
    handle = FileHandle(fd);
    if (!LockFd(fd, F_WRLCK)) return {false, errno == EACCES ? EAGAIN : errno};
    if (!StillAt(open_st, AT_FDCWD, from.c_str())) {
      if (lstat(from.c_str(), &st) != 0) return {false, errno};
      return {false, EAGAIN};
    }
    // link + unlink never replaces an existing target.
    if (link(from.c_str(), to.c_str()) != 0) return {false, errno};
    if (unlink(from.c_str()) != 0) {
      int error = errno;
      unlink(to.c_str());
      return {false, error};
    }
    return {true, 0};
  });
  return result.ok;
}

void NoteDiskWarning(const std::string& path, int error) { ReportDiskWarning(path, error); }

bool ReadAll(int fd, std::string* out) {
  out->clear();
  // Read straight into the string, sized from the file with room to see the
  // end: a read that returns less than a regular file's size plus one has
  // reached its end, so a file read whole costs one read.
  struct stat st;
  const bool sized = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
  const size_t expected = sized ? static_cast<size_t>(st.st_size) : 0;
  size_t used = 0;
  out->resize(sized ? expected + 1 : 16384);
  for (;;) {
    if (used == out->size()) out->resize(out->size() * 2);
    const size_t asked = out->size() - used;
    ssize_t n = pread(fd, out->data() + used, asked, static_cast<off_t>(used));
    if (n < 0) {
      if (errno == EINTR) continue;
      out->clear();
      return false;
    }
    if (n == 0) break;
    used += static_cast<size_t>(n);
    if (sized && used == expected && static_cast<size_t>(n) < asked) break;
  }
  out->resize(used);
  return true;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool RemoveAbandonedTemp(int dir_fd, const char* name) {
  // The names ReplaceFileContents gives: ".~" + 16 hex digits + ".tmp".
  std::string_view text(name);
  if (text.size() != 22 || text.substr(0, 2) != ".~" || text.substr(18) != ".tmp") return false;
  for (char c : text.substr(2, 16)) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  struct stat st;
  if (fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) return false;
  constexpr std::time_t kAbandonedAfterSeconds = 3600;
  if (std::time(nullptr) - st.st_mtime < kAbandonedAfterSeconds) return false;
  return unlinkat(dir_fd, name, 0) == 0;
}

namespace {

std::string FolderOf(const std::string& path) {
  std::string::size_type slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool SyncFolder(const std::string& folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = fsync(fd) == 0;
  int error = errno;
  close(fd);
  errno = error;
  return ok;
}

}  // namespace

bool SyncFolderOrWarn(const std::string& folder) {
  if (SyncFolder(folder)) return true;
  ReportDiskWarning(folder, errno);
  return false;
}

bool SyncFileSystemOrWarn(const std::string& folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  bool ok = fd >= 0 && syncfs(fd) == 0;
  if (!ok) ReportDiskWarning(folder, errno);
  if (fd >= 0) close(fd);
  return ok;
}

namespace {

std::string TemporaryName(const std::string& folder, unsigned long long number) {
  char name[40];
  std::snprintf(name, sizeof name, "/.~%016llx.tmp", number);
  return folder + name;
}

// The temporary name this process first tries for a new file `path`: fixed
// for the path, so WarmNewName can look it up before the file is written.
// The seed differs from process to process, so two tills creating the same
// name do not collide on it.
std::string TemporaryNameFor(const std::string& folder, const std::string& path) {
  static const unsigned long long seed = [] {
    std::random_device device;
    return (static_cast<unsigned long long>(device()) << 32) ^ device();
  }();
  unsigned long long hash = 14695981039346656037ULL ^ seed;
  for (unsigned char c : path) hash = (hash ^ c) * 1099511628211ULL;
  return TemporaryName(folder, hash);
}

// Writes `bytes` to a new temporary file in `folder`, synced when `sync`,
// trying `first_name` first when it is given. Returns its path, or "" with
// errno set.
std::string WriteTemporary(const std::string& folder, std::string_view bytes, bool sync,
                           const std::string& first_name = "") {
  thread_local std::mt19937_64 random{std::random_device{}()};
  for (int tries = 0; tries < 16; ++tries) {
    std::string temp =
        tries == 0 && !first_name.empty() ? first_name : TemporaryName(folder, random());
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0660);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return "";
    }
    fchmod(fd, 0660);
    bool ok = WriteAll(fd, bytes) && (!sync || fdatasync(fd) == 0);
    int error = errno;
    ok = close(fd) == 0 && ok;
    if (ok) return temp;
    unlink(temp.c_str());
    errno = error != 0 ? error : EIO;
    return "";
  }
  errno = EEXIST;
  return "";
}

// Gives `temp` the name `path` unless that name is taken (EEXIST).
bool RenameNoReplace(const std::string& temp, const std::string& path) {
  if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: link never replaces a name either.
  if (link(temp.c_str(), path.c_str()) != 0) return false;
  unlink(temp.c_str());
  return true;
}

}  // namespace

Status ReplaceFileContents(const std::string& path, std::string_view bytes, bool durable) {
  std::string folder = FolderOf(path);
  bool sync_now = durable && !SyncBatch::Defer(path);
  std::string temp = WriteTemporary(folder, bytes, sync_now);
  if (temp.empty()) return Status::FileError(path, errno);
  if (rename(temp.c_str(), path.c_str()) != 0) {
    const int error = errno;
    unlink(temp.c_str());
    return Status::FileError(path, error);
  }
  // The rename itself lasts once the folder is synced; from here on the
  // write is done whatever the sync says.
  if (sync_now) SyncFolderOrWarn(folder);
  return Status();
}

Attempt CreateFileContents(const std::string& path, std::string_view bytes, bool durable) {
  std::string folder = FolderOf(path);
  bool sync_now = durable && !SyncBatch::Defer(path);
  std::string temp = WriteTemporary(folder, bytes, sync_now, TemporaryNameFor(folder, path));
  if (temp.empty()) return {false, errno};
  if (!RenameNoReplace(temp, path)) {
    int error = errno;
    unlink(temp.c_str());
    return {false, error};
  }
  if (sync_now) SyncFolderOrWarn(folder);
  return {true, 0};
}

bool OverwriteWithinSector(int fd, std::string_view old, std::string_view bytes) {
  constexpr size_t kSector = 512;
  if (old.size() != bytes.size()) return false;
  size_t first = 0;
  while (first < old.size() && old[first] == bytes[first]) ++first;
  if (first == old.size()) return true;
  size_t last = old.size() - 1;
  while (old[last] == bytes[last]) --last;
  if (first / kSector != last / kSector) return false;
  const size_t length = last - first + 1;
  return pwrite(fd, bytes.data() + first, length, static_cast<off_t>(first)) ==
         static_cast<ssize_t>(length);
}

void WarmNewName(const std::string& path) {
  static SerialQueue* warmer = new SerialQueue(16);
  warmer->Post([path] {
    struct stat st;
    fstatat(AT_FDCWD, path.c_str(), &st, AT_SYMLINK_NOFOLLOW);
    fstatat(AT_FDCWD, TemporaryNameFor(FolderOf(path), path).c_str(), &st, AT_SYMLINK_NOFOLLOW);
  });
}

namespace {
thread_local SyncBatch* t_batch = nullptr;
}  // namespace

SyncBatch::SyncBatch() : outer_(t_batch) { t_batch = this; }

namespace {

// Whether one fdatasync commits the changes of every file of the file system
// made before it: the journal of ext4 and the log of XFS are written in
// order, so a commit for one file carries the sizes and names of all files
// changed earlier. Other file systems are synced whole.
// ext4 made without a journal writes each file's inode on its own, so there
// a commit carries nothing of the other files: it has a journal when the
// kernel lists one for its block device under /proc/fs/jbd2 ("<device>-<inode>").
bool Ext4HasJournal(dev_t device) {
  static std::mutex mutex;
  static std::vector<std::pair<dev_t, bool>> known;
  std::lock_guard<std::mutex> lock(mutex);
  for (const auto& [dev, journal] : known) {
    if (dev == device) return journal;
  }
  bool journal = false;
  char link[64];
  std::snprintf(link, sizeof link, "/sys/dev/block/%u:%u", major(device), minor(device));
  char target[4096];
  const ssize_t length = readlink(link, target, sizeof target - 1);
  if (length > 0) {
    target[length] = '\0';
    const char* slash = std::strrchr(target, '/');
    const std::string name = std::string(slash != nullptr ? slash + 1 : target) + "-";
    if (DIR* dir = opendir("/proc/fs/jbd2")) {
      while (struct dirent* entry = readdir(dir)) {
        if (std::strncmp(entry->d_name, name.c_str(), name.size()) == 0) journal = true;
      }
      closedir(dir);
    }
  }
  known.emplace_back(device, journal);
  return journal;
}

bool CommitsInOrder(int fd) {
  struct statfs fs;
  struct stat st;
  if (fstatfs(fd, &fs) != 0 || fstat(fd, &st) != 0) return false;
  constexpr long kExt4 = 0xEF53;
  constexpr long kXfs = 0x58465342;
  return fs.f_type == kXfs || (fs.f_type == kExt4 && Ext4HasJournal(st.st_dev));
}

// Makes `paths` last with one wait for the disk: the write-out of every file
// is started at once and waited for, then one fdatasync flushes the disk's
// cache and commits the journal with all of them (and with the names given
// to files created before). Elsewhere (ext4 without a journal, other file
// systems) the file system of each folder is synced whole.
bool SyncTogether(const std::vector<std::string>& paths, const std::vector<std::string>& folders) {
  // Known from the folders, before any file is touched: where one commit
  // does not carry the others, starting each file's write-out would only
  // queue behind whatever else the disk is busy with.
  bool in_order = !folders.empty();
  for (const std::string& folder : folders) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    in_order = in_order && fd >= 0 && CommitsInOrder(fd);
    if (fd >= 0) close(fd);
  }
  std::vector<int> fds;
  bool ok = true;
  if (in_order) {
    for (const std::string& path : paths) {
      int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) continue;
      sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
      fds.push_back(fd);
    }
  }
  if (in_order && !fds.empty()) {
    for (int fd : fds) {
      if (sync_file_range(fd, 0, 0,
                          SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                              SYNC_FILE_RANGE_WAIT_AFTER) != 0) {
        ok = false;
      }
    }
    if (!ok || fdatasync(fds.back()) != 0) {
      ReportDiskWarning(paths.back(), errno);
      ok = false;
    }
  } else if (!in_order) {
    std::vector<dev_t> synced;
    for (const std::string& folder : folders) {
      struct stat st;
      if (stat(folder.c_str(), &st) == 0 &&
          std::find(synced.begin(), synced.end(), st.st_dev) != synced.end()) {
        continue;
      }
      int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (fd < 0 || syncfs(fd) != 0) {
        ReportDiskWarning(folder, errno);
        ok = false;
      } else {
        synced.push_back(st.st_dev);
      }
      if (fd >= 0) close(fd);
    }
  }
  for (int fd : fds) close(fd);
  return ok;
}

}  // namespace

SyncBatch::~SyncBatch() {
  t_batch = outer_;
  if (files_.empty() && replacements_.empty()) return;
  if (outer_ != nullptr) {
    outer_->files_.insert(outer_->files_.end(), files_.begin(), files_.end());
    for (Replacement& r : replacements_) {
      outer_->waiting_.insert(r.path);
      outer_->replacements_.push_back(std::move(r));
    }
    return;
  }
  Sync();
}

bool SyncBatch::Sync() {
  std::vector<std::string> folders;
  for (const std::string& file : files_) {
    std::string folder = FolderOf(file);
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
      folders.push_back(folder);
    }
  }
  for (const Replacement& r : replacements_) {
    std::string folder = FolderOf(r.path);
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
      folders.push_back(folder);
    }
  }
  bool ok = true;
  if (files_.size() + replacements_.size() >= 2) {
    std::vector<std::string> paths = files_;
    for (const Replacement& r : replacements_) paths.push_back(r.temp);
    ok = SyncTogether(paths, folders);
  } else if (!files_.empty()) {
    const std::string& file = files_.front();
    int fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      if (fdatasync(fd) != 0) {
        ReportDiskWarning(file, errno);
        ok = false;
      }
      close(fd);
    }
    ok = SyncFolderOrWarn(FolderOf(file)) && ok;
  } else if (!replacements_.empty()) {
    const Replacement& r = replacements_.front();
    int fd = open(r.temp.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 || fdatasync(fd) != 0) {
      ReportDiskWarning(r.path, errno);
      ok = false;
    }
    if (fd >= 0) close(fd);
  }
  files_.clear();
  // Renamed only once their data is on the disk, so the old file is replaced
  // by a whole new one. After a failed sync (a disk warning) they are renamed
  // all the same: their callers were told the files are saved.
  for (Replacement& r : replacements_) {
    if (rename(r.temp.c_str(), r.path.c_str()) != 0) unlink(r.temp.c_str());
    r.lock.CloseInBackground();  // the replaced file's blocks are freed meanwhile
  }
  replacements_.clear();
  waiting_.clear();
  return ok;
}

bool SyncBatch::Defer(const std::string& file) {
  if (t_batch == nullptr) return false;
  std::vector<std::string>& files = t_batch->files_;
  if (std::find(files.begin(), files.end(), file) == files.end()) files.push_back(file);
  return true;
}

bool SyncBatch::ReplaceAfterSync(const std::string& path, std::string_view bytes, FileHandle lock) {
  if (t_batch == nullptr || !DurableWrites())
    return ReplaceFileContents(path, bytes, DurableWrites()).ok();
  if (t_batch->replacements_.size() >= MaxWaiting()) t_batch->Sync();
  std::string temp = WriteTemporary(FolderOf(path), bytes, false);
  if (temp.empty()) return false;
  t_batch->replacements_.push_back({std::move(temp), path, std::move(lock)});
  t_batch->waiting_.insert(path);
  return true;
}

bool SyncBatch::Active() { return t_batch != nullptr; }

size_t SyncBatch::MaxWaiting() {
  static const size_t max_waiting = [] {
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return size_t{64};
    const rlim_t wanted =
        limit.rlim_max == RLIM_INFINITY ? 65536 : std::min<rlim_t>(limit.rlim_max, 65536);
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
      struct rlimit raised = {wanted, limit.rlim_max};
      if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit.rlim_cur = wanted;
    }
    const rlim_t open = limit.rlim_cur == RLIM_INFINITY ? 65536 : limit.rlim_cur;
    return static_cast<size_t>(std::clamp<rlim_t>(open / 4, 64, 8192));
  }();
  return max_waiting;
}

void SyncBatch::Settle(const std::string& path) {
  // An inner batch hands what it holds to the outer one when it ends.
  for (SyncBatch* batch = t_batch; batch != nullptr; batch = batch->outer_) {
    if (!batch->waiting_.empty() && batch->waiting_.count(path) != 0) {
      batch->Sync();
      return;
    }
  }
}

void SetDiskWarningHandler(DiskWarningHandler handler) {
  std::lock_guard<std::mutex> lock(DiskWarningMutex());
  DiskWarningSink() = std::move(handler);
}

unsigned long long DiskWarningCount() { return g_disk_warnings; }

std::string DiskWarningText(const std::string& path, int error) {
  return "Disk warning: the data was written but could not be synced to the disk (" +
         std::string(std::strerror(error)) + "): " + path +
         ". It may be lost if the power fails; check the disk.";
}

void SetDurableWrites(bool durable) { g_durable = durable; }
bool DurableWrites() { return g_durable; }

}  // namespace zentil
