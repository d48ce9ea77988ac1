// Every file under a folder with its bytes, for checking that a copy or a
// rolled-back restore left a tree exactly as it was.
#ifndef ZENTIL_TESTS_SUPPORT_TREE_SNAPSHOT_H_
#define ZENTIL_TESTS_SUPPORT_TREE_SNAPSHOT_H_

#include <filesystem>
#include <map>
#include <string>

#include "support/test_env.h"

namespace zentil::testing {

inline std::map<std::string, std::string> SnapshotTree(const std::string& folder) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> files;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(folder, error);
       it != fs::recursive_directory_iterator(); it.increment(error)) {
    const std::string relative = fs::relative(it->path(), folder).string();
    files[relative] = it->is_directory() ? "<dir>" : ReadFile(it->path().string());
  }
  return files;
}

// The names in a folder, one level.
inline std::map<std::string, bool> ListFolder(const std::string& folder) {
  std::map<std::string, bool> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    names[entry.path().filename().string()] = entry.is_directory();
  }
  return names;
}

}  // namespace zentil::testing

#endif  // ZENTIL_TESTS_SUPPORT_TREE_SNAPSHOT_H_
