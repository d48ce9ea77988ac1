#include "store/record_enumerator.h"

#include <dirent.h>

#include <memory>
#include <string_view>

#include "platform/shared_file.h"
#include "store/record_access.h"
#include "store/record_file.h"

namespace zentil {

RecordEnumerator::RecordEnumerator(const std::string& directory, Record& record)
    : directory_(directory), record_(record), dir_(opendir(directory.c_str())) {}

RecordEnumerator::~RecordEnumerator() {
  if (dir_ != nullptr) closedir(static_cast<DIR*>(dir_));
}

bool RecordEnumerator::Next() {
  DIR* dir = static_cast<DIR*>(dir_);
  if (dir != nullptr) {
    // The next load replaces the fields in place, reusing their buffers.
    RecordAccess::MarkSaved(record_);
    // Files are opened by their names in the open directory, so each one costs
    // a one-step name lookup rather than a walk of the whole path.
    int dir_fd = dirfd(dir);
    while (struct dirent* entry = readdir(dir)) {
      std::string_view name = entry->d_name;
      // Only <key>.dat; temporary files of saves in progress end otherwise,
      // and those a killed save left behind long ago are cleared on the way.
      if (name.size() <= 4 || name.substr(name.size() - 4) != ".dat") {
        if (entry->d_type == DT_REG || entry->d_type == DT_UNKNOWN) {
          RemoveAbandonedTemp(dir_fd, entry->d_name);
        }
        continue;
      }
      // Folders, pipes, sockets and devices hold no record (a pipe would block
      // the open); links and entries of unknown type are opened and checked.
      if (entry->d_type != DT_REG && entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) {
        continue;
      }
      std::string_view key = name.substr(0, name.size() - 4);
      if (!IsValidKey(key)) continue;
      if (!RecordAccess::LoadFrom(record_, dir_fd, entry->d_name)) continue;
      auto* store = dynamic_cast<DirectoryStore*>(RecordAccess::store(record_));
      if (store == nullptr || store->directory() != directory_) {
        RecordAccess::Bind(record_, std::make_unique<DirectoryStore>(directory_));
      }
      RecordAccess::key(record_).assign(key);
      RecordAccess::stored_key(record_).assign(key);
      return true;
    }
    closedir(dir);
    dir_ = nullptr;
  }
  record_.Close();
  return false;
}

}  // namespace zentil
