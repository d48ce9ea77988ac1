// Where Zentil keeps its files on this machine: the common application-data
// folder, the per-user settings folder, the machine-wide settings folder and the
// runtime folder for sockets. Safe to call from any thread.
#ifndef ZENTIL_PLATFORM_PATHS_H_
#define ZENTIL_PLATFORM_PATHS_H_

#include <string>

namespace zentil {

// $ZENTIL_APPDATA if set, else $XDG_DATA_HOME, else ~/.local/share.
std::string CommonAppDataDir();

// $ZENTIL_CONFIG if set, else $XDG_CONFIG_HOME (default ~/.config) plus
// "Talvo Software/Zentil". Holds one <key>.dat file per settings key.
std::string UserSettingsDir();

// <common application data>/Talvo Software/Machine.
std::string MachineSettingsDir();

// $XDG_RUNTIME_DIR/zentil, or /tmp/zentil-<uid> when that variable is unset.
// Created with mode 0700; returns "" when the folder exists but belongs to
// another user or is open to others.
std::string RuntimeDir();

// Creates the folder and any missing parents. Folders are made group-shareable
// (0770 with the setgid bit) so a shop can share its data through a group.
// Returns true when the folder exists afterwards.
bool MakeSharedDirs(const std::string& path);

// Joins a folder and a name with one '/'.
std::string JoinPath(const std::string& folder, const std::string& name);

// The login name of the current user ("" when it cannot be found).
std::string LoginName();

}  // namespace zentil

#endif  // ZENTIL_PLATFORM_PATHS_H_
