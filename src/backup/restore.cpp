#include "backup/restore.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/paths.h"
#include "platform/shared_file.h"
#include "sales/sale_follow_up.h"
#include "sales/transaction_store.h"
#include "store/record.h"
#include "store/table.h"

extern char** environ;

namespace zentil {
namespace {

constexpr char kStageField[] = "Stage";
constexpr char kSetAsideField[] = "SetAside";
constexpr char kStagingField[] = "Staging";
constexpr char kStagePrepared[] = "prepared";
constexpr char kStageCommitted[] = "committed";

constexpr char kRestoreErrorTitle[] = "Data Restore Unsuccessful";
constexpr char kRestoreErrorText[] = "There was an error when restoring the data.";

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

std::string Parent(const std::string& path) {
  std::string::size_type slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
  std::string::size_type slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Never replaces an existing target.
bool RenameNew(const std::string& from, const std::string& to) {
  return renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

void SyncFolder(const std::string& folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// The journal is rewritten in place, never replaced, so the lock its owner
// holds stays on the file every other process opens.
bool WriteJournal(int fd, const std::string& stage, const std::string& set_aside,
                  const std::string& staging) {
  std::vector<RecordField> fields = {{kStageField, stage, false, false},
                                     {kSetAsideField, set_aside, false, false},
                                     {kStagingField, staging, false, false}};
  const std::string text = EncodeFields(fields);
  if (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0) return false;
  return WriteAll(fd, text) && fsync(fd) == 0;
}

void DropJournal(const std::string& path, FileHandle& journal) {
  unlink(path.c_str());
  SyncFolder(Parent(path));
  journal.Close();
}

// Handles the journal open (and locked) as `journal`.
bool RecoverLocked(const std::string& primary, const std::string& journal_path,
                   FileHandle& journal) {
  std::string text;
  if (!ReadAll(journal.fd(), &text)) return false;
  std::string stage, set_aside, staging;
  for (const RecordField& field : DecodeFields(text)) {
    if (field.name == kStageField) stage = field.value;
    if (field.name == kSetAsideField) set_aside = field.value;
    if (field.name == kStagingField) staging = field.value;
  }
  const std::string parent = Parent(primary);
  // The names are the restore's own siblings of the primary folder; anything
  // else in the file is not acted on.
  const bool sane = IsValidKey(set_aside) && IsValidKey(staging);
  if (sane) {
    const std::string aside_path = JoinPath(parent, set_aside);
    const std::string staging_path = JoinPath(parent, staging);
    if (stage == kStageCommitted) {
      RemoveTree(aside_path);
    } else if (Exists(aside_path)) {
      // The previous data was set aside: whatever stands at the primary path
      // now (the new copy, or an empty folder a start made) gives way to it.
      if (Exists(primary)) {
        const std::string discard = aside_path + ".discard";
        RemoveTree(discard);
        if (!RenameNew(primary, discard)) return false;
        SyncFolder(parent);
        RemoveTree(discard);
      }
      if (!RenameNew(aside_path, primary)) return false;
      SyncFolder(parent);
    }
    RemoveTree(staging_path);
  }
  DropJournal(journal_path, journal);
  return true;
}

// Runs systemctl --user with `args`; true on exit status 0.
bool Systemctl(std::vector<std::string> args) {
  args.insert(args.begin(), {"systemctl", "--user"});
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, "systemctl", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool SystemdServiceControl::Running() { return Systemctl({"is-active", "--quiet", kServiceUnit}); }
void SystemdServiceControl::Stop() { Systemctl({"stop", kServiceUnit}); }
void SystemdServiceControl::Start() { Systemctl({"start", kServiceUnit}); }

bool RecoverInterruptedRestore(const std::string& primary) {
  const std::string journal_path = JoinPath(Parent(primary), kRestoreJournalName);
  if (!Exists(journal_path)) return false;
  // One try: a restore that holds the lock is alive and owns its folders.
  FileHandle journal = OpenShared(journal_path, FileAccess::kReadWrite, 0);
  if (!journal.valid()) return false;
  return RecoverLocked(primary, journal_path, journal);
}

bool ReplaceDataFolder(const std::string& backup, const std::string& primary, std::time_t now,
                       const CopyProgress& progress, const RestoreStepHook& hook,
                       CopyReport* report) {
  auto step = [&hook](RestoreStep s) {
    if (hook) hook(s);
  };
  FinishSaleFollowUps();  // nothing of the old folder is written after it
  const std::string parent = Parent(primary);
  const std::string journal_path = JoinPath(parent, kRestoreJournalName);
  FileHandle journal = OpenShared(journal_path, FileAccess::kReadWrite, kRecordBudgetMs);
  if (!journal.valid()) return false;
  // A journal left by a restore that died is settled before this one starts.
  std::string left;
  if (ReadAll(journal.fd(), &left) && !left.empty()) {
    if (!RecoverLocked(primary, journal_path, journal)) return false;
    journal = OpenShared(journal_path, FileAccess::kReadWrite, kRecordBudgetMs);
    if (!journal.valid()) return false;
  }

  // The set-aside folder is named with the time; a name already taken moves
  // on a second.
  std::time_t stamp = now;
  while (Exists(JoinPath(parent, std::to_string(static_cast<long long>(stamp)))) ||
         Exists(JoinPath(parent, BaseName(primary) + "-Restoring-" +
                                     std::to_string(static_cast<long long>(stamp))))) {
    ++stamp;
  }
  const std::string set_aside = std::to_string(static_cast<long long>(stamp));
  const std::string staging = BaseName(primary) + "-Restoring-" + set_aside;
  const std::string aside_path = JoinPath(parent, set_aside);
  const std::string staging_path = JoinPath(parent, staging);

  // Order: journal, then the copy beside the old data (which stays where it
  // is for the long part), then two renames, then the commit mark. A death
  // before the mark rolls back; after it only the set-aside folder is left
  // to delete.
  if (!WriteJournal(journal.fd(), kStagePrepared, set_aside, staging)) {
    DropJournal(journal_path, journal);
    return false;
  }
  SyncFolder(parent);
  step(RestoreStep::kJournalWritten);
  auto give_up = [&] {
    RemoveTree(staging_path);
    DropJournal(journal_path, journal);
    return false;
  };
  if (!MakeSharedDirs(staging_path)) return give_up();
  CopyReport copied = CopyTree(backup, staging_path, true, progress);
  if (report != nullptr) *report = copied;
  step(RestoreStep::kCopied);
  if (!copied.complete()) return give_up();

  if (!RenameNew(primary, aside_path)) return give_up();
  SyncFolder(parent);
  step(RestoreStep::kSetAside);
  if (!RenameNew(staging_path, primary)) {
    if (!RenameNew(aside_path, primary)) return false;  // the journal brings it back at start
    SyncFolder(parent);
    return give_up();
  }
  SyncFolder(parent);
  step(RestoreStep::kSwapped);
  if (!WriteJournal(journal.fd(), kStageCommitted, set_aside, staging)) {
    // Without the mark a later start would undo the restore: undo it now.
    RecoverLocked(primary, journal_path, journal);
    return false;
  }
  step(RestoreStep::kCommitted);
  RemoveTree(aside_path);
  DropJournal(journal_path, journal);
  return true;
}

RestoreOutcome RunRestore(Prompter& prompter, const std::string& primary, std::time_t now,
                          const RestoreHooks& hooks) {
  if (hooks.close_sales_screen && !hooks.close_sales_screen()) return RestoreOutcome::kCancelled;
  if (prompter.Ask("Confirm Log Off",
                   "Data restore requires log off. Are you sure that you want to log off?",
                   {"Log Off", "Cancel"}, PromptIcon::kQuestion) != 0) {
    return RestoreOutcome::kCancelled;
  }
  if (hooks.log_off) hooks.log_off();
  if (prompter.Ask("Confirm Restore",
                   "The restore will erase all existing information before the backup data is "
                   "loaded. Do you really want to restore the data?",
                   {"Restore from backup", "Don't restore"}, PromptIcon::kWarning) != 0) {
    return RestoreOutcome::kCancelled;
  }
  std::string folder;
  for (;;) {
    folder = hooks.pick_folder ? hooks.pick_folder() : "";
    if (folder.empty()) return RestoreOutcome::kCancelled;
    if (IsDataFolder(folder)) break;
    if (prompter.Ask("Error Restoring Data",
                     "Restore failed. Would you like to pick a different folder?",
                     {"Pick Folder", "No"}, PromptIcon::kError) != 0) {
      return RestoreOutcome::kCancelled;
    }
  }

  const bool stop_service = hooks.service != nullptr && hooks.service->Running();
  if (stop_service) hooks.service->Stop();
  bool restored = false;
  auto work = [&](const CopyProgress& progress) {
    restored = ReplaceDataFolder(folder, primary, now, progress);
  };
  if (hooks.run_with_progress) {
    hooks.run_with_progress(work);
  } else {
    work(nullptr);
  }
  if (stop_service) hooks.service->Start();

  if (!restored) {
    prompter.Tell(kRestoreErrorTitle, kRestoreErrorText, PromptIcon::kError);
    return RestoreOutcome::kFailed;
  }
  prompter.Tell("Data Restore Success", "The data was restored successfully.",
                PromptIcon::kInformation);
  return RestoreOutcome::kRestored;
}

}  // namespace zentil
