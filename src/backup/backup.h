// Backing up every business: the "Back Up Data" choices and their checks,
// the backup folder of the day, the copy of the whole primary data folder
// tree, the disc-writing program, and the time of the last backup. Called on
// the user-interface thread, except BackUpToFolder, which may run on a worker.
#ifndef ZENTIL_BACKUP_BACKUP_H_
#define ZENTIL_BACKUP_BACKUP_H_

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "backup/tree_copy.h"
#include "platform/field_error.h"
#include "store/settings_store.h"

namespace zentil {

// Per-user values under kBackupKey; LastBackup is also kept under the second
// key kSettingKey for older readers.
inline constexpr char kBackupKey[] = "Backup";
inline constexpr char kBackupOptionValue[] = "Option";
inline constexpr char kNetworkFolderValue[] = "NetworkFolder";
inline constexpr char kDriveValue[] = "Drive";
// The disc-writing program (a name looked up in PATH, or a full path).
inline constexpr char kDiscWriterValue[] = "DiscWriter";
inline constexpr char kSettingKey[] = "Setting";

inline constexpr char kBackupTitle[] = "Back Up Data";
inline constexpr char kBackupProgressTitle[] = "Back up Files";
inline constexpr char kBackupDoneTitle[] = "Backup";
inline constexpr char kBackupDoneText[] = "The data was backed up successfully.";

enum BackupOption { kBackupToFolder = 0, kBackupToDisc = 1, kBackupToDrive = 2 };

// What the dialog shows and collects. Fields for FieldError: "NetworkFolder",
// "Drive".
struct BackupForm {
  int option = kBackupToFolder;
  std::string folder;
  std::string drive;
};

// Option defaults to a folder, or to a disc when a DiscWriter is set.
BackupForm LoadBackupForm(const SettingsStore& user);
// The choice's field must be filled: "Please select the folder you want to
// back up to." / "Please select the drive you want to back up to.".
std::optional<FieldError> CheckBackupForm(const BackupForm& form);
// Stores the chosen field's value, then Option.
void SaveBackupForm(SettingsStore& user, const BackupForm& form);
// For options 0 and 2: the destination must lie outside the data folder and
// accept a test write ("Cannot write to the destination folder. Please check
// you have write access."). Nothing is copied when this fails.
std::optional<FieldError> CheckBackupDestination(const BackupForm& form,
                                                 const std::string& primary);
// Creates and removes a small file in `folder`.
bool DestinationAcceptsWrite(const std::string& folder);

// "Zentil-Backup-YYYY-MM-DD" with the local date of `when`.
std::string BackupFolderName(std::time_t when);

// Mounted drives a backup may go to (removable media under /media, /run/media
// and /mnt), for the drive list.
std::vector<std::string> BackupDrives();

struct BackupResult {
  bool ok = false;
  std::string folder;  // the backup folder written to
  CopyReport report;
  std::string message;  // what the user is told, titled kBackupDoneTitle
};

// Copies the primary data folder tree into <destination>/Zentil-Backup-<date>,
// reusing that folder when it exists. Files that could not be copied are
// listed and the result is not ok.
BackupResult BackUpToFolder(const std::string& primary, const std::string& destination,
                            std::time_t now, const CopyProgress& progress = nullptr);

// Runs the disc-writing program named by the user's DiscWriter value with
// "-show -type data -burn -exit <primary>" and waits for it.
BackupResult BackUpToDisc(const std::string& primary, const std::string& program);

// LastBackup := now, under both kSettingsKey and kSettingKey.
void RecordBackupDone(SettingsStore& user, std::time_t now);

}  // namespace zentil

#endif  // ZENTIL_BACKUP_BACKUP_H_
