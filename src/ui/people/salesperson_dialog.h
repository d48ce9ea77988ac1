// The "Salesperson" dialog ("Add New Salesperson" / "Edit Salesperson"): the
// person's details, "Call" and "Send" buttons, password boxes and the
// privilege choices. What is shown, the checks, the rights and the save are
// the people engine's salesperson form. UI thread only.
#ifndef ZENTIL_UI_PEOPLE_SALESPERSON_DIALOG_H_
#define ZENTIL_UI_PEOPLE_SALESPERSON_DIALOG_H_

#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <map>
#include <string>

#include "people/mail_sender.h"
#include "people/privileges.h"
#include "people/salesperson_form.h"
#include "platform/prompter.h"

namespace zentil {

class SalespersonDialog : public QDialog {
  Q_OBJECT

 public:
  // `key` "" adds a salesperson. `dialer` may be nullptr (no dialling here).
  SalespersonDialog(std::string folder, std::string key, const StaffActor& actor,
                    Prompter& prompter, MailClientLauncher& mail, PhoneDialer* dialer,
                    QWidget* parent = nullptr);

  // The key written, after the dialog was accepted.
  const std::string& saved_key() const { return saved_key_; }

  QLineEdit* first_name_edit() const { return first_name_; }
  QLineEdit* last_name_edit() const { return last_name_; }
  QLineEdit* phone_edit() const { return phone_; }
  QLineEdit* phone2_edit() const { return phone2_; }
  QLineEdit* email_edit() const { return email_; }
  QPlainTextEdit* info_edit() const { return info_; }
  QLineEdit* password_edit() const { return password_; }
  QLineEdit* verify_edit() const { return verify_; }
  QRadioButton* administrator_choice() const { return administrator_; }
  QRadioButton* salesperson_choice() const { return salesperson_; }
  QGroupBox* privileges_group() const { return privileges_; }
  QPushButton* call_button() const { return call_; }
  QPushButton* call2_button() const { return call2_; }
  QPushButton* send_button() const { return send_; }
  QPushButton* save_button() const { return save_; }

 private:
  void Save();
  void Call(const std::string& field, QLineEdit* edit);
  void ShowError(const FieldError& error);
  // The parts of the dialog, top to bottom.
  QLayout* BuildDetailsForm(bool has_password);
  QWidget* BuildPrivilegesGroup();
  QLayout* BuildButtonRow();

  std::string folder_;
  std::string key_;
  StaffActor actor_;
  Prompter& prompter_;
  MailClientLauncher& mail_;
  PhoneDialer* dialer_;
  std::string saved_key_;
  bool change_password_ = false;
  QLineEdit* first_name_;
  QLineEdit* last_name_;
  QLineEdit* phone_;
  QLineEdit* phone2_;
  QLineEdit* email_;
  QPlainTextEdit* info_;
  QLineEdit* password_;
  QLineEdit* verify_;
  QGroupBox* privileges_;
  QRadioButton* administrator_;
  QRadioButton* salesperson_;
  QPushButton* call_;
  QPushButton* call2_;
  QPushButton* send_;
  QPushButton* save_;
  std::map<std::string, QWidget*> fields_;
};

}  // namespace zentil

#endif  // ZENTIL_UI_PEOPLE_SALESPERSON_DIALOG_H_
