// Opening record and log files the way every process of Zentil shares them.
// File share modes are open-file-description locks: a read takes a shared lock,
// a write an exclusive one, and a lock conflict is the "sharing violation" that
// the retrying open waits on. Any other error fails at once. Thread-safe.
#ifndef ZENTIL_PLATFORM_SHARED_FILE_H_
#define ZENTIL_PLATFORM_SHARED_FILE_H_

#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/status.h"

namespace zentil {

// Budgets of the retrying open, in milliseconds.
inline constexpr int kRecordBudgetMs = 10000;
inline constexpr int kRenameBudgetMs = 3000;
inline constexpr int kLogBudgetMs = 500;

// Owns a file descriptor (and the lock on it); closing releases both.
class FileHandle {
 public:
  FileHandle() = default;
  explicit FileHandle(int fd) : fd_(fd) {}
  ~FileHandle();
  FileHandle(FileHandle&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  int fd() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  void Close();
  // Unlocks the file and closes it on a thread of its own. Closing the last
  // handle of a file a save replaced or a removal unlinked frees its blocks,
  // which waits for the disk where the file system discards freed blocks at
  // once; nobody needs to wait for that.
  void CloseInBackground();

 private:
  int fd_ = -1;
};

enum class FileAccess {
  kRead,       // existing file only, shared lock
  kReadWrite,  // open or create, exclusive lock
  kCreateNew,  // create only (fails with EEXIST when the name is taken), exclusive lock
  kAppend,     // open or create, positioned for appending, exclusive lock
  kUpdate,     // existing file only, exclusive lock
};

// The error a failed open reports when another process holds a conflicting lock.
bool IsSharingViolation(int error);

// One attempt of a retried operation: done, or failed with an errno value.
struct Attempt {
  bool ok = false;
  int error = 0;
};

using Sleeper = std::function<void(int ms)>;

// Runs `attempt` until it succeeds, fails with anything but a sharing violation,
// or the budget is spent. The first pause is (budget + 127) / 128 ms and doubles
// after each try, so a 10000 ms budget waits 79, 158, ..., 2528 ms. Returns the
// last attempt.
Attempt RetryOnSharingViolation(int budget_ms, const std::function<Attempt()>& attempt,
                                const Sleeper& sleeper = nullptr);

// Opens `path` with the share mode of `access`, retrying lock conflicts within
// the budget. Only a regular file is opened: a link in the last part of the
// path, a pipe, a device or a folder fails at once (ELOOP or EINVAL). After the lock is taken the
// open file is checked to still be the one at the path; a file replaced meanwhile is opened again.
// On failure the handle is invalid and *error (when given) holds the errno value.
FileHandle OpenShared(const std::string& path, FileAccess access, int budget_ms,
                      int* error = nullptr);

// OpenShared for `name` inside the open directory `dir_fd`: the same share
// modes, retries and replaced-file check, with the name resolved from the
// directory instead of from a whole path (for walks over one folder). When
// `size` is given it receives the size of the opened file as of that check.
FileHandle OpenSharedAt(int dir_fd, const char* name, FileAccess access, int budget_ms,
                        int* error = nullptr, long long* size = nullptr);

// Deletes a file, first taking its exclusive lock so no reader or writer is
// cut off mid-way. Returns whether the file was deleted.
bool RemoveShared(const std::string& path, int budget_ms);

// Moves a file to a name that must not exist yet, retrying lock conflicts on
// the source. Returns whether the file was moved.
bool MoveShared(const std::string& from, const std::string& to, int budget_ms);

// Writes `bytes` to a temporary file beside `path`, syncs it when `durable`,
// and renames it over `path`, so the file is either as it was or complete;
// a durable write then syncs the folder so the rename lasts too. The caller
// keeps holding the lock on the old file until this returns. True once the
// rename happened: a folder sync that fails after it is a disk warning (see
// below), never a failed write, since the new contents are what every reader
// sees and writing them again could apply a change twice. A failure names
// `path` and the system error.
Status ReplaceFileContents(const std::string& path, std::string_view bytes, bool durable);

// Creates `path` holding `bytes`, whole or not at all: a temporary file is
// written (and synced when `durable`) and then given the name, which fails
// with EEXIST when the name is taken, so no one ever sees a partial file.
// Done once the name is given, as for ReplaceFileContents.
Attempt CreateFileContents(const std::string& path, std::string_view bytes, bool durable);

// Looks up, on a thread of its own, the names a later CreateFileContents of
// `path` uses, so the blocks of the folder's index they fall in are read
// now: in a folder of a million sales most of them are not in memory, and
// reading two of them from the disk would double a cashier's wait.
void WarmNewName(const std::string& path);

// Makes the open file `fd` (not opened for appending, where Linux would
// append what pwrite writes), which holds `old`, hold `bytes` by writing only
// where they differ, when they are as long and differ within one 512-byte
// sector, which a disk writes whole or not at all: a power cut leaves the
// old contents or the new, never a mix, and no file is made or freed. Not
// synced; the caller holds the file's write lock. False otherwise, with
// nothing written unless the write itself failed, which may leave part of
// the change: either way the caller writes the whole text anew.
bool OverwriteWithinSector(int fd, std::string_view old, std::string_view bytes);

// Syncs the folder itself (its names), or everything written to its file
// system; a failure is a disk warning (the writes are done) and false.
bool SyncFolderOrWarn(const std::string& folder);
bool SyncFileSystemOrWarn(const std::string& folder);

// A disk warning: a write that is done (its file has its name) but whose
// sync to the disk failed, so the disk may lose it if the power fails. Each
// one is counted and handed to the handler (the activity log installs one);
// `path` is the file or folder whose sync failed. The handler runs on the
// writing thread and must not write records itself.
using DiskWarningHandler = std::function<void(const std::string& path, int error)>;
void SetDiskWarningHandler(DiskWarningHandler handler);
// Disk warnings so far in this process: a screen compares the count before
// and after an operation to tell its user.
unsigned long long DiskWarningCount();
// Counts a disk warning and hands it to the handler, for writers outside this
// file (an append whose data is written but whose sync failed).
void NoteDiskWarning(const std::string& path, int error);
// The log text of a disk warning.
std::string DiskWarningText(const std::string& path, int error);

// A save killed between writing its temporary file and renaming it leaves the
// temporary file behind. Removes `name` in the open directory `dir_fd` when it
// is such a file and older than an hour (no save takes that long); anything
// else is left alone. Returns whether a file was removed.
bool RemoveAbandonedTemp(int dir_fd, const char* name);

// openat, asking the kernel not to update the file's access time where the
// process may (it owns the file, or has the right): a read of a record then
// leaves nothing to write back to the disk. Elsewhere a plain openat.
int OpenKeepingAccessTime(int dir_fd, const char* path, int flags, mode_t mode = 0);

// Reads a whole open file from its start; the file offset is left as it was.
bool ReadAll(int fd, std::string* out);

// Writes all bytes (retrying short writes).
bool WriteAll(int fd, std::string_view bytes);

// Whether saves sync their data to the disk before the rename (default true).
// Benchmarks and bulk tools may turn it off; tests of durability leave it on.
void SetDurableWrites(bool durable);
bool DurableWrites();

// Groups the durable writes of one operation on this thread: while a batch
// lives, writes skip their own sync and note their file, and the batch syncs
// them when it ends (or at Sync): one file with a sync of it and its folder,
// two or more with one sync of their file system, so a batch waits for the
// disk once. For follow-up writes that can be redone after a crash (stock
// queue, usage dates, the rows of an import), never for the primary record
// of an operation, which must be synced before they start.
class SyncBatch {
 public:
  SyncBatch();
  ~SyncBatch();
  SyncBatch(const SyncBatch&) = delete;
  SyncBatch& operator=(const SyncBatch&) = delete;

  // Syncs what was noted so far, then makes the replacements of
  // ReplaceAfterSync; false when a sync failed (each failure is also a disk
  // warning: the files are written).
  bool Sync();

  // Whether a batch is open on this thread; if so, remembers `file` as one
  // to sync and the caller skips its own sync.
  static bool Defer(const std::string& file);

  // Whether a batch is open on this thread.
  static bool Active();

  // Replaces `path` with `bytes`, whole: under a batch the temporary file is
  // written now and renamed over `path` right after the batch's sync, with
  // `lock` (the caller's lock on the old file) held until then; the rename
  // is not synced, so a power cut may keep the old contents, never a torn
  // or empty file. A sync that fails is a disk warning and the file is
  // replaced all the same, as the caller was told it is. At most
  // MaxWaiting() replacements wait (each holds its lock's descriptor); the
  // next one syncs the batch first. Without a batch, a durable
  // ReplaceFileContents. False when the temporary file could not be written.
  static bool ReplaceAfterSync(const std::string& path, std::string_view bytes, FileHandle lock);

  // Makes a replacement of `path` waiting in this thread's batch happen now
  // (the batch syncs what it holds), so the file can be read or locked
  // again; nothing when none waits.
  static void Settle(const std::string& path);

  // A quarter of the descriptors the process may open, at least 64 and at
  // most 8192; the first call raises the process's own limit to what the
  // system allows it (up to 65536), as every replacement waiting holds one.
  static size_t MaxWaiting();

 private:
  struct Replacement {
    std::string temp;
    std::string path;
    FileHandle lock;
  };
  SyncBatch* outer_;
  std::vector<std::string> files_;
  std::vector<Replacement> replacements_;
  std::unordered_set<std::string> waiting_;  // the paths of replacements_
};

}  // namespace zentil

#endif  // ZENTIL_PLATFORM_SHARED_FILE_H_
