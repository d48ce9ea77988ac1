/*
 * Builds table and record paths inside a data folder, locates and creates the primary data folder,
 * recognises a data folder by its table sub-directories, reads the stored database version and
 * lists the business folders. Table paths are made as shared folders as they are built, while the
 * application-data base above them is made private with mode 0700.
 */
#include "store/table.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "platform/paths.h"
#include "platform/utf16.h"
#include "store/record.h"

namespace zentil {
namespace {

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates a folder above the shared ones (the application-data folder
// itself) private to the user, as any other program's data folder.
bool MakePrivateDirs(const std::string& path) {
  // An existing directory counts as success, and EEXIST covers another process creating it in
  // between; a parent's result is ignored.
  if (path.empty() || IsDirectory(path)) return true;
  std::string::size_type slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0) MakePrivateDirs(path.substr(0, slash));
  return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

}  // namespace

std::string TablePath(const std::string& folder, const std::string& table) {
  std::string path = JoinPath(folder, table);
  // Created on each call; a failure is not reported here.
  MakeSharedDirs(path);
  return path;
}

std::string RecordPath(const std::string& directory, const std::string& key) {
  if (!IsValidKey(key)) return "";
  std::string path = directory;
  // An empty directory yields "/key.dat".
  if (path.empty() || (path.back() != '/' && path.back() != '\\')) path.push_back('/');
  path += key;
  path += ".dat";
  // A cut path would name some other file (a stray "10000.da").
  if (path.size() > kMaxKeyLength && Utf16Length(path) > kMaxKeyLength) return "";
  return path;
}

std::string PrimaryDataFolder() {
  std::string base = CommonAppDataDir();
  MakePrivateDirs(base);
  std::string folder = base + "/Talvo Software/Zentil";
  MakeSharedDirs(folder);
  return folder;
}

bool IsDataFolder(const std::string& folder) {
  static constexpr const char* kNames[] = {kItemsTable, kMiscTable,         kMultiBusFolder,
                                           kStaffTable, kTransactionsTable, kDraftsTable};
  // One flag per name, so a table matched by two entries differing only in case is counted once.
  bool found[6] = {};
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return false;
  while (struct dirent* entry = readdir(dir)) {
    for (size_t i = 0; i < 6; ++i) {
      if (!found[i] && strcasecmp(entry->d_name, kNames[i]) == 0 &&
          IsDirectory(JoinPath(folder, entry->d_name))) {
        found[i] = true;
      }
    }
  }
  closedir(dir);
  // Four of six: Items, Misc, Staff and Transactions pass without the other two.
  return std::count(std::begin(found), std::end(found), true) >= 4;
}

int DatabaseVersion(const std::string& folder) {
  // Options is read with the options key, not the default record key.
  Record options(OptionsRecordCipherKey());
  if (!options.Open(JoinPath(folder, kMiscTable), kOptionsRecord)) return 0;
  return options.GetInt(kDatabaseVersionField, 0);
}

std::vector<std::string> BusinessFolders(const std::string& primary) {
  std::vector<std::string> names;
  std::string multi = JoinPath(primary, kMultiBusFolder);
  DIR* dir = opendir(multi.c_str());
  if (dir == nullptr) return names;
  while (struct dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (IsDirectory(JoinPath(multi, name))) names.push_back(name);
  }
  closedir(dir);
  // Sorted by bare name before the folder is joined on.
  std::sort(names.begin(), names.end());
  for (std::string& name : names) name = JoinPath(multi, name);
  return names;
}

}  // namespace zentil
