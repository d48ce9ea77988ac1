// The mail windows of the reports: the e-mail address prompt, the fax-number
// prompt, and the e-mail and fax settings pages (in the options dialog and on
// their own). Checks are the engine's; the windows show its messages as
// balloons. UI thread only.
#ifndef ZENTIL_UI_REPORTS_MAIL_DIALOGS_H_
#define ZENTIL_UI_REPORTS_MAIL_DIALOGS_H_

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "mail/mail_message.h"
#include "store/settings_store.h"
#include "ui/common/options_page.h"

namespace zentil {

class EmailPromptDialog : public QDialog {
  Q_OBJECT

 public:
  EmailPromptDialog(const QString& addresses, QWidget* parent = nullptr);
  QString addresses() const { return addresses_->text(); }
  QString text() const { return text_->toPlainText(); }
  QLineEdit* address_box() const { return addresses_; }
  void accept() override;

 private:
  QLineEdit* addresses_;
  QPlainTextEdit* text_;
};

class FaxPromptDialog : public QDialog {
  Q_OBJECT

 public:
  FaxPromptDialog(const QString& number, QWidget* parent = nullptr);
  QString number() const { return number_->text(); }
  QLineEdit* number_box() const { return number_; }
  void accept() override;

 private:
  QLineEdit* number_;
};

// The "Email" page of the options dialog: the routes, the SMTP server and its
// log-on, the reply-to address, and "Test SMTP Settings". Changed SMTP
// settings are tried on the server before they are stored; the password is
// never shown, and an empty box keeps the stored one.
class MailOptionsPage : public OptionsPage {
  Q_OBJECT

 public:
  MailOptionsPage(SettingsStore settings, QWidget* parent = nullptr);
  PageSaveResult Save(Prompter& prompter) override;
  MailSettings FromWidgets() const;

  QLineEdit* host() const { return host_; }
  QLineEdit* password() const { return password_; }
  QLineEdit* reply_to() const { return reply_to_; }
  QCheckBox* auth() const { return auth_; }
  QPushButton* test_button() const { return test_; }

 private:
  void UpdateStates();

  SettingsStore store_;
  MailSettings loaded_;
  QCheckBox* use_mapi_;
  QCheckBox* use_smtp_;
  QLineEdit* host_;
  QCheckBox* auth_;
  QLineEdit* user_;
  QLineEdit* password_;
  QCheckBox* ssl_;
  QLineEdit* reply_to_;
  QCheckBox* direct_;
  QPushButton* test_;
};

// The "Fax" page: the gateway domain mail to a fax number goes to.
class FaxOptionsPage : public OptionsPage {
  Q_OBJECT

 public:
  FaxOptionsPage(SettingsStore settings, QWidget* parent = nullptr);
  PageSaveResult Save(Prompter& prompter) override;
  QLineEdit* gateway() const { return gateway_; }

 private:
  SettingsStore store_;
  QLineEdit* gateway_;
};

// Adds the "Email" and "Fax" pages (the user's own settings) to `dialog`.
void AddMailOptionPages(OptionsPageHost& dialog);

// "Email Settings" of the report window: the same two pages on their own.
class MailSettingsDialog : public QDialog {
  Q_OBJECT

 public:
  MailSettingsDialog(SettingsStore settings, Prompter& prompter, QWidget* parent = nullptr);
  void accept() override;
  MailOptionsPage* mail_page() const { return mail_; }
  FaxOptionsPage* fax_page() const { return fax_; }

 private:
  Prompter& prompter_;
  MailOptionsPage* mail_;
  FaxOptionsPage* fax_;
};

}  // namespace zentil

#endif  // ZENTIL_UI_REPORTS_MAIL_DIALOGS_H_
