// Backing up every business: the dialog's checks, the folder of the day, the
// copy of the whole tree under readers' locks, what cannot be copied, and the
// disc-writing program.
#include "backup/backup.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "platform/paths.h"
#include "shell/startup.h"
#include "store/record.h"
#include "store/table.h"
#include "support/test_env.h"
#include "support/tree_snapshot.h"

namespace zentil {
namespace {

using testing::ListFolder;
using testing::ReadFile;
using testing::SnapshotTree;
using testing::WriteFile;

// Each test starts with a primary folder holding an item, a transaction, a second business under
// MultiBus/1 and a log file outside any table. Backups go into the TempDir, which is built before
// SetUp runs.
class BackupTest : public testing::ZentilTest {
 protected:
  void SetUp() override {
    ZentilTest::SetUp();
    primary_ = PrimaryDataFolder();
    Save(primary_, kItemsTable, "A1", "Name", "Apples");
    Save(primary_, kTransactionsTable, "10000", "Total", "1250");
    Save(JoinPath(primary_, "MultiBus/1"), kMiscTable, kCompanyRecord, kCompanyNameKey,
         "Second Shop");
    // Logs is not a table, so it needs its own folder. Its file shows that non-table files are
    // copied too.
    MakeSharedDirs(JoinPath(primary_, "Logs"));
    WriteFile(JoinPath(primary_, "Logs/2026-03-05 Zentil Point of Sale Software Log.txt"),
              "10:20:30 Sam logged on\n");
    destination_ = temp_.path();
  }

  // ASSERT inside a void helper only returns from the helper; the failure is recorded, but the
  // calling test keeps running.
  static void Save(const std::string& folder, const char* table, const std::string& key,
                   const char* field, const std::string& value) {
    Record record;
    record.OpenOrNew(TablePath(folder, table), key);
    record.SetText(field, value);
    ASSERT_TRUE(record.Flush().ok());
  }

  std::string primary_;
  std::string destination_;
  testing::TempDir temp_;
};

TEST_F(BackupTest, CopiesEveryBusinessIntoTheFolderOfTheDayAndReusesItTheSameDay) {
  // A local time is used so that the backup folder name follows the local calendar day.
  const std::time_t morning = testing::MakeLocalTime(2026, 3, 5, 9, 0, 0);
  // A save killed before its rename leaves a temporary file: not part of the data.
  WriteFile(JoinPath(primary_, "Items/.~0123456789abcdef.tmp"), "half");
  // The snapshot is taken after the temporary file is written, so it is removed from the expected
  // tree by hand.
  const auto before = SnapshotTree(primary_);
  BackupResult first = BackUpToFolder(primary_, destination_, morning);
  ASSERT_TRUE(first.ok) << first.message;
  EXPECT_EQ(first.message, "The data was backed up successfully.");
  EXPECT_EQ(first.folder, destination_ + "/Zentil-Backup-2026-03-05");
  auto expected = before;
  expected.erase("Items/.~0123456789abcdef.tmp");
  EXPECT_EQ(SnapshotTree(first.folder), expected);
  long long files = 0;
  // Snapshot entries with the value "<dir>" are folders. The comparison adds 1 for each file and 0
  // for each folder.
  for (const auto& [path, bytes] : expected) files += bytes != "<dir>";
  EXPECT_EQ(first.report.files, files);
  // There are at least the four files written in SetUp: the item, the transaction, the second
  // business's company record and the log.
  EXPECT_GE(files, 4);

  Save(primary_, kItemsTable, "A1", "Name", "Pears");
  // Eight hours later is the same day, so the same folder is reused and the new "Pears" save
  // overwrites the old copy instead of making a second folder.
  BackupResult second = BackUpToFolder(primary_, destination_, morning + 8 * 3600);
  ASSERT_TRUE(second.ok);
  EXPECT_EQ(second.folder, first.folder);
  EXPECT_EQ(ReadFile(first.folder + "/Items/A1.dat"), "Name=Pears");
  EXPECT_EQ(ListFolder(destination_).size(), 1u);

  // Twenty-four hours later gives the next day's folder name.
  BackupResult next_day = BackUpToFolder(primary_, destination_, morning + 24 * 3600);
  EXPECT_EQ(next_day.folder, destination_ + "/Zentil-Backup-2026-03-06");
}

TEST_F(BackupTest, ReportsFilesItCouldNotCopyInsteadOfSuccess) {
  // A named pipe and a symbolic link cannot be copied as data. Each is named in the message, and
  // ok becomes false, but the copy goes on for the other files.
  ASSERT_EQ(mkfifo(JoinPath(primary_, "Items/pipe.dat").c_str(), 0660), 0);
  ASSERT_EQ(symlink("/etc/passwd", JoinPath(TablePath(primary_, kStaffTable), "link.dat").c_str()),
            0);
  BackupResult result = BackUpToFolder(primary_, destination_, clock().Now());
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.message.find("These files could not be copied"), std::string::npos);
  EXPECT_NE(result.message.find("Items/pipe.dat (a link or special file)"), std::string::npos);
  EXPECT_NE(result.message.find("Staff/link.dat (a link or special file)"), std::string::npos);
  // Everything else still went.
  EXPECT_EQ(ReadFile(result.folder + "/Items/A1.dat"), "Name=Apples");
  struct stat st;
  // lstat fails on the backup's Staff/link.dat, so the link was neither followed nor recreated in
  // the copy.
  EXPECT_NE(lstat((result.folder + "/Staff/link.dat").c_str(), &st), 0);
}

TEST_F(BackupTest, ARecordSavedByAnotherProcessDuringTheBackupIsCopiedWhole) {
  // Notes of 20000 bytes make each save large enough that a copy taken part-way through a write
  // would be caught.
  const std::string big_a(20000, 'a');
  const std::string big_b(20000, 'b');
  Save(primary_, kTransactionsTable, "10001", "Note", big_a);
  pid_t writer = fork();
  ASSERT_GE(writer, 0);
  // The child rewrites record 10001 forever, alternating the two notes. It ends only through
  // Reaper, and its EXPECT results are not seen by the parent.
  if (writer == 0) {
    for (int i = 0;; ++i) {
      Record record;
      record.OpenOrNew(TablePath(primary_, kTransactionsTable), "10001");
      record.SetText("Note", i % 2 ? big_a : big_b);
      EXPECT_TRUE(record.Flush().ok());
      usleep(1000);  // a busy till, but one that lets a reader in between saves
    }
  }
  // The destructor kills and reaps the writer on every way out of the test, including an ASSERT
  // that returns early.
  struct Reaper {
    pid_t pid;
    ~Reaper() {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  } reaper{writer};
  // Each of the 30 rounds backs up into a fresh TempDir, so every round copies the record again
  // while the writer is running.
  for (int round = 0; round < 30; ++round) {
    testing::TempDir into;
    BackupResult result = BackUpToFolder(primary_, into.path(), clock().Now());
    ASSERT_TRUE(result.ok) << result.message;
    const std::string copied = ReadFile(result.folder + "/Transactions/10001.dat");
    // The copy must equal one whole saved version. A mix of the two or a short file fails, and its
    // size is printed.
    EXPECT_TRUE(copied == "Note=" + big_a || copied == "Note=" + big_b)
        << "round " << round << ": " << copied.size() << " bytes";
  }
}

TEST_F(BackupTest, TheDialogChecksItsFieldsAndTheDestination) {
  const std::string not_there = destination_ + "/missing";
  const std::string a_file = destination_ + "/file";
  WriteFile(a_file, "x");
  // BackupForm is built as {option, folder, drive}: a folder backup reports on the NetworkFolder
  // field and a drive backup on the Drive field.
  struct Case {
    BackupForm form;
    const char* field;  // "" when accepted
    const char* message;
  } cases[] = {
      {{kBackupToFolder, "", "/media/stick"},
       "NetworkFolder",
       "Please select the folder you want to back up to."},
      {{kBackupToDrive, "/srv", ""}, "Drive", "Please select the drive you want to back up to."},
      {{kBackupToFolder, not_there, ""},
       "NetworkFolder",
       "Cannot write to the destination folder. Please check you have write access."},
      {{kBackupToDrive, "", a_file},
       "Drive",
       "Cannot write to the destination folder. Please check you have write access."},
      {{kBackupToFolder, primary_ + "/MultiBus", ""},
       "NetworkFolder",
       "Please choose a destination outside the data folder."},
      {{kBackupToDisc, "", ""}, "", ""},
      {{kBackupToFolder, destination_, ""}, "", ""},
  };
  // The destination is checked only when the form itself passes, the way the dialog would check
  // them in turn.
  for (const Case& c : cases) {
    std::optional<FieldError> error = CheckBackupForm(c.form);
    if (!error) error = CheckBackupDestination(c.form, primary_);
    // An empty field name marks a case that must pass both checks. A disc backup needs no path,
    // and the existing destination folder is writable.
    if (*c.field == '\0') {
      EXPECT_FALSE(error) << error->message;
    } else {
      ASSERT_TRUE(error) << c.message;
      EXPECT_EQ(error->field, c.field);
      EXPECT_EQ(error->message, c.message);
    }
  }
  // The test write leaves nothing behind.
  EXPECT_EQ(ListFolder(destination_).size(), 1u);
}

TEST_F(BackupTest, AFolderIsTheDefaultUnlessADiscWriterIsSet) {
  SettingsStore user = UserSettings();
  EXPECT_EQ(LoadBackupForm(user).option, kBackupToFolder);
  // An option value the loader does not know falls back to a folder backup, just like having no
  // value at all.
  user.SetInt(kBackupKey, kBackupOptionValue, 7);  // a value no dialog wrote
  EXPECT_EQ(LoadBackupForm(user).option, kBackupToFolder);
  user.SetText(kBackupKey, kDiscWriterValue, "discburner");
  EXPECT_EQ(LoadBackupForm(user).option, kBackupToDisc);
  // A choice the user made stands either way.
  SaveBackupForm(user, {kBackupToDrive, "", "/media/stick"});
  EXPECT_EQ(LoadBackupForm(user).option, kBackupToDrive);
}

TEST_F(BackupTest, ChoicesAreRememberedPerUser) {
  SettingsStore user = UserSettings();
  SaveBackupForm(user, {kBackupToFolder, "/srv/backups", ""});
  // Saving the drive choice keeps the folder saved earlier, so both paths come back, together with
  // the last option chosen.
  SaveBackupForm(user, {kBackupToDrive, "", "/media/stick"});
  BackupForm loaded = LoadBackupForm(user);
  EXPECT_EQ(loaded.option, kBackupToDrive);
  EXPECT_EQ(loaded.folder, "/srv/backups");
  EXPECT_EQ(loaded.drive, "/media/stick");

  // The time is stored as decimal text under both settings keys.
  RecordBackupDone(user, 1772706030);
  EXPECT_EQ(user.GetText(kSettingsKey, kLastBackupValue), "1772706030");
  EXPECT_EQ(user.GetText(kSettingKey, kLastBackupValue), "1772706030");
}

TEST_F(BackupTest, TheDiscWriterGetsTheDocumentedArguments) {
  const std::string args_file = destination_ + "/args";
  const std::string program = destination_ + "/writer";
  // The script writes each argument it gets in brackets, one per line, and exits with WRITER_EXIT,
  // or 0 when that variable is unset.
  WriteFile(program, "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > '" + args_file +
                         "'\nexit ${WRITER_EXIT:-0}\n");
  chmod(program.c_str(), 0755);
  BackupResult written = BackUpToDisc(primary_, program);
  EXPECT_TRUE(written.ok);
  EXPECT_EQ(written.message, "The data was backed up successfully.");
  // The arguments end with the primary data folder, so the whole tree is written to the disc.
  EXPECT_EQ(ReadFile(args_file),
            "[-show]\n[-type]\n[data]\n[-burn]\n[-exit]\n[" + primary_ + "]\n");

  setenv("WRITER_EXIT", "3", 1);
  BackupResult failed = BackUpToDisc(primary_, program);
  unsetenv("WRITER_EXIT");
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(failed.message,
            "The disc-writing program \"" + program + "\" did not finish the backup.");

  // An empty program name and a name that cannot be found both fail; the second names the program
  // as not installed.
  EXPECT_FALSE(BackUpToDisc(primary_, "").ok);
  BackupResult missing = BackUpToDisc(primary_, "no-such-disc-writer");
  EXPECT_FALSE(missing.ok);
  EXPECT_NE(missing.message.find("is not installed"), std::string::npos);
}

}  // namespace
}  // namespace zentil
