#include "backup/tree_copy.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/shared_file.h"

namespace zentil {
namespace {

// The names a save gives its temporary file: ".~" + 16 hex digits + ".tmp".
// Such a file is either about to become a record or was left by a killed
// save; neither belongs in a copy.
bool IsSaveTempName(std::string_view name) {
  return name.size() == 22 && name.substr(0, 2) == ".~" && name.substr(18) == ".tmp";
}

std::string Join(const std::string& relative, const char* name) {
  return relative.empty() ? std::string(name) : relative + "/" + name;
}

// Copies the open file `in` to `out` from the start, in the kernel when the
// file systems allow it.
bool CopyContents(int in, int out, long long* copied) {
  *copied = 0;
  bool kernel_copy = true;
  for (;;) {
    if (kernel_copy) {
      ssize_t n = copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
      if (n > 0) {
        *copied += n;
        continue;
      }
      if (n == 0) return true;
      if (errno == EINTR) continue;
      if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
        return false;
      }
      // Not offered between these two files: go on with plain reads from where we are.
      kernel_copy = false;
    }
    char buffer[65536];
    ssize_t n = read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (!WriteAll(out, std::string_view(buffer, static_cast<size_t>(n)))) return false;
    *copied += n;
  }
}

bool MakeSharedDirAt(int parent_fd, const char* name) {
  if (mkdirat(parent_fd, name, 0770) != 0 && errno != EEXIST) return false;
  // mkdir is subject to the umask and never sets setgid itself.
  fchmodat(parent_fd, name, 02770, 0);
  struct stat st;
  return fstatat(parent_fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

// A file or folder that could not be copied, with what the system said.
std::string NotCopiedEntry(const std::string& relative, int error) {
  return relative + " (" + std::strerror(error != 0 ? error : EIO) + ")";
}

class TreeCopier {
 public:
  TreeCopier(long long total, const CopyProgress& progress) : total_(total), progress_(progress) {}

  // Copies the folder open as `from_fd` into the folder open as `to_fd`.
  void CopyFolder(int from_fd, int to_fd, const std::string& relative) {
    DIR* dir = fdopendir(dup(from_fd));
    if (dir == nullptr) {
      report_.not_copied.push_back(NotCopiedEntry(relative.empty() ? "." : relative, errno));
      return;
    }
    while (dirent* entry = readdir(dir)) {
      const char* name = entry->d_name;
      if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
      unsigned char type = entry->d_type;
      if (type == DT_UNKNOWN) {
        struct stat st;
        if (fstatat(from_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
          report_.not_copied.push_back(NotCopiedEntry(Join(relative, name), errno));
          continue;
        }
        type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
      }
      if (type == DT_DIR) {
        CopySubfolder(from_fd, to_fd, name, Join(relative, name));
      } else if (type == DT_REG) {
        if (!IsSaveTempName(name)) CopyFile(from_fd, to_fd, name, Join(relative, name));
      } else {
        // Links, pipes and sockets have no place in a data folder; following
        // a link could copy files from outside it.
        report_.not_copied.push_back(Join(relative, name) + " (a link or special file)");
      }
    }
    closedir(dir);
  }

  CopyReport& report() { return report_; }

 private:
  void CopySubfolder(int from_fd, int to_fd, const char* name, const std::string& relative) {
    int sub_from = openat(from_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub_from < 0 || !MakeSharedDirAt(to_fd, name)) {
      const int error = errno;
      if (sub_from >= 0) close(sub_from);
      report_.not_copied.push_back(NotCopiedEntry(relative, error));
      return;
    }
    int sub_to = openat(to_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub_to < 0) {
      const int error = errno;
      close(sub_from);
      report_.not_copied.push_back(NotCopiedEntry(relative, error));
      return;
    }
    CopyFolder(sub_from, sub_to, relative);
    close(sub_to);
    close(sub_from);
  }

  void CopyFile(int from_fd, int to_fd, const char* name, const std::string& relative) {
    // As a reader does, without a lock: a save replaces its file by rename,
    // so the file opened here is one whole version whatever a till saves
    // meanwhile, and a till saving in a loop never starves the backup. (A
    // usage date or a number counter written over in place at that very
    // moment may be copied as a mix of its old and new digits.)
    FileHandle in(openat(from_fd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    bool ok = in.valid();
    int error = ok ? 0 : errno;
    long long copied = 0;
    if (ok) {
      int out = openat(to_fd, name, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0660);
      ok = out >= 0 && CopyContents(in.fd(), out, &copied);
      if (!ok) error = errno;
      if (out >= 0 && close(out) != 0 && ok) {
        error = errno;
        ok = false;
      }
    }
    if (ok) {
      ++report_.files;
      report_.bytes += copied;
    } else {
      report_.not_copied.push_back(NotCopiedEntry(relative, error));
    }
    ++done_;
    if (progress_) progress_(done_, total_);
  }

  long long total_;
  long long done_ = 0;
  const CopyProgress& progress_;
  CopyReport report_;
};

long long CountFilesIn(int dir_fd) {
  DIR* dir = fdopendir(dup(dir_fd));
  if (dir == nullptr) return 0;
  long long count = 0;
  while (dirent* entry = readdir(dir)) {
    const char* name = entry->d_name;
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
    unsigned char type = entry->d_type;
    if (type == DT_UNKNOWN) {
      struct stat st;
      if (fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
    }
    if (type == DT_REG && !IsSaveTempName(name)) {
      ++count;
    } else if (type == DT_DIR) {
      int sub = openat(dir_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (sub >= 0) {
        count += CountFilesIn(sub);
        close(sub);
      }
    }
  }
  closedir(dir);
  return count;
}

int RemoveEntry(const char* path, const struct stat*, int type, struct FTW*) {
  return type == FTW_DP ? rmdir(path) : unlink(path);
}

std::string Resolved(const std::string& path) {
  char buffer[PATH_MAX];
  if (realpath(path.c_str(), buffer) != nullptr) return buffer;
  std::string plain = path;
  while (plain.size() > 1 && plain.back() == '/') plain.pop_back();
  return plain;
}

}  // namespace

long long CountFiles(const std::string& folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;
  long long count = CountFilesIn(fd);
  close(fd);
  return count;
}

CopyReport CopyTree(const std::string& from, const std::string& to, bool durable,
                    const CopyProgress& progress) {
  TreeCopier copier(progress ? CountFiles(from) : 0, progress);
  int from_fd = open(from.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  int to_fd = open(to.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (from_fd < 0 || to_fd < 0) {
    copier.report().not_copied.push_back(NotCopiedEntry(from_fd < 0 ? from : to, errno));
  } else {
    copier.CopyFolder(from_fd, to_fd, "");
    // One sync of the destination's file system instead of one per file.
    if (durable && syncfs(to_fd) != 0) {
      copier.report().not_copied.push_back(NotCopiedEntry(".", errno));
    }
  }
  if (from_fd >= 0) close(from_fd);
  if (to_fd >= 0) close(to_fd);
  return std::move(copier.report());
}

bool RemoveTree(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  if (!S_ISDIR(st.st_mode)) return unlink(path.c_str()) == 0;
  nftw(path.c_str(), RemoveEntry, 32, FTW_DEPTH | FTW_PHYS);
  return lstat(path.c_str(), &st) != 0 && errno == ENOENT;
}

bool IsSameOrInside(const std::string& inner, const std::string& outer) {
  const std::string a = Resolved(inner);
  const std::string b = Resolved(outer);
  if (a == b) return true;
  return a.size() > b.size() && a.compare(0, b.size(), b) == 0 &&
         (b.back() == '/' || a[b.size()] == '/');
}

}  // namespace zentil
