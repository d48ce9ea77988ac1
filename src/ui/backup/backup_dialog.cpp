/*
 * Presents the three backup choices and runs the backup and restore commands around them.
 * BackupDialog fills its folder, drive and option from the user's saved form and keeps only the
 * chosen way's fields enabled. On Back Up it checks the form, saves it and tests the destination
 * before it accepts. RunBackupCommand shows the dialog, runs the copy or the disc writer under a
 * progress window and records the backup time only on success. RunRestoreCommand gives the restore
 * engine a folder picker, a progress window and service control.
 */
#include "ui/backup/backup_dialog.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "platform/clock.h"
#include "store/settings_store.h"
#include "store/table.h"
#include "ui/backup/progress_window.h"
#include "ui/common/balloon.h"
#include "ui/common/qt_text.h"

namespace zentil {

BackupDialog::BackupDialog(std::string primary, QWidget* parent)
    : QDialog(parent), primary_(std::move(primary)) {
  setObjectName("BackupDialog");
  setWindowTitle(kBackupTitle);
  auto* column = new QVBoxLayout(this);
  column->addWidget(new QLabel("Choose where to back up the data of every business:", this));

  auto* grid = new QGridLayout;
  options_[kBackupToFolder] = new QRadioButton("Back up to a &folder", this);
  options_[kBackupToDisc] = new QRadioButton("Write to a &CD or DVD", this);
  options_[kBackupToDrive] = new QRadioButton("Back up to a &drive", this);
  folder_ = new QLineEdit(this);
  folder_->setObjectName(kNetworkFolderValue);
  folder_->setMinimumWidth(280);
  browse_ = new QPushButton("Browse...", this);
  drive_ = new QComboBox(this);
  drive_->setObjectName(kDriveValue);
  drive_->setEditable(true);
  // The drive box is editable, so a drive missing from this list can still be typed.
  for (const std::string& drive : BackupDrives()) drive_->addItem(Q(drive));

  grid->addWidget(options_[kBackupToFolder], 0, 0, 1, 2);
  grid->addWidget(folder_, 1, 0);
  grid->addWidget(browse_, 1, 1);
  grid->addWidget(options_[kBackupToDisc], 2, 0, 1, 2);
  grid->addWidget(options_[kBackupToDrive], 3, 0, 1, 2);
  grid->addWidget(drive_, 4, 0, 1, 2);
  grid->setColumnMinimumWidth(0, 280);
  column->addLayout(grid);

  auto* buttons = new QDialogButtonBox(this);
  back_up_ = buttons->addButton("Back Up", QDialogButtonBox::AcceptRole);
  back_up_->setDefault(true);
  buttons->addButton(QDialogButtonBox::Cancel);
  column->addWidget(buttons);

  const BackupForm saved = LoadBackupForm(UserSettings());
  folder_->setText(Q(saved.folder));
  drive_->setCurrentText(Q(saved.drive));
  // saved.option indexes options_ directly, so it must be one of the three option numbers.
  options_[saved.option]->setChecked(true);
  // Brings the enabled fields in line with the loaded option; the toggle connections are made
  // below, so loading does not run it.
  UpdateFields();

  for (QRadioButton* option : options_) {
    connect(option, &QRadioButton::toggled, this, [this] { UpdateFields(); });
  }
  connect(browse_, &QPushButton::clicked, this, [this] {
    const QString chosen =
        QFileDialog::getExistingDirectory(this, "Backup Folder", folder_->text());
    // A cancelled picker returns an empty string, which leaves the typed folder as it was.
    if (!chosen.isEmpty()) folder_->setText(chosen);
  });
  // Accepting goes through the checks; the box's own accept is not used.
  connect(buttons, &QDialogButtonBox::accepted, this, &BackupDialog::Confirm);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

BackupForm BackupDialog::Form() const {
  BackupForm form;
  // The three radio buttons share this dialog as parent and so exclude one another; if none is
  // checked, option keeps BackupForm's default.
  for (int option = 0; option < 3; ++option) {
    if (options_[option]->isChecked()) form.option = option;
  }
  form.folder = S(folder_->text().trimmed());
  form.drive = S(drive_->currentText().trimmed());
  return form;
}

void BackupDialog::UpdateFields() {
  folder_->setEnabled(options_[kBackupToFolder]->isChecked());
  browse_->setEnabled(options_[kBackupToFolder]->isChecked());
  drive_->setEnabled(options_[kBackupToDrive]->isChecked());
}

QWidget* BackupDialog::FieldWidget(const std::string& field) const {
  // Any field other than the drive shows its refusal at the folder box.
  return field == kDriveValue ? static_cast<QWidget*>(drive_) : folder_;
}

void BackupDialog::Confirm() {
  const BackupForm form = Form();
  if (std::optional<FieldError> error = CheckBackupForm(form)) {
    ShowBalloon(FieldWidget(error->field), Q(error->message));
    return;
  }
  SettingsStore user = UserSettings();
  // The choices are saved before the destination test, so they are remembered even when the
  // destination is refused.
  SaveBackupForm(user, form);
  if (std::optional<FieldError> error = CheckBackupDestination(form, primary_)) {
    ShowBalloon(FieldWidget(error->field), Q(error->message));
    return;
  }
  accept();
}

bool RunBackupCommand(QWidget* parent, Prompter& prompter,
                      const std::function<bool()>& close_sales_screen) {
  // An empty callback skips this step; a refusal to close ends the command before the dialog
  // opens.
  if (close_sales_screen && !close_sales_screen()) return false;
  const std::string primary = PrimaryDataFolder();
  BackupDialog dialog(primary, parent);
  if (dialog.exec() != QDialog::Accepted) return false;
  const BackupForm form = dialog.Form();
  // One time stamp serves both the backup and RecordBackupDone, so the recorded time matches the
  // backup's.
  const std::time_t now = CurrentClock().Now();
  BackupResult result;
  if (form.option == kBackupToDisc) {
    const std::string program = UserSettings().GetText(kBackupKey, kDiscWriterValue);
    RunWithProgress(parent, kBackupProgressTitle,
                    [&](const CopyProgress&) { result = BackUpToDisc(primary, program); });
  } else {
    const std::string destination = form.option == kBackupToFolder ? form.folder : form.drive;
    // RunWithProgress returns only after the worker has ended, so result is set by the time it is
    // read below.
    RunWithProgress(parent, kBackupProgressTitle, [&](const CopyProgress& progress) {
      result = BackUpToFolder(primary, destination, now, progress);
    });
  }
  if (!result.ok) {
    prompter.Tell(kBackupDoneTitle, result.message, PromptIcon::kWarning);
    // On failure LastBackup is not written.
    return false;
  }
  SettingsStore user = UserSettings();
  RecordBackupDone(user, now);
  prompter.Tell(kBackupDoneTitle, result.message, PromptIcon::kInformation);
  return true;
}

RestoreOutcome RunRestoreCommand(QWidget* parent, Prompter& prompter, RestoreHooks hooks) {
  // Any pick_folder or run_with_progress the caller set is replaced; the picker starts in the
  // user's documents folder and yields "" when cancelled.
  hooks.pick_folder = [parent] {
    const QString start = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return S(QFileDialog::getExistingDirectory(parent, kRestorePickerTitle, start));
  };
  hooks.run_with_progress = [parent](const std::function<void(const CopyProgress&)>& work) {
    RunWithProgress(parent, kRestoreProgressTitle, work);
  };
  SystemdServiceControl service;
  // service is local, so the pointer in hooks is valid only until this function returns.
  hooks.service = &service;
  return RunRestore(prompter, PrimaryDataFolder(), CurrentClock().Now(), hooks);
}

}  // namespace zentil
