/*
 * Tests the store's path and folder helpers against folders under root(): table and record paths,
 * the data-folder check, the database version kept in Misc options, the business folders under
 * MultiBus, and settings stores that keep one record file per key.
 */
#include "store/table.h"

#include <sys/stat.h>

#include <filesystem>

#include "store/record.h"
#include "store/settings_store.h"
#include "support/test_env.h"

namespace zentil {
namespace {

using testing::ReadFile;
using testing::WriteFile;

class TableTest : public testing::ZentilTest {};

bool IsDir(const std::string& path) { return std::filesystem::is_directory(path); }

TEST_F(TableTest, TablePathCreatesASharedDirectory) {
  // TablePath both returns the joined path and creates the directory, as the next two checks show.
  std::string path = TablePath(root() + "/biz", kItemsTable);
  EXPECT_EQ(path, root() + "/biz/Items");
  ASSERT_TRUE(IsDir(path));
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // Masking with 07777 drops the file-type bits that stat puts in st_mode; 02770 is setgid plus
  // read, write and search for owner and group, with nothing for others.
  EXPECT_EQ(st.st_mode & 07777, 02770u);
}

TEST_F(TableTest, RecordPathJoinsAndNeverCuts) {
  EXPECT_EQ(RecordPath("/d/Items", "A1"), "/d/Items/A1.dat");
  // A trailing '/' is not doubled, but a trailing backslash is not a separator, so '/' is still
  // added after it.
  EXPECT_EQ(RecordPath("/d/Items/", "A1"), "/d/Items/A1.dat");
  EXPECT_EQ(RecordPath("/d/Items\\", "A1"), "/d/Items\\A1.dat");
  // A cut path would name another file ("10000.da"): such a path is refused.
  EXPECT_EQ(RecordPath("/" + std::string(20, 'd'), std::string(250, 'k')), "");
  // A key holding '/' also gives "" rather than a path into a subfolder.
  EXPECT_EQ(RecordPath("/d", "a/b"), "");
}

TEST_F(TableTest, RecordsWhosePathWouldBeCutAreRefused) {
  std::string table = TablePath(root(), "T");
  // The record path is table + '/' + key + ".dat", so the key takes 259 - size - 5 characters: for
  // a 30-character table the key is 224 and the path is 30 + 1 + 224 + 4 = 259.
  std::string key(259 - table.size() - 5, 'k');  // path of exactly 259 characters
  Record record;
  record.NewWithKey(table, key);
  record.SetText("A", "1");
  EXPECT_TRUE(record.Flush().ok());
  record.NewWithKey(table, key + "k");
  record.SetText("A", "1");
  // One more key character makes the path 260 long, so Flush fails, and the directory count below
  // shows only the first record was written.
  EXPECT_FALSE(record.Flush().ok());
  record.Close();
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(table),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(TableTest, PrimaryDataFolderIsCreatedUnderTheApplicationData) {
  std::string folder = PrimaryDataFolder();
  EXPECT_EQ(folder, data_folder());
  EXPECT_TRUE(IsDir(folder));
}

TEST_F(TableTest, IsDataFolderNeedsFourOfTheSixTables) {
  std::string folder = root() + "/restored";
  // These names differ in case from the tables' own names (Items, Misc) and still count once the
  // fourth table exists.
  for (const char* name : {"items", "MISC", "Staff"}) {
    std::filesystem::create_directories(folder + "/" + name);
  }
  // A plain file named like a table does not count toward the four.
  WriteFile(folder + "/Transactions", "a file, not a table");
  EXPECT_FALSE(IsDataFolder(folder));
  std::filesystem::remove(folder + "/Transactions");
  std::filesystem::create_directories(folder + "/Transactions");
  EXPECT_TRUE(IsDataFolder(folder));
  // A folder that does not exist is simply not a data folder.
  EXPECT_FALSE(IsDataFolder(root() + "/missing"));
}

TEST_F(TableTest, DatabaseVersionReadsMiscOptions) {
  std::string folder = root() + "/biz";
  // With no Options file the version reads as 0.
  EXPECT_EQ(DatabaseVersion(folder), 0);
  EXPECT_FALSE(IsDir(folder + "/Misc"));  // reading creates nothing
  WriteFile(folder + "/Misc/Options.dat", "Currency=%24&DatabaseVersion=2");
  EXPECT_EQ(DatabaseVersion(folder), 2);
}

TEST_F(TableTest, BusinessFoldersAreTheSortedSubdirectoriesOfMultiBus) {
  std::string primary = PrimaryDataFolder();
  // No MultiBus folder yet, so there are no business folders.
  EXPECT_TRUE(BusinessFolders(primary).empty());
  for (const char* name : {"Zeta Shop", "Alpha Cafe", "Mid"}) {
    std::filesystem::create_directories(primary + "/MultiBus/" + name);
  }
  // A plain file under MultiBus is skipped; only directories are listed, sorted by name.
  WriteFile(primary + "/MultiBus/readme.txt", "");
  EXPECT_EQ(BusinessFolders(primary),
            (std::vector<std::string>{primary + "/MultiBus/Alpha Cafe", primary + "/MultiBus/Mid",
                                      primary + "/MultiBus/Zeta Shop"}));
}

TEST_F(TableTest, SettingsStoreKeepsOneRecordFilePerKey) {
  SettingsStore user = UserSettings();
  EXPECT_EQ(user.folder(), root() + "/config");
  EXPECT_EQ(user.GetText(kMultipleBusinessKey, kWorkingFolderValue, "none"), "none");
  EXPECT_TRUE(user.SetText(kMultipleBusinessKey, kWorkingFolderValue, "/srv/shop two"));
  EXPECT_TRUE(user.SetInt(kSettingsKey, "LastBackup", 1700000000));
  EXPECT_EQ(user.GetText(kMultipleBusinessKey, kWorkingFolderValue), "/srv/shop two");
  EXPECT_EQ(user.GetInt(kSettingsKey, "LastBackup"), 1700000000);
  EXPECT_EQ(user.GetInt(kSettingsKey, "Missing", 5), 5);
  // Each key is its own .dat file in the store's folder, and values are stored percent-encoded.
  EXPECT_EQ(ReadFile(root() + "/config/MultipleBusiness.dat"), "WorkingFolder=%2Fsrv%2Fshop%20two");
  EXPECT_TRUE(user.Delete(kSettingsKey, "LastBackup"));
  // After Delete, the value reads back as the default.
  EXPECT_EQ(user.GetInt(kSettingsKey, "LastBackup", -1), -1);

  // A key that climbs out of the folder is refused for writes and reads alike, and no file appears
  // one level up.
  EXPECT_FALSE(user.SetText("../escape", "A", "1"));
  EXPECT_EQ(user.GetText("../escape", "A", "d"), "d");
  EXPECT_FALSE(std::filesystem::exists(root() + "/escape.dat"));

  SettingsStore machine = MachineSettings();
  // Machine settings live in their own folder under the application data, apart from the user's
  // config folder.
  EXPECT_EQ(machine.folder(), root() + "/appdata/Talvo Software/Machine");
  EXPECT_TRUE(machine.SetText("Service", "Delay", "30"));
  EXPECT_EQ(machine.GetInt("Service", "Delay"), 30);
}

}  // namespace
}  // namespace zentil
