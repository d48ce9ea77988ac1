// The mail windows of the reports: the e-mail address prompt, the fax-number
// prompt and the e-mail and fax settings. Checks are the engine's; the
// dialogs show its messages as balloons. UI thread only.
#ifndef ZENTIL_UI_REPORTS_MAIL_DIALOGS_H_
#define ZENTIL_UI_REPORTS_MAIL_DIALOGS_H_

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "documents/mail_message.h"
#include "store/settings_store.h"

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

// "Email Settings": the e-mail page and the fax page. Changed SMTP settings
// are tried on the server before they are stored.
class MailSettingsDialog : public QDialog {
  Q_OBJECT

 public:
  MailSettingsDialog(SettingsStore settings, QWidget* parent = nullptr);
  void accept() override;
  MailSettings FromWidgets() const;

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
  QLineEdit* gateway_;
};

}  // namespace zentil

#endif  // ZENTIL_UI_REPORTS_MAIL_DIALOGS_H_
