// Copying and removing whole folder trees of record files, for backup and
// restore. Each file is read under the shared lock every reader takes, so a
// record being saved meanwhile is copied either as it was or as it is, never
// torn. Runs on any one thread; the progress callback is called on it.
#ifndef ZENTIL_BACKUP_TREE_COPY_H_
#define ZENTIL_BACKUP_TREE_COPY_H_

#include <functional>
#include <string>
#include <vector>

namespace zentil {

// Called after each file with the files done so far and the total counted
// before the copy started.
using CopyProgress = std::function<void(long long done, long long total)>;

struct CopyReport {
  long long files = 0;
  long long bytes = 0;
  // Paths (relative to the source) that were not copied, each followed by
  // why in brackets: unreadable files, special files, symbolic links,
  // folders that could not be made.
  std::vector<std::string> not_copied;
  bool complete() const { return not_copied.empty(); }
};

// The regular files under `folder`, for a progress total.
long long CountFiles(const std::string& folder);

// Copies the tree under `from` into the existing folder `to` (files that
// exist there are overwritten). Temporary files of unfinished saves are left
// out. Folders are made group-shareable like every data folder. When
// `durable`, the copy is synced to the disk before returning.
CopyReport CopyTree(const std::string& from, const std::string& to, bool durable,
                    const CopyProgress& progress = nullptr);

// Deletes `path` and everything under it without following links. True when
// nothing is left.
bool RemoveTree(const std::string& path);

// Whether `inner` is `outer` itself or lies under it (after resolving links).
bool IsSameOrInside(const std::string& inner, const std::string& outer);

}  // namespace zentil

#endif  // ZENTIL_BACKUP_TREE_COPY_H_
