// Restoring every business from a backup: the questions and the folder check,
// the service stopped around the swap, and the old data back exactly after a
// failure or a death at any point of the swap.
#include "backup/restore.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/paths.h"
#include "store/record.h"
#include "store/table.h"
#include "support/test_env.h"
#include "support/tree_snapshot.h"

namespace zentil {
namespace {

using testing::ListFolder;
using testing::ReadFile;
using testing::ScriptedPrompter;
using testing::SnapshotTree;

// A ServiceControl that records each stop and start. The running flag it starts with decides
// whether the restore finds a service to stop.
class RecordingService : public ServiceControl {
 public:
  explicit RecordingService(bool running) : running_(running) {}
  bool Running() override { return running_; }
  void Stop() override {
    calls.push_back("stop");
    running_ = false;
  }
  void Start() override {
    calls.push_back("start");
    running_ = true;
  }
  std::vector<std::string> calls;

 private:
  bool running_;
};

class RestoreTest : public testing::ZentilTest {
 protected:
  void SetUp() override {
    ZentilTest::SetUp();
    primary_ = PrimaryDataFolder();
    // The folder holding the primary data folder, where a restore sets the old data aside.
    // ExpectNothingLeftBeside looks there for leftovers.
    parent_ = primary_.substr(0, primary_.rfind('/'));
    Save(primary_, kItemsTable, "OLD", "Name", "Old item");
    Save(primary_, kStaffTable, "1", "FirstName", "Olga");
    // The old data has a second business; the backup has none. After a restore the two trees must
    // differ from each other exactly as before.
    Save(JoinPath(primary_, "MultiBus/1"), kMiscTable, "Company", "Name", "Old second shop");
    backup_ = JoinPath(temp_.path(), "Zentil-Backup-2026-03-01");
    // With the three extra table folders, this backup passes the check that the two-table folder
    // in the first test fails.
    for (const char* table : {kTransactionsTable, kDraftsTable, kMiscTable}) {
      MakeSharedDirs(JoinPath(backup_, table));
    }
    Save(backup_, kItemsTable, "NEW", "Name", "New item");
    Save(backup_, kStaffTable, "1", "FirstName", "Nina");
  }

  static void Save(const std::string& folder, const char* table, const std::string& key,
                   const char* field, const std::string& value) {
    Record record;
    record.OpenOrNew(TablePath(folder, table), key);
    record.SetText(field, value);
    ASSERT_TRUE(record.Flush().ok());
  }

  RestoreHooks Hooks(std::vector<std::string> picks, RecordingService* service) {
    RestoreHooks hooks;
    hooks.close_sales_screen = [this] {
      events_.push_back("close sales screen");
      return true;
    };
    hooks.log_off = [this] { events_.push_back("log off"); };
    // The std::function holds a copy of the lambda, so the picks sit in a shared vector that every
    // copy pops from. An empty string is returned once the picks run out, which stands for a
    // cancelled picker.
    auto queue = std::make_shared<std::vector<std::string>>(std::move(picks));
    hooks.pick_folder = [queue] {
      if (queue->empty()) return std::string();
      std::string next = queue->front();
      queue->erase(queue->begin());
      return next;
    };
    hooks.service = service;
    return hooks;
  }

  // Only the primary folder and the settings folder are beside each other.
  void ExpectNothingLeftBeside() {
    for (const auto& [name, is_dir] : ListFolder(parent_)) {
      EXPECT_TRUE(name == "Zentil" || name == "Machine") << "left behind: " << name;
    }
  }

  std::string primary_;
  std::string parent_;
  std::string backup_;
  std::vector<std::string> events_;
  ScriptedPrompter prompter_;
  testing::TempDir temp_;
};

// The first pick holds only two table folders and is refused. After "Pick Folder", the second pick
// is the real backup. The running service is stopped before the swap and started again after it.
TEST_F(RestoreTest, ReplacesEveryBusinessAfterBothQuestionsAndRestartsTheService) {
  const std::string only_two = JoinPath(temp_.path(), "two-tables");
  MakeSharedDirs(JoinPath(only_two, kItemsTable));
  MakeSharedDirs(JoinPath(only_two, kStaffTable));
  RecordingService service(true);
  prompter_.Answer("Log Off");
  prompter_.Answer("Restore from backup");
  prompter_.Answer("Pick Folder");
  EXPECT_EQ(RunRestore(prompter_, primary_, clock().Now(), Hooks({only_two, backup_}, &service)),
            RestoreOutcome::kRestored);
  EXPECT_EQ(prompter_.log(),
            (std::vector<std::string>{
                "? Confirm Log Off | Data restore requires log off. Are you sure that you want "
                "to log off? | Log Off | Cancel",
                "? Confirm Restore | The restore will erase all existing information before the "
                "backup data is loaded. Do you really want to restore the data? | Restore from "
                "backup | Don't restore",
                "? Error Restoring Data | Restore failed. Would you like to pick a different "
                "folder? | Pick Folder | No",
                "! Data Restore Success | The data was restored successfully.",
            }));
  EXPECT_EQ(events_, (std::vector<std::string>{"close sales screen", "log off"}));
  EXPECT_EQ(service.calls, (std::vector<std::string>{"stop", "start"}));
  EXPECT_EQ(SnapshotTree(primary_), SnapshotTree(backup_));
  ExpectNothingLeftBeside();
}

TEST_F(RestoreTest, EveryWayOutBeforeTheCopyLeavesTheDataAlone) {
  const auto before = SnapshotTree(primary_);
  struct Case {
    std::vector<std::string> answers;
    std::vector<std::string> picks;
    bool sales_screen_closes;
    const char* why;
  } cases[] = {
      {{}, {backup_}, false, "the sales screen stays open"},
      {{"Cancel"}, {backup_}, true, "log off cancelled"},
      {{"Log Off", "Don't restore"}, {backup_}, true, "restore declined"},
      {{"Log Off", "Restore from backup"}, {}, true, "picker cancelled"},
      {{"Log Off", "Restore from backup", "No"}, {temp_.path()}, true, "not a data folder"},
  };
  for (const Case& c : cases) {
    ScriptedPrompter prompter;
    for (const std::string& answer : c.answers) prompter.Answer(answer);
    RecordingService service(true);
    RestoreHooks hooks = Hooks(c.picks, &service);
    const bool closes = c.sales_screen_closes;
    // Replaces the recording hook so that each case decides whether the sales screen closes.
    hooks.close_sales_screen = [closes] { return closes; };
    EXPECT_EQ(RunRestore(prompter, primary_, clock().Now(), hooks), RestoreOutcome::kCancelled)
        << c.why;
    EXPECT_TRUE(service.calls.empty()) << c.why;
    EXPECT_EQ(SnapshotTree(primary_), before) << c.why;
  }
}

TEST_F(RestoreTest, AFailedCopyPutsThePreviousDataBackExactly) {
  // The pipe cannot be copied, so the copy fails. The service was not running, so it is neither
  // stopped nor started.
  ASSERT_EQ(mkfifo(JoinPath(backup_, "Items/pipe.dat").c_str(), 0660), 0);
  const auto before = SnapshotTree(primary_);
  RecordingService service(false);
  prompter_.Answer("Log Off");
  prompter_.Answer("Restore from backup");
  EXPECT_EQ(RunRestore(prompter_, primary_, clock().Now(), Hooks({backup_}, &service)),
            RestoreOutcome::kFailed);
  EXPECT_EQ(prompter_.log().back(),
            "! Data Restore Unsuccessful | There was an error when restoring the data.");
  EXPECT_TRUE(service.calls.empty());
  EXPECT_EQ(SnapshotTree(primary_), before);
  ExpectNothingLeftBeside();
}

TEST_F(RestoreTest, ARestoreThatDiesAnywhereIsSettledAtTheNextStart) {
  const auto old_data = SnapshotTree(primary_);
  const auto new_data = SnapshotTree(backup_);
  const std::string old_copy = JoinPath(temp_.path(), "old");
  MakeSharedDirs(old_copy);
  // A copy of the old data, used to put it back after the case that ends with the new data in
  // place.
  ASSERT_TRUE(CopyTree(primary_, old_copy, false).complete());
  struct Case {
    RestoreStep step;
    bool restored;  // what the next start finds
  } cases[] = {
      {RestoreStep::kJournalWritten, false}, {RestoreStep::kCopied, false},
      {RestoreStep::kSetAside, false},       {RestoreStep::kSwapped, false},
      {RestoreStep::kCommitted, true},
  };
  for (const Case& c : cases) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child dies at the chosen step through _exit, so no destructor or clean-up runs. Status 0
    // shows that the step was reached; _exit(1) means ReplaceDataFolder returned first.
    if (child == 0) {
      ReplaceDataFolder(backup_, primary_, clock().Now(), nullptr, [&](RestoreStep step) {
        if (step == c.step) _exit(0);  // dies without any clean-up
      });
      _exit(1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    if (c.step == RestoreStep::kSetAside) {
      // A start before recovery would make an empty primary folder.
      PrimaryDataFolder();
    }
    // Every death up to kSwapped is rolled back to the old data; from kCommitted on, the new data
    // is kept. Once all cases are settled, nothing is left to recover and the last call returns
    // false.
    EXPECT_TRUE(RecoverInterruptedRestore(primary_)) << static_cast<int>(c.step);
    EXPECT_EQ(SnapshotTree(primary_), c.restored ? new_data : old_data) << static_cast<int>(c.step);
    ExpectNothingLeftBeside();
    if (c.restored) {
      // Put the old data back for the next case.
      ASSERT_TRUE(RemoveTree(primary_));
      MakeSharedDirs(primary_);
      ASSERT_TRUE(CopyTree(old_copy, primary_, false).complete());
    }
  }
  EXPECT_FALSE(RecoverInterruptedRestore(primary_));
}

TEST_F(RestoreTest, ALiveRestoreIsNotRolledBackByAnotherStart) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ReplaceDataFolder(backup_, primary_, clock().Now(), nullptr, [&](RestoreStep step) {
      if (step == RestoreStep::kSetAside) {
        // Holds the journal's lock while the parent looks.
        sleep(2);
      }
    });
    _exit(0);
  }
  // Wait until the old data is set aside, then start while the restore runs.
  struct stat st;
  // Waits up to 500 × 10 ms for the primary folder to vanish, which shows the old data has been
  // set aside.
  for (int i = 0; i < 500 && stat(primary_.c_str(), &st) == 0; ++i) usleep(10000);
  ASSERT_NE(stat(primary_.c_str(), &st), 0);
  // The child still holds the journal's lock, so recovery returns false and leaves the live
  // restore alone. The child then finishes with the backup in place.
  EXPECT_FALSE(RecoverInterruptedRestore(primary_));
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(SnapshotTree(primary_), SnapshotTree(backup_));
  ExpectNothingLeftBeside();
}

}  // namespace
}  // namespace zentil
