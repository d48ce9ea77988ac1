// "Back Up Data": the three ways to back up, with the folder and drive filled
// from the user's last choices, and the backup and restore commands of the
// main window. Checks and messages are engine code (app/backup.h,
// app/restore.h). UI thread only.
#ifndef ZENTIL_UI_BACKUP_BACKUP_DIALOG_H_
#define ZENTIL_UI_BACKUP_BACKUP_DIALOG_H_

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <functional>
#include <string>

#include "backup/backup.h"
#include "backup/restore.h"
#include "platform/prompter.h"

namespace zentil {

class BackupDialog : public QDialog {
  Q_OBJECT

 public:
  BackupDialog(std::string primary, QWidget* parent = nullptr);

  // The choices as the engine form.
  BackupForm Form() const;
  // "Back Up": checks, stores the choices, tests the destination; the dialog
  // closes only when all passed.
  void Confirm();

  QRadioButton* option_button(int option) const { return options_[option]; }
  QLineEdit* folder_box() const { return folder_; }
  QComboBox* drive_box() const { return drive_; }
  QPushButton* back_up_button() const { return back_up_; }

 private:
  void UpdateFields();
  QWidget* FieldWidget(const std::string& field) const;

  std::string primary_;
  QRadioButton* options_[3];
  QLineEdit* folder_;
  QPushButton* browse_;
  QComboBox* drive_;
  QPushButton* back_up_;
};

// The whole backup command: the sales screen is asked to close
// (`close_sales_screen`), the dialog, then the copy under "Back up Files" or
// the disc-writing program, and the closing message. True when a backup was
// made (LastBackup is then written).
bool RunBackupCommand(QWidget* parent, Prompter& prompter,
                      const std::function<bool()>& close_sales_screen);

// The restore command with the picker "Restore Folder Name" and the progress
// window "Restore Files". `hooks` brings the sales screen and log-off steps.
RestoreOutcome RunRestoreCommand(QWidget* parent, Prompter& prompter, RestoreHooks hooks);

}  // namespace zentil

#endif  // ZENTIL_UI_BACKUP_BACKUP_DIALOG_H_
