// The backup dialog, the progress window and the businesses dialog with real
// widgets (offscreen).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <thread>

#include "backup/backup.h"
#include "backup/businesses.h"
#include "platform/paths.h"
#include "shell/startup.h"
#include "store/settings_store.h"
#include "store/table.h"
#include "ui/backup/backup_dialog.h"
#include "ui/backup/businesses_dialog.h"
#include "ui/backup/progress_window.h"
#include "ui/common/balloon.h"
#include "ui_test_support.h"

namespace zentil {
namespace {

// Each test starts with the primary data folder named through a saved business details record, and
// with a fresh empty folder to back up into that is removed when the test ends.
class BackupWindowsTest : public testing::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    primary_ = PrimaryDataFolder();
    Name(primary_, "Corner Grocery");
  }
  static void Name(const std::string& folder, const std::string& name) {
    BusinessDetails details;
    details.name = name;
    // ASSERT in this static helper returns only from the helper, so a failed save is recorded but
    // SetUp goes on.
    ASSERT_TRUE(SaveBusinessDetails(folder, details));
  }
  std::string primary_;
  testing::TempDir destination_;
};

TEST_F(BackupWindowsTest, BackUpShowsEachRefusalAtItsFieldAndKeepsTheChoice) {
  BackupDialog dialog(primary_);
  EXPECT_EQ(dialog.windowTitle(), "Back Up Data");
  EXPECT_EQ(dialog.back_up_button()->text(), "Back Up");
  // No disc writer is set up here: a folder is the choice offered.
  EXPECT_TRUE(dialog.option_button(kBackupToFolder)->isChecked());

  // With no folder chosen, the click leaves the dialog rejected and shows its refusal in a
  // balloon.
  dialog.back_up_button()->click();
  EXPECT_EQ(LastBalloonText(), "Please select the folder you want to back up to.");
  EXPECT_EQ(dialog.result(), QDialog::Rejected);

  // A path under the destination that does not exist fails the write check rather than being
  // created.
  dialog.folder_box()->setText(QString::fromStdString(destination_.path() + "/missing"));
  dialog.back_up_button()->click();
  EXPECT_EQ(LastBalloonText(),
            "Cannot write to the destination folder. Please check you have write access.");
  EXPECT_EQ(dialog.result(), QDialog::Rejected);

  dialog.folder_box()->setText(QString::fromStdString(destination_.path()));
  dialog.back_up_button()->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // An accepted backup saves the option and the folder in the user settings, and a new dialog
  // reads them back from there.
  BackupForm saved = LoadBackupForm(UserSettings());
  EXPECT_EQ(saved.option, kBackupToFolder);
  EXPECT_EQ(saved.folder, destination_.path());

  BackupDialog again(primary_);
  EXPECT_TRUE(again.option_button(kBackupToFolder)->isChecked());
  EXPECT_EQ(again.folder_box()->text().toStdString(), destination_.path());
}

TEST_F(BackupWindowsTest, TheProgressWindowKeepsTheProgramAnsweringWhileTheCopyRuns) {
  std::atomic<bool> release{false};
  int ticks = 0;
  QTimer answering;
  QObject::connect(&answering, &QTimer::timeout, [&] {
    // The fifth tick, about 50 ms after the timer starts, releases the work; release is atomic
    // because it is set in the timer callback and read by the spinning work function.
    if (++ticks == 5) release = true;
  });
  answering.start(10);
  RunWithProgress(nullptr, kBackupProgressTitle, [&](const CopyProgress& progress) {
    progress(1, 2);
    while (!release) std::this_thread::yield();
    progress(2, 2);
  });
  // The copy could only end because the event loop ran the timer meanwhile.
  EXPECT_GE(ticks, 5);
}

TEST_F(BackupWindowsTest, BusinessesAreListedCreatedAndSelected) {
  // The extra business is created under the primary folder, so the list holds the primary and this
  // one, and the row of the folder passed as current is the one selected.
  const std::string first = CreateBusinessFolder(primary_);
  Name(first, "Harbour Cafe");
  std::vector<std::string> selected;
  BusinessesDialog dialog(primary_, first, prompter_, [&](const std::string& folder) {
    selected.push_back(folder);
    return true;
  });
  ASSERT_EQ(dialog.list()->count(), 2);
  EXPECT_EQ(dialog.list()->item(0)->text(), "Corner Grocery");
  EXPECT_EQ(dialog.list()->currentRow(), 1);

  // A cancelled wizard takes its folder away; a finished one stays with its to-do tasks.
  dialog.set_wizard_for_tests([](const std::string&) { return std::string(); });
  dialog.new_button()->click();
  struct stat st;
  // stat failing means the folder made for the cancelled wizard is gone, so the next New reuses
  // the same numbered folder.
  EXPECT_NE(stat((primary_ + "/MultiBus/2").c_str(), &st), 0);
  dialog.set_wizard_for_tests([](const std::string&) { return std::string("Night Market"); });
  dialog.new_button()->click();
  ASSERT_EQ(dialog.list()->count(), 3);
  EXPECT_EQ(dialog.list()->item(2)->text(), "Night Market");
  EXPECT_EQ(ReadBusinessDetails(primary_ + "/MultiBus/2").name, "Night Market");

  dialog.list()->setCurrentRow(0);
  // Selecting calls the callback with the chosen row's folder, and its true result lets the dialog
  // accept.
  dialog.select_button()->click();
  EXPECT_EQ(selected, std::vector<std::string>{primary_});
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace zentil
