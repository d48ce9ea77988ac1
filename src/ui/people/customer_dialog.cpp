/*
 * Adds or edits one customer. An empty key opens a blank form titled for adding. Any other key
 * loads that customer's stored fields into the five boxes first. Clicking Add gathers the boxes
 * into a CustomerForm and hands it to SaveCustomer. An error is shown against a box and leaves the
 * dialog open; success stores the key and accepts. Callers should read saved_key() only after
 * exec() returns Accepted.
 */
#include "ui/people/customer_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "people/customer.h"
#include "ui/common/balloon.h"
#include "ui/common/qt_text.h"

namespace zentil {
CustomerDialog::CustomerDialog(std::string folder, std::string key, QWidget* parent)
    : QDialog(parent), folder_(std::move(folder)), key_(std::move(key)) {
  setObjectName("CustomerDialog");
  setWindowTitle(key_.empty() ? kAddCustomerTitle : kEditCustomerTitle);

  first_name_ = new QLineEdit(this);
  first_name_->setToolTip("Edit customers first name.");
  last_name_ = new QLineEdit(this);
  last_name_->setToolTip("Edit customer last name.");
  address_ = new QPlainTextEdit(this);
  address_->setToolTip("Edit customer address.");
  // Tab moves focus to the next field instead of typing a tab character into the address.
  address_->setTabChangesFocus(true);
  // Four text lines plus 12 pixels of padding: with a 15-pixel line spacing the box is 4 × 15 + 12
  // = 72 pixels tall.
  address_->setFixedHeight(address_->fontMetrics().lineSpacing() * 4 + 12);
  phone_ = new QLineEdit(this);
  phone_->setToolTip("Edit customer phone nuumber.");
  email_ = new QLineEdit(this);
  email_->setToolTip("Edit customer email.");

  auto* form = new QFormLayout;
  form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
  form->addRow("First Name:", first_name_);
  form->addRow("Last Name:", last_name_);
  form->addRow("Address:", address_);
  form->addRow("Phone:", phone_);
  form->addRow("Email:", email_);

  add_ = new QPushButton("Add", this);
  add_->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(add_);
  buttons->addWidget(cancel);

  auto* column = new QVBoxLayout(this);
  column->addLayout(form);
  column->addStretch();
  column->addLayout(buttons);
  setMinimumWidth(420);

  // Only an existing customer is loaded; for a new one the boxes stay empty.
  if (!key_.empty()) {
    const CustomerForm loaded = OpenCustomerDialog(folder_, key_);
    first_name_->setText(Q(loaded.first_name));
    last_name_->setText(Q(loaded.last_name));
    address_->setPlainText(Q(loaded.address));
    phone_->setText(Q(loaded.phone));
    email_->setText(Q(loaded.email));
  }
  connect(add_, &QPushButton::clicked, this, &CustomerDialog::Save);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CustomerDialog::Save() {
  CustomerForm form;
  form.first_name = S(first_name_->text());
  form.last_name = S(last_name_->text());
  form.address = S(address_->toPlainText());
  form.phone = S(phone_->text());
  form.email = S(email_->text());
  // saved starts as the dialog's key and is passed by address to SaveCustomer; whatever it holds
  // after a successful save becomes saved_key().
  std::string saved = key_;
  if (std::optional<FieldError> error = SaveCustomer(folder_, key_, form, &saved)) {
    // Only the email field is tied to its own box here; first_name_ is passed as the box used for
    // errors on any other field.
    ShowFieldError(*error, {{kCustEmailField, email_}}, first_name_);
    return;
  }
  saved_key_ = saved;
  accept();
}

}  // namespace zentil
