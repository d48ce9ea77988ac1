/*
 * Renders the backup dialog, the copy progress window, the restore questions and the businesses
 * dialog as screenshots, and returns how many files the camera wrote. Each of the four blocks sets
 * up its own state, shoots, and lets its widgets go before the next block starts. ShootingPrompter
 * takes the place of the real prompter during restore and delete. Each prompt it receives is shot
 * under the next queued name and, for Ask, answered from the next queued answer, so the names must
 * be listed in the order the engine asks.
 */
#include "ui/screenshots/backup_screenshots.h"

#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTimer>
#include <chrono>
#include <deque>
#include <memory>
#include <thread>

#include "backup/backup.h"
#include "backup/businesses.h"
#include "backup/restore.h"
#include "money/business.h"
#include "platform/paths.h"
#include "shell/startup.h"
#include "ui/backup/backup_dialog.h"
#include "ui/backup/businesses_dialog.h"
#include "ui/backup/progress_window.h"
#include "ui/common/qt_prompter.h"
#include "ui/common/qt_text.h"
#include "ui/screenshots/screenshot_camera.h"

namespace zentil {
namespace {

// Shoots every question and message the engine asks, answering from a script
// (the first button when the script is empty).
class ShootingPrompter : public Prompter {
 public:
  // Names are used one per prompt, Ask or Tell, but answers are used only by Ask, which is why the
  // two lists can differ in length (four names but three answers for the restore run).
  ShootingPrompter(ScreenshotCamera& camera, std::deque<QString> names, std::deque<int> answers)
      : camera_(camera), names_(std::move(names)), answers_(std::move(answers)) {}
  int Ask(const std::string& title, const std::string& text,
          const std::vector<std::string>& buttons, PromptIcon icon) override {
    Shoot(title, text, buttons, icon);
    if (answers_.empty()) return 0;
    int answer = answers_.front();
    answers_.pop_front();
    return answer;
  }
  void Tell(const std::string& title, const std::string& text, PromptIcon icon) override {
    Shoot(title, text, {}, icon);
  }

 private:
  void Shoot(const std::string& title, const std::string& text,
             const std::vector<std::string>& buttons, PromptIcon icon) {
    // Once the names are used up, prompts still get answers but no picture is taken.
    if (names_.empty()) return;
    std::unique_ptr<QMessageBox> box = QtPrompter::MakeBox(title, text, buttons, icon, nullptr);
    camera_.Shoot(box.get(), names_.front());
    names_.pop_front();
    // The box is hidden after the shot, and the unique_ptr deletes it when Shoot returns.
    box->hide();
  }

  ScreenshotCamera& camera_;
  std::deque<QString> names_;
  std::deque<int> answers_;
};

// Reads the stored details, changes only the name, and writes them back, so every other detail
// stays as it was.
void NameBusiness(const std::string& folder, const std::string& name) {
  BusinessDetails details = ReadBusinessDetails(folder);
  details.name = name;
  SaveBusinessDetails(folder, details);
}

}  // namespace

int RenderBackupScreenshots(const QString& folder, const std::string& primary) {
  ScreenshotCamera camera(folder);
  {
    // The form is saved before BackupDialog is constructed, which points the folder choice at
    // `folder`/backups.
    SettingsStore user = UserSettings();
    SaveBackupForm(user, {kBackupToFolder, S(QDir(folder).filePath("backups")), ""});
    BackupDialog dialog(primary);
    camera.Shoot(&dialog, "80-back-up-data");
    // Each Confirm runs with a choice that cannot be used: an empty drive, then a folder that does
    // not exist. The shot after each Confirm records how the dialog responds.
    dialog.option_button(kBackupToDrive)->setChecked(true);
    dialog.drive_box()->setCurrentText("");
    dialog.Confirm();
    camera.Shoot(&dialog, "81-back-up-data-no-drive");
    dialog.option_button(kBackupToFolder)->setChecked(true);
    dialog.folder_box()->setText(QDir(folder).filePath("no-such-folder"));
    dialog.Confirm();
    camera.Shoot(&dialog, "82-back-up-data-not-writable");
    dialog.hide();
  }
  {
    // The progress window while a copy runs on its worker.
    QWidget owner;
    owner.resize(400, 200);
    owner.show();
    // The timer is armed before RunWithProgress starts. The worker reports 60 steps of 250 out of
    // 15000, 10 ms apart, so it runs for about 600 ms; at 300 ms it is near step 30 (7500 of
    // 15000). The window is looked up by its object name, and nothing is shot if it is not found.
    QTimer::singleShot(300, &owner, [&] {
      if (auto* window = owner.findChild<QProgressDialog*>("CopyProgress")) {
        camera.Shoot(window, "83-back-up-files-progress");
      }
    });
    RunWithProgress(&owner, kBackupProgressTitle, [](const CopyProgress& progress) {
      for (int i = 1; i <= 60; ++i) {
        progress(i * 250, 15000);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    });
    owner.hide();
  }
  {
    ShootingPrompter prompter(camera,
                              {"84-confirm-log-off", "85-confirm-restore",
                               "86-error-restoring-data", "87-data-restore-unsuccessful"},
                              {0, 0, 0});
    // A backup holding a pipe cannot be copied: the restore fails and puts
    // the data back.
    const std::string bad = S(QDir(folder).filePath(".zentil-screenshot-data/bad-backup"));
    for (const char* table : {"Items", "Misc", "Staff", "Transactions"}) {
      MakeSharedDirs(JoinPath(bad, table));
    }
    mkfifo(JoinPath(bad, "Items/pipe.dat").c_str(), 0660);
    RestoreHooks hooks;
    // pick_folder hands out these two paths in turn, then an empty string once both have been
    // used.
    std::deque<std::string> picks = {S(folder), bad};
    hooks.pick_folder = [&picks] {
      if (picks.empty()) return std::string();
      std::string next = picks.front();
      picks.pop_front();
      return next;
    };
    RunRestore(prompter, primary, 0, hooks);
  }
  {
    // Each new folder is opened once as a Business in its own block, and dropped, before
    // NameBusiness rewrites its details.
    const std::string second = CreateBusinessFolder(primary);
    { Business first_run(second); }
    NameBusiness(second, "Harbour Cafe");
    const std::string third = CreateBusinessFolder(primary);
    { Business first_run(third); }
    NameBusiness(third, "Night Market Stall");
    // The single scripted answer 2 goes to the first Ask; any Ask after it gets 0.
    ShootingPrompter prompter(camera, {"89-businesses-cannot-delete-active", "90-confirm-delete"},
                              {2});
    BusinessesDialog dialog(primary, second, prompter, nullptr);
    camera.Shoot(&dialog, "88-multiple-businesses");
    dialog.DeleteChosen();
    // Row 2 is the third entry. This second delete is meant to raise the confirmation shot as
    // 90-confirm-delete.
    dialog.list()->setCurrentRow(2);
    dialog.DeleteChosen();
    dialog.hide();
  }
  return camera.written();
}

}  // namespace zentil
