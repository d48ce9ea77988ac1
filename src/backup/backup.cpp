/*
 * Holds the steps of a backup: loading, checking and saving the user's backup choices, and
 * checking a destination before anything is copied. It also names the dated backup folder and
 * lists removable mounts. The backup itself runs either as a tree copy into a folder or through an
 * external disc-writing program. CheckBackupForm requires only the chosen option's field;
 * CheckBackupDestination then rejects a destination inside the primary folder or one that refuses
 * a test file. BackUpToFolder repeats the inside-primary test itself, and RecordBackupDone stores
 * the time as decimal seconds under two keys.
 */
#include "backup/backup.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/paths.h"
#include "platform/shared_file.h"
#include "sales/sale_follow_up.h"
#include "sales/transaction_store.h"
#include "shell/startup.h"

// Passed to posix_spawnp so the disc writer inherits this process's environment.
extern char** environ;

namespace zentil {
namespace {

// At most this many failed paths are named in the message; the rest are only counted.
constexpr size_t kListedFailures = 20;

bool IsDirectory(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string IncompleteMessage(const CopyReport& report) {
  std::string text = "The backup is incomplete. These files could not be copied:\n";
  for (size_t i = 0; i < report.not_copied.size() && i < kListedFailures; ++i) {
    text += "\n" + report.not_copied[i];
  }
  if (report.not_copied.size() > kListedFailures) {
    // Example: 23 failures name the first 20 and end with "... and 3 more.".
    text += "\n... and " + std::to_string(report.not_copied.size() - kListedFailures) + " more.";
  }
  return text;
}

}  // namespace

BackupForm LoadBackupForm(const SettingsStore& user) {
  BackupForm form;
  // A disc is offered first only where a disc-writing program is set up;
  // elsewhere a folder is the choice that can work.
  const int fallback =
      user.GetText(kBackupKey, kDiscWriterValue).empty() ? kBackupToFolder : kBackupToDisc;
  form.option = user.GetInt(kBackupKey, kBackupOptionValue, fallback);
  // A stored option outside 0 to 2 falls back the same way as a missing one.
  if (form.option < kBackupToFolder || form.option > kBackupToDrive) form.option = fallback;
  form.folder = user.GetText(kBackupKey, kNetworkFolderValue);
  form.drive = user.GetText(kBackupKey, kDriveValue);
  return form;
}

std::optional<FieldError> CheckBackupForm(const BackupForm& form) {
  if (form.option == kBackupToFolder && form.folder.empty()) {
    return FieldError{kNetworkFolderValue, "", "Please select the folder you want to back up to."};
  }
  if (form.option == kBackupToDrive && form.drive.empty()) {
    return FieldError{kDriveValue, "", "Please select the drive you want to back up to."};
  }
  return std::nullopt;
}

void SaveBackupForm(SettingsStore& user, const BackupForm& form) {
  // Only the chosen option's field is written, so the other option's remembered value survives a
  // switch.
  if (form.option == kBackupToFolder) user.SetText(kBackupKey, kNetworkFolderValue, form.folder);
  if (form.option == kBackupToDrive) user.SetText(kBackupKey, kDriveValue, form.drive);
  user.SetInt(kBackupKey, kBackupOptionValue, form.option);
}

bool DestinationAcceptsWrite(const std::string& folder) {
  if (!IsDirectory(folder)) return false;
  const std::string probe =
      JoinPath(folder, ".zentil-write-test-" + std::to_string(static_cast<long>(getpid())));
  int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0660);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, "Zentil");
  // Close and unlink run even after a failed write, and any of the three failing makes the result
  // false.
  ok = close(fd) == 0 && ok;
  ok = unlink(probe.c_str()) == 0 && ok;
  return ok;
}

std::optional<FieldError> CheckBackupDestination(const BackupForm& form,
                                                 const std::string& primary) {
  // A disc has no destination folder to check.
  if (form.option == kBackupToDisc) return std::nullopt;
  const bool to_folder = form.option == kBackupToFolder;
  const std::string& destination = to_folder ? form.folder : form.drive;
  const char* field = to_folder ? kNetworkFolderValue : kDriveValue;
  // A backup inside the tree it copies would copy itself without end.
  if (IsDirectory(destination) && IsSameOrInside(destination, primary)) {
    return FieldError{field, "", "Please choose a destination outside the data folder."};
  }
  // A destination that is not an existing folder also fails here, since DestinationAcceptsWrite
  // first requires a directory.
  if (!DestinationAcceptsWrite(destination)) {
    return FieldError{field, "",
                      "Cannot write to the destination folder. Please check you have write "
                      "access."};
  }
  return std::nullopt;
}

std::string BackupFolderName(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char name[64];
  std::snprintf(name, sizeof name, "Zentil-Backup-%.4d-%.2d-%.2d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday);
  return name;
}

std::vector<std::string> BackupDrives() {
  std::vector<std::string> drives;
  std::ifstream mounts("/proc/mounts");
  std::string line;
  while (std::getline(mounts, line)) {
    std::istringstream fields(line);
    std::string device, mount_point;
    // The mount point is the second whitespace-separated field of the line.
    fields >> device >> mount_point;
    // /proc/mounts writes a space in a path as \040.
    std::string decoded;
    for (size_t i = 0; i < mount_point.size(); ++i) {
      // Only \040 is turned back into a space; other escapes stay as written.
      if (mount_point.compare(i, 4, "\\040") == 0) {
        decoded += ' ';
        i += 3;
      } else {
        decoded += mount_point[i];
      }
    }
    for (const char* root : {"/media/", "/run/media/", "/mnt/"}) {
      // rfind at position 0 is a prefix test. Each mount is added once, at its first matching
      // root.
      if (decoded.rfind(root, 0) == 0) {
        drives.push_back(decoded);
        break;
      }
    }
  }
  return drives;
}

BackupResult BackUpToFolder(const std::string& primary, const std::string& destination,
                            std::time_t now, const CopyProgress& progress) {
  BackupResult result;
  result.folder = JoinPath(destination, BackupFolderName(now));
  // The inside-primary test is repeated here, so a call without CheckBackupDestination still
  // cannot copy the tree into itself.
  if (IsSameOrInside(destination, primary) || !MakeSharedDirs(result.folder)) {
    result.message = "Cannot write to the destination folder. Please check you have write access.";
    return result;
  }
  FinishSaleFollowUps();  // the copy holds the last sale's stock queue
  result.report = CopyTree(primary, result.folder, DurableWrites(), progress);
  // The result is ok only when the copy report is complete; otherwise the message lists the files
  // that were not copied.
  result.ok = result.report.complete();
  result.message = result.ok ? kBackupDoneText : IncompleteMessage(result.report);
  return result;
}

BackupResult BackUpToDisc(const std::string& primary, const std::string& program) {
  BackupResult result;
  if (program.empty()) {
    result.message =
        "No disc-writing program is set up. Name one in the DiscWriter value of the Backup "
        "settings, or back up to a folder or a drive instead.";
    return result;
  }
  // The path travels as one argument: no shell ever sees it.
  std::vector<std::string> args = {program, "-show", "-type", "data", "-burn", "-exit", primary};
  std::vector<char*> argv;
  // argv points into the strings of args, which must stay alive until the spawn.
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
    result.message = "The disc-writing program \"" + program +
                     "\" is not installed or could not be started. Back up to a folder or a "
                     "drive instead.";
    return result;
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // Only a normal exit with status 0 counts as a finished backup; a signal or a nonzero code gives
  // the failure message.
  result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  result.message = result.ok
                       ? std::string(kBackupDoneText)
                       : "The disc-writing program \"" + program + "\" did not finish the backup.";
  return result;
}

void RecordBackupDone(SettingsStore& user, std::time_t now) {
  // The same decimal text of seconds is written under both keys.
  const std::string seconds = std::to_string(static_cast<long long>(now));
  user.SetText(kSettingsKey, kLastBackupValue, seconds);
  user.SetText(kSettingKey, kLastBackupValue, seconds);
}

}  // namespace zentil
