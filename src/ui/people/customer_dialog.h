// The "Add/Edit Customer" dialog ("Add New Customer" / "Edit Customer"): five
// fields with their tips; the checks and the save are the people engine's
// customer form. UI thread only.
#ifndef ZENTIL_UI_PEOPLE_CUSTOMER_DIALOG_H_
#define ZENTIL_UI_PEOPLE_CUSTOMER_DIALOG_H_

#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <string>

namespace zentil {

class CustomerDialog : public QDialog {
  Q_OBJECT

 public:
  // `key` "" adds a customer.
  CustomerDialog(std::string folder, std::string key, QWidget* parent = nullptr);

  const std::string& saved_key() const { return saved_key_; }

  QLineEdit* first_name_edit() const { return first_name_; }
  QLineEdit* last_name_edit() const { return last_name_; }
  QPlainTextEdit* address_edit() const { return address_; }
  QLineEdit* phone_edit() const { return phone_; }
  QLineEdit* email_edit() const { return email_; }
  QPushButton* add_button() const { return add_; }

 private:
  void Save();

  std::string folder_;
  std::string key_;
  std::string saved_key_;
  QLineEdit* first_name_;
  QLineEdit* last_name_;
  QPlainTextEdit* address_;
  QLineEdit* phone_;
  QLineEdit* email_;
  QPushButton* add_;
};

}  // namespace zentil

#endif  // ZENTIL_UI_PEOPLE_CUSTOMER_DIALOG_H_
