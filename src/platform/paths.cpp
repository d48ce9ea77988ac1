/*
 * Derives Zentil's folders from environment variables with fallbacks to the home folder, and
 * creates folders with POSIX calls: data folders group-shared, the runtime folder private to the
 * user. Each function reads the environment afresh on every call.
 */
#include "platform/paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace zentil {
namespace {

// Unset and empty variables both give the fallback.
std::string EnvOr(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::string(value) : fallback;
}

// HOME first, then the password database, then "/tmp".
std::string HomeDir() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return home;
  struct passwd* pw = getpwuid(getuid());
  return pw != nullptr && pw->pw_dir != nullptr ? pw->pw_dir : "/tmp";
}

}  // namespace

// ("data", "Staff") and ("data/", "Staff") both give "data/Staff"; an empty folder gives the name
// alone.
std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/' || folder.back() == '\\') return folder + name;
  return folder + "/" + name;
}

// ZENTIL_APPDATA takes precedence over XDG_DATA_HOME.
std::string CommonAppDataDir() {
  const char* own = std::getenv("ZENTIL_APPDATA");
  if (own != nullptr && *own != '\0') return own;
  return EnvOr("XDG_DATA_HOME", HomeDir() + "/.local/share");
}

std::string UserSettingsDir() {
  const char* own = std::getenv("ZENTIL_CONFIG");
  if (own != nullptr && *own != '\0') return own;
  // The fixed subfolder is appended to the XDG value or its default, but ZENTIL_CONFIG is used as
  // it stands.
  return EnvOr("XDG_CONFIG_HOME", HomeDir() + "/.config") + "/Talvo Software/Zentil";
}

std::string MachineSettingsDir() { return CommonAppDataDir() + "/Talvo Software/Machine"; }

bool MakeSharedDirs(const std::string& path) {
  if (path.empty()) return false;
  struct stat st;
  // An existing path succeeds only when it is a folder; an existing file returns false and is left
  // alone.
  if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  std::string::size_type slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0) {
    // Parents are made first; the result is not checked because the mkdir below fails when a
    // parent is still missing. Stopping at slash 0 keeps "/" from being recursed on.
    MakeSharedDirs(path.substr(0, slash));
  }
  // EEXIST is accepted, as another process may create the folder between the stat and this call.
  if (mkdir(path.c_str(), 0770) != 0 && errno != EEXIST) return false;
  // mkdir is subject to the umask and never sets setgid itself.
  chmod(path.c_str(), 02770);
  // Success is judged by a final stat, not by the calls before it.
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string RuntimeDir() {
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  std::string dir = xdg != nullptr && *xdg != '\0' ? std::string(xdg) + "/zentil"
                                                   : "/tmp/zentil-" + std::to_string(getuid());
  // An existing folder is accepted here; mode 0700 applies only when the folder is created now.
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return "";
  struct stat st;
  // lstat, so a symbolic link at this path is refused rather than followed.
  if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return "";
  // The folder must belong to the current user and grant nothing to group or others.
  if (st.st_uid != getuid() || (st.st_mode & 077) != 0) return "";
  return dir;
}

std::string LoginName() {
  struct passwd* pw = getpwuid(getuid());
  // The password database first, then USER, else "".
  if (pw != nullptr && pw->pw_name != nullptr) return pw->pw_name;
  const char* user = std::getenv("USER");
  return user != nullptr ? user : "";
}

}  // namespace zentil
