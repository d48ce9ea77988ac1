// zentilctl backup and restore on the real program, including a restore
// killed in the middle of its copy.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "backup/backup.h"
#include "money/business.h"
#include "platform/paths.h"
#include "shell/startup.h"
#include "store/record.h"
#include "store/table.h"
#include "support/program_run.h"
#include "support/test_env.h"
#include "support/tree_snapshot.h"

namespace zentil {
namespace {

using testing::ListFolder;
using testing::ReadFile;
using testing::SnapshotTree;

// The program under test comes from the ZENTILCTL environment variable when it is set; otherwise
// the bare name zentilctl is used.
std::string Program() {
  const char* program = std::getenv("ZENTILCTL");
  return program != nullptr ? program : "zentilctl";
}

class ZentilctlBackupTest : public testing::ZentilTest {
 protected:
  // Each test starts from a primary data folder that holds one item and one staff record, so a
  // backup has something to copy and a restore has something to overwrite.
  void SetUp() override {
    ZentilTest::SetUp();
    primary_ = PrimaryDataFolder();
    Business first_run(primary_);
    Save(primary_, kItemsTable, "OLD", "Name", "Old item");
    Save(primary_, kStaffTable, "1", "FirstName", "Olga");
  }

  static void Save(const std::string& folder, const char* table, const std::string& key,
                   const char* field, const std::string& value) {
    Record record;
    record.OpenOrNew(TablePath(folder, table), key);
    record.SetText(field, value);
    ASSERT_TRUE(record.Flush().ok());
  }

  // Runs zentilctl with `args` (shell-quoted); stdout, then stderr.
  std::pair<int, std::string> Ctl(const std::string& args) {
    // Both streams go into one string, so callers can search it for a message whichever stream the
    // program wrote to.
    testing::ProgramRun run = testing::RunCommand(Program() + " " + args);
    return {run.status, run.out + run.err};
  }

  std::string primary_;
  testing::TempDir temp_;
};

TEST_F(ZentilctlBackupTest, BacksUpThenRestoresEveryBusiness) {
  auto [status, out] = Ctl("backup '" + temp_.path() + "'");
  ASSERT_EQ(status, 0) << out;
  // The first output line is the success message and the second is the path of the new backup
  // folder.
  EXPECT_EQ(out.substr(0, out.find('\n')), "The data was backed up successfully.");
  // Takes the second line without its trailing newline: the start is just past the first '\n' and
  // the length stops one character short of the end, so "ok\n/t/b\n" (size 8, first newline at 2)
  // gives start 3, length 4, "/t/b".
  const std::string backup = out.substr(out.find('\n') + 1, out.size() - out.find('\n') - 2);
  // 15 is the length of "/Zentil-Backup-", so the backup folder must sit directly in the
  // destination and carry that prefix.
  EXPECT_EQ(backup.substr(0, temp_.path().size() + 15), temp_.path() + "/Zentil-Backup-");
  EXPECT_EQ(SnapshotTree(backup), SnapshotTree(primary_));
  SettingsStore user = UserSettings();
  // A successful backup also leaves a non-empty kLastBackupValue in the user settings.
  EXPECT_FALSE(user.GetText(kSettingsKey, kLastBackupValue).empty());
  EXPECT_EQ(user.GetText(kSettingKey, kLastBackupValue),
            user.GetText(kSettingsKey, kLastBackupValue));

  // The snapshot is taken after the backup, so the record saved next shows whether the restore
  // really rolls the folder back.
  const auto backed_up = SnapshotTree(primary_);
  Save(primary_, kItemsTable, "LATER", "Name", "Sold after the backup");
  EXPECT_EQ(Ctl("restore '" + backup + "'").first, 1) << "needs --yes";
  auto [restored, said] = Ctl("restore '" + backup + "' --yes");
  ASSERT_EQ(restored, 0) << said;
  EXPECT_NE(said.find("The data was restored successfully."), std::string::npos);
  // The record saved after the backup is gone and the folder matches the snapshot again.
  EXPECT_EQ(SnapshotTree(primary_), backed_up);
}

TEST_F(ZentilctlBackupTest, RefusesWhatCannotBeUsed) {
  const std::string two_tables = temp_.path() + "/two";
  // The folder has only two table folders, so the restore must reject it as a data folder.
  MakeSharedDirs(two_tables + "/Items");
  MakeSharedDirs(two_tables + "/Staff");
  const auto before = SnapshotTree(primary_);
  struct Case {
    std::string args;
    const char* says;
  } cases[] = {
      {"restore '" + two_tables + "' --yes", "is not a data folder"},
      {"backup '" + temp_.path() + "/missing'", "Cannot write to the destination folder."},
      {"backup '" + primary_ + "/Items'", "outside the data folder"},
      {"backup", "backup needs DIR"},
  };
  // Every case must fail with status 1 and print its reason.
  for (const Case& c : cases) {
    auto [status, out] = Ctl(c.args);
    EXPECT_EQ(status, 1) << c.args;
    EXPECT_NE(out.find(c.says), std::string::npos) << c.args << ": " << out;
  }
  // None of the refused commands may change the primary folder.
  EXPECT_EQ(SnapshotTree(primary_), before);
}

TEST_F(ZentilctlBackupTest, ARestoreKilledHalfWayLeavesTheOldDataAtTheNextStart) {
  const std::string backup = temp_.path() + "/big";
  // These four table folders plus Items make the folder acceptable as a data folder, unlike the
  // two-table folder in the test above, so the restore gets as far as its copy.
  for (const char* table : {kTransactionsTable, kDraftsTable, kMiscTable, kStaffTable}) {
    MakeSharedDirs(JoinPath(backup, table));
  }
  // The 6000 item files make the copy long and its --progress output big enough to fill the pipe.
  for (int i = 0; i < 6000; ++i) {
    testing::WriteFile(JoinPath(backup, "Items") + "/" + std::to_string(i) + ".dat",
                       "Name=Item%20" + std::to_string(i));
  }
  const auto before = SnapshotTree(primary_);

  // The restore prints a line per file; nobody reads them, so it stops in
  // the middle of its copy once the pipe is full, and is killed there.
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child's stdout becomes the pipe's write end, and 127 is its exit status if the exec
    // fails.
    dup2(out[1], 1);
    close(out[0]);
    const std::string program = Program();
    execl(program.c_str(), program.c_str(), "restore", backup.c_str(), "--yes", "--progress",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  // The parent drops its write end, so only the child holds it.
  close(out[1]);
  char first[64];
  // Reading the first bytes proves the restore is running before it is killed.
  ASSERT_GT(read(out[0], first, sizeof first), 0);
  // The pause lets the restore fill the pipe and block in the middle of its copy.
  usleep(200000);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  close(out[0]);
  // Only Zentil and Machine normally live in the primary folder's parent, so more than two entries
  // there means the copy was under way when the kill came.
  const std::string parent = primary_.substr(0, primary_.rfind('/'));
  EXPECT_GT(ListFolder(parent).size(), 2u) << "the restore had not started its copy";

  // The next start of any program settles it.
  EXPECT_EQ(Ctl("list Items").first, 0);
  EXPECT_EQ(SnapshotTree(primary_), before);
  // After the next start, only Zentil and Machine may remain in the parent folder.
  for (const auto& [name, is_dir] : ListFolder(parent)) {
    EXPECT_TRUE(name == "Zentil" || name == "Machine") << "left behind: " << name;
  }
}

}  // namespace
}  // namespace zentil
