#include "store/record_enumerator.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string_view>
#include <thread>

#include "platform/shared_file.h"
#include "store/record_access.h"
#include "store/record_file.h"

namespace zentil {

RecordEnumerator::RecordEnumerator(const std::string& directory, Record& record)
    : directory_(directory), record_(record), dir_(opendir(directory.c_str())) {}

RecordEnumerator::RecordEnumerator(const std::string& directory, Record& record,
                                   std::span<const std::string> names)
    : directory_(directory),
      record_(record),
      dir_fd_(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
      names_(names) {}

RecordEnumerator::~RecordEnumerator() {
  if (dir_ != nullptr) closedir(static_cast<DIR*>(dir_));
  if (dir_fd_ >= 0) close(dir_fd_);
}

namespace {

// A "<key>.dat" name of a valid key, and of an entry that may be a file.
bool IsRecordEntry(const struct dirent& entry) {
  std::string_view name = entry.d_name;
  if (name.size() <= 4 || name.substr(name.size() - 4) != ".dat") return false;
  // Folders, pipes, sockets and devices hold no record (a pipe would block
  // the open); links and entries of unknown type are opened and checked.
  if (entry.d_type != DT_REG && entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) {
    return false;
  }
  return IsValidKey(name.substr(0, name.size() - 4));
}

}  // namespace

bool RecordEnumerator::Load(int dir_fd, const char* name) {
  if (!RecordAccess::LoadFrom(record_, dir_fd, name)) return false;
  auto* store = dynamic_cast<DirectoryStore*>(RecordAccess::store(record_));
  if (store == nullptr || store->directory() != directory_) {
    RecordAccess::Bind(record_, std::make_unique<DirectoryStore>(directory_));
  }
  std::string_view key(name);
  key.remove_suffix(4);
  RecordAccess::key(record_).assign(key);
  RecordAccess::stored_key(record_).assign(key);
  return true;
}

bool RecordEnumerator::Next() {
  // The next load replaces the fields in place, reusing their buffers.
  RecordAccess::MarkSaved(record_);
  if (dir_fd_ >= 0) {
    while (next_name_ < names_.size()) {
      if (Load(dir_fd_, names_[next_name_++].c_str())) return true;
    }
  } else if (DIR* dir = static_cast<DIR*>(dir_)) {
    // Files are opened by their names in the open directory, so each one costs
    // a one-step name lookup rather than a walk of the whole path.
    int dir_fd = dirfd(dir);
    while (struct dirent* entry = readdir(dir)) {
      // Only <key>.dat; temporary files of saves in progress end otherwise,
      // and those a killed save left behind long ago are cleared on the way.
      if (!IsRecordEntry(*entry)) {
        std::string_view name = entry->d_name;
        bool record_name = name.size() > 4 && name.substr(name.size() - 4) == ".dat";
        if (!record_name && (entry->d_type == DT_REG || entry->d_type == DT_UNKNOWN)) {
          RemoveAbandonedTemp(dir_fd, entry->d_name);
        }
        continue;
      }
      if (Load(dir_fd, entry->d_name)) return true;
    }
    closedir(dir);
    dir_ = nullptr;
  }
  record_.Close();
  return false;
}

std::vector<std::string> ListRecordFiles(const std::string& directory) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(directory.c_str())) {
    while (struct dirent* entry = readdir(dir)) {
      if (IsRecordEntry(*entry)) names.emplace_back(entry->d_name);
    }
    closedir(dir);
  }
  return names;
}

size_t WalkParts() { return std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8); }

size_t ForEachRecordInParts(const std::string& directory, size_t parts,
                            const std::function<void(size_t part, const Record&)>& visit) {
  return ForEachRecordInParts(directory, ListRecordFiles(directory), parts, visit);
}

size_t ForEachRecordInParts(const std::string& directory, const std::vector<std::string>& names,
                            size_t parts,
                            const std::function<void(size_t part, const Record&)>& visit) {
  // Below this a thread costs more than it saves.
  constexpr size_t kRecordsPerPart = 2000;
  parts = std::clamp<size_t>(std::min(parts, names.size() / kRecordsPerPart), 1, 64);
  auto walk = [&](size_t part) {
    const size_t begin = names.size() * part / parts;
    const size_t end = names.size() * (part + 1) / parts;
    Record record;
    RecordEnumerator records(directory, record,
                             std::span<const std::string>(names).subspan(begin, end - begin));
    while (records.Next()) visit(part, record);
  };
  std::vector<std::thread> threads;
  for (size_t part = 1; part < parts; ++part) threads.emplace_back(walk, part);
  walk(0);
  for (std::thread& thread : threads) thread.join();
  return parts;
}

}  // namespace zentil
