// Settings that belong to the user or the machine rather than a business (the
// working folder, backup choices, mail settings, ...). Each key is one
// <key>.dat file in the record format inside a settings folder. Numbers are
// decimal text read back with the standard conversion; a missing value gives
// the caller's default.
#ifndef ZENTIL_STORE_SETTINGS_STORE_H_
#define ZENTIL_STORE_SETTINGS_STORE_H_

#include <string>

namespace zentil {

class SettingsStore {
 public:
  explicit SettingsStore(std::string folder) : folder_(std::move(folder)) {}

  std::string GetText(const std::string& key, const std::string& name,
                      const std::string& default_value = "") const;
  int GetInt(const std::string& key, const std::string& name, int default_value = 0) const;
  bool SetText(const std::string& key, const std::string& name, const std::string& value);
  bool SetInt(const std::string& key, const std::string& name, int value);
  bool Delete(const std::string& key, const std::string& name);

  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
};

// The per-user settings ($ZENTIL_CONFIG or the XDG config folder).
SettingsStore UserSettings();
// The machine-wide settings (InstallDate, Service/Delay).
SettingsStore MachineSettings();

// Per-user keys and values in use.
inline constexpr char kMultipleBusinessKey[] = "MultipleBusiness";
inline constexpr char kWorkingFolderValue[] = "WorkingFolder";
inline constexpr char kSettingsKey[] = "Settings";

}  // namespace zentil

#endif  // ZENTIL_STORE_SETTINGS_STORE_H_
