// The "Log On" dialog: the salesperson choice, the password box (enabled only
// for a salesperson with a password), "Reset Password", "Log On" and
// "Cancel". The checks are the people engine's. UI thread only.
#ifndef ZENTIL_UI_PEOPLE_LOGON_DIALOG_H_
#define ZENTIL_UI_PEOPLE_LOGON_DIALOG_H_

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <string>

#include "people/mail_sender.h"
#include "platform/prompter.h"

namespace zentil {

class LogonDialog : public QDialog {
  Q_OBJECT

 public:
  LogonDialog(std::string folder, Prompter& prompter, MailSender& mail, QWidget* parent = nullptr);

  // The salesperson logged on, after exec() returned Accepted.
  const std::string& logged_on_key() const { return key_; }

  QComboBox* user_box() const { return user_box_; }
  QLineEdit* password_box() const { return password_box_; }
  QPushButton* logon_button() const { return logon_button_; }
  QPushButton* reset_button() const { return reset_button_; }

 private:
  void SelectionChanged();
  void TryLogOn();
  void ResetPasswordClicked();
  std::string SelectedKey() const;

  std::string folder_;
  Prompter& prompter_;
  MailSender& mail_;
  std::string key_;
  QComboBox* user_box_;
  QLineEdit* password_box_;
  QPushButton* reset_button_;
  QPushButton* logon_button_;
  QPushButton* cancel_button_;
};

}  // namespace zentil

#endif  // ZENTIL_UI_PEOPLE_LOGON_DIALOG_H_
