// Replacing every business with a backup: the questions of "Restore Data",
// the folder check, stopping the background service, and the swap of the
// primary data folder. The swap is journaled beside the primary folder, so a
// restore that dies part-way is rolled back at the next start and the old
// data comes back exactly as it was. User-interface thread.
#ifndef ZENTIL_BACKUP_RESTORE_H_
#define ZENTIL_BACKUP_RESTORE_H_

#include <ctime>
#include <functional>
#include <string>

#include "backup/tree_copy.h"
#include "platform/prompter.h"

namespace zentil {

inline constexpr char kRestoreProgressTitle[] = "Restore Files";
inline constexpr char kRestorePickerTitle[] = "Restore Folder Name";
// The journal of a restore in progress, in the primary folder's parent.
inline constexpr char kRestoreJournalName[] = "Zentil-Restore.dat";

// The background service (zentilctl serve under the user's service manager).
class ServiceControl {
 public:
  virtual ~ServiceControl() = default;
  virtual bool Running() = 0;
  virtual void Stop() = 0;
  virtual void Start() = 0;
};

// systemctl --user on the unit kServiceUnit; a machine without it has no
// service running.
inline constexpr char kServiceUnit[] = "zentil-serve.service";
class SystemdServiceControl : public ServiceControl {
 public:
  bool Running() override;
  void Stop() override;
  void Start() override;
};

// Runs `work` (the copy) and shows its progress; the desktop runs it on a
// worker thread under a progress window, tests and zentilctl in place.
using ProgressRunner = std::function<void(const std::function<void(const CopyProgress&)>& work)>;

// The points of a swap, for tests that stop a restore there.
enum class RestoreStep { kJournalWritten, kCopied, kSetAside, kSwapped, kCommitted };
using RestoreStepHook = std::function<void(RestoreStep)>;

// Copies `backup` into a new folder beside `primary`, moves `primary` aside
// to a sibling named with the seconds of `now`, puts the copy in its place and
// deletes the set-aside folder. On any failure the previous data is back at
// `primary` and false is returned; `report` (when given) lists what was not
// copied.
bool ReplaceDataFolder(const std::string& backup, const std::string& primary, std::time_t now,
                       const CopyProgress& progress = nullptr,
                       const RestoreStepHook& hook = nullptr, CopyReport* report = nullptr);

// Finishes or rolls back a restore that died: committed swaps lose their
// set-aside folder, anything earlier gets the previous data back. A restore
// still running in another process is left alone. Returns whether a journal
// was found and handled.
bool RecoverInterruptedRestore(const std::string& primary);

struct RestoreHooks {
  // Asks the sales screen to close; false when it refused.
  std::function<bool()> close_sales_screen;
  std::function<void()> log_off;
  // The folder picker ("Restore Folder Name"); "" when cancelled.
  std::function<std::string()> pick_folder;
  ServiceControl* service = nullptr;
  ProgressRunner run_with_progress;
};

enum class RestoreOutcome { kCancelled, kRestored, kFailed };

// The whole restore with its questions and messages. Afterwards the caller
// reloads the business and returns to the logon state.
RestoreOutcome RunRestore(Prompter& prompter, const std::string& primary, std::time_t now,
                          const RestoreHooks& hooks);

}  // namespace zentil

#endif  // ZENTIL_BACKUP_RESTORE_H_
