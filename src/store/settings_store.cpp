/*
 * Reads and writes single named values of the records in folder_, one record per key; each call
 * opens its own Record, and the setters save through Flush before they return.
 */
#include "store/settings_store.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/paths.h"
#include "store/record.h"

namespace zentil {

std::string SettingsStore::GetText(const std::string& key, const std::string& name,
                                   const std::string& default_value) const {
  Record record;
  // A record that cannot be opened gives the default, as a missing value does.
  if (!record.Open(folder_, key)) return default_value;
  return record.GetText(name, default_value);
}

int SettingsStore::GetInt(const std::string& key, const std::string& name,
                          int default_value) const {
  Record record;
  if (!record.Open(folder_, key)) return default_value;
  return record.GetInt(name, default_value);
}

bool SettingsStore::SetText(const std::string& key, const std::string& name,
                            const std::string& value) {
  // The folder is created on the first write only, so reads never make it.
  if (!IsValidKey(key) || name.empty() || !MakeSharedDirs(folder_)) return false;
  Record record;
  record.OpenOrNew(folder_, key);
  record.SetText(name, value);
  return record.Flush().ok();
}

bool SettingsStore::SetInt(const std::string& key, const std::string& name, int value) {
  // Kept as decimal text: -5 is stored as "-5".
  return SetText(key, name, std::to_string(value));
}

bool SettingsStore::Delete(const std::string& key, const std::string& name) {
  if (!IsValidKey(key)) return false;
  Record record;
  // When the record cannot be opened, success means that it does not exist at all.
  if (!record.Open(folder_, key)) return !Record::Exists(folder_, key);
  record.Delete(name);
  return record.Flush().ok();
}

namespace {

// The per-user folder is the user's own: missing levels are made 0700.
void MakePrivateDirs(const std::string& path) {
  struct stat st;
  // Stops at any existing path; mkdir results are not checked.
  if (path.empty() || stat(path.c_str(), &st) == 0) return;
  std::string::size_type slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0) MakePrivateDirs(path.substr(0, slash));
  mkdir(path.c_str(), 0700);
}

}  // namespace

SettingsStore UserSettings() {
  std::string folder = UserSettingsDir();
  // The per-user folder is made before use; the machine folder is not.
  MakePrivateDirs(folder);
  return SettingsStore(folder);
}

SettingsStore MachineSettings() { return SettingsStore(MachineSettingsDir()); }

}  // namespace zentil
