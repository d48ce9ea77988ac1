/*
 * Lets a salesperson log on. The constructor fills the user combo from ReadLogonChoices: each item
 * shows a display name and carries the key as item data. It then preselects the entry the engine
 * chose. SelectionChanged enables the password box only for a chosen salesperson that
 * LogonNeedsPassword reports, and clears it otherwise. TryLogOn passes the key and typed password
 * to TryLogon; on success it stores the key and accepts. Reset Password first checks that a
 * salesperson is chosen, then runs ResetPassword with the prompter and mail sender.
 */
#include "ui/people/logon_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "people/logon.h"
#include "ui/common/balloon.h"

namespace zentil {

LogonDialog::LogonDialog(std::string folder, Prompter& prompter, MailSender& mail, QWidget* parent)
    : QDialog(parent), folder_(std::move(folder)), prompter_(prompter), mail_(mail) {
  setWindowTitle("Log On");
  setMinimumWidth(400);
  user_box_ = new QComboBox(this);
  user_box_->setObjectName("UserName");
  user_box_->setMinimumWidth(220);
  password_box_ = new QLineEdit(this);
  password_box_->setObjectName("Password");
  password_box_->setEchoMode(QLineEdit::Password);
  reset_button_ = new QPushButton("Reset Password", this);
  logon_button_ = new QPushButton("Log On", this);
  cancel_button_ = new QPushButton("Cancel", this);
  logon_button_->setDefault(true);

  auto* form = new QFormLayout;
  form->addRow("User Name:", user_box_);
  form->addRow("Password:", password_box_);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(reset_button_);
  buttons->addStretch();
  buttons->addWidget(logon_button_);
  buttons->addWidget(cancel_button_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addSpacing(8);
  layout->addLayout(buttons);

  LogonChoices choices = ReadLogonChoices(folder_);
  for (const LogonEntry& entry : choices.entries) {
    user_box_->addItem(QString::fromStdString(entry.display_name),
                       QString::fromStdString(entry.key));
  }
  // choices.selected may be -1, which leaves the combo with no current item; SelectedKey then
  // returns "".
  user_box_->setCurrentIndex(choices.selected);
  // Called by hand because the currentIndexChanged connection is only made below, so the password
  // box's starting state would otherwise never be set.
  SelectionChanged();
  // Focus goes to the password box only when a user is preselected and that user needs a password.
  if (choices.selected >= 0 && password_box_->isEnabled()) password_box_->setFocus();

  connect(user_box_, &QComboBox::currentIndexChanged, this, &LogonDialog::SelectionChanged);
  connect(logon_button_, &QPushButton::clicked, this, &LogonDialog::TryLogOn);
  connect(cancel_button_, &QPushButton::clicked, this, &QDialog::reject);
  connect(reset_button_, &QPushButton::clicked, this, &LogonDialog::ResetPasswordClicked);
}

std::string LogonDialog::SelectedKey() const {
  if (user_box_->currentIndex() < 0) return "";
  return user_box_->currentData().toString().toStdString();
}

void LogonDialog::SelectionChanged() {
  const std::string key = SelectedKey();
  // An empty key means nothing is chosen, and LogonNeedsPassword is not asked in that case.
  password_box_->setEnabled(!key.empty() && LogonNeedsPassword(folder_, key));
  if (!password_box_->isEnabled()) password_box_->clear();
}

void LogonDialog::TryLogOn() {
  LogonResult result = TryLogon(folder_, SelectedKey(), password_box_->text().toStdString());
  if (result.error) {
    // A rejected password is cleared so it must be retyped; errors on other fields leave the typed
    // text in place.
    if (result.error->field == kLogonPasswordField) password_box_->clear();
    ShowFieldError(*result.error, {{kLogonPasswordField, password_box_}}, user_box_);
    return;
  }
  key_ = result.key;
  accept();
}

void LogonDialog::ResetPasswordClicked() {
  const std::string key = SelectedKey();
  if (std::optional<FieldError> error = CheckSalespersonChosen(folder_, key)) {
    ShowFieldError(*error, {}, user_box_);
    return;
  }
  ResetPassword(folder_, key, prompter_, mail_);
  // After a reset, the password box's enabled state is worked out again for the same salesperson.
  SelectionChanged();
}

}  // namespace zentil
