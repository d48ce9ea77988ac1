/*
 * Adds or edits one salesperson. OpenSalespersonDialog supplies the title, the starting form,
 * whether a password is stored and whether the privilege choice may change. The constructor builds
 * the widgets from that state and fills them. Call and Send hand the typed number or address to
 * the engine along with the dialer or mail launcher. Save collects every box into a
 * SalespersonForm and passes it with the actor to SaveSalesperson. An error is shown against its
 * box through fields_; success stores the saved key and accepts.
 */
#include "ui/people/salesperson_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "people/email_address.h"
#include "ui/common/balloon.h"
#include "ui/common/qt_text.h"

namespace zentil {
namespace {

// A line edit with a button beside it.
QWidget* WithButton(QWidget* parent, QLineEdit* edit, QPushButton* button) {
  auto* box = new QWidget(parent);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  // Stretch factor 1 gives the line edit all the extra width, so the button keeps its own size.
  row->addWidget(edit, 1);
  row->addWidget(button);
  // The side button never becomes the default when focused, so Enter in the line edit still
  // reaches the dialog's default Save button.
  button->setAutoDefault(false);
  button->setMinimumWidth(64);
  return box;
}

}  // namespace

SalespersonDialog::SalespersonDialog(std::string folder, std::string key, const StaffActor& actor,
                                     Prompter& prompter, MailClientLauncher& mail,
                                     PhoneDialer* dialer, QWidget* parent)
    : QDialog(parent),
      folder_(std::move(folder)),
      key_(std::move(key)),
      actor_(actor),
      prompter_(prompter),
      mail_(mail),
      dialer_(dialer) {
  setObjectName("SalespersonDialog");
  const SalespersonDialogState state = OpenSalespersonDialog(folder_, key_, actor_);
  setWindowTitle(Q(state.title));
  // change_password_ starts from the engine's form and becomes true once either password box is
  // typed in. Save can then tell untouched boxes from edited ones, including boxes edited back to
  // empty.
  change_password_ = state.form.change_password;

  // The details form, the privileges and the Save and Cancel buttons.
  auto* column = new QVBoxLayout(this);
  // The builders must run before fields_ and the texts below are set, because they create the
  // boxes those steps use.
  column->addLayout(BuildDetailsForm(state.has_password));
  column->addWidget(BuildPrivilegesGroup());
  column->addStretch();
  column->addLayout(BuildButtonRow());
  setMinimumWidth(460);

  // fields_ maps each engine field name to its box so ShowError can point at the box an error
  // names.
  fields_ = {{kSpFirstNameField, first_name_}, {kSpLastNameField, last_name_},
             {kSpPhoneField, phone_},          {kSpPhone2Field, phone2_},
             {kSpEmailField, email_},          {kSpPasswordField, password_},
             {kSpVerifyPasswordField, verify_}};
  first_name_->setText(Q(state.form.first_name));
  last_name_->setText(Q(state.form.last_name));
  phone_->setText(Q(state.form.phone));
  phone2_->setText(Q(state.form.phone2));
  email_->setText(Q(state.form.email));
  info_->setPlainText(Q(state.form.additional_info));
  (state.form.administrator ? administrator_ : salesperson_)->setChecked(true);
  // The two radio buttons share the privileges_ parent, so checking one unchecks the other.
  // Disabling the group locks both when the engine does not allow the level to change.
  privileges_->setEnabled(state.privileges_enabled);

  // textEdited fires only for user edits, not for setText, so filling the form never marks the
  // password as changed.
  auto typed = [this] { change_password_ = true; };
  connect(password_, &QLineEdit::textEdited, this, typed);
  connect(verify_, &QLineEdit::textEdited, this, typed);
  // Each Call button passes its own field name, so an error lands on the matching phone box.
  connect(call_, &QPushButton::clicked, this, [this] { Call(kSpPhoneField, phone_); });
  connect(call2_, &QPushButton::clicked, this, [this] { Call(kSpPhone2Field, phone2_); });
  // Send uses whatever address is typed now, even if it has not been saved.
  connect(send_, &QPushButton::clicked, this,
          [this] { SendFromSalespersonDialog(S(email_->text()), prompter_, mail_); });
  connect(save_, &QPushButton::clicked, this, &SalespersonDialog::Save);
}

QLayout* SalespersonDialog::BuildDetailsForm(bool has_password) {
  first_name_ = new QLineEdit(this);
  first_name_->setPlaceholderText("eg. Jane");
  last_name_ = new QLineEdit(this);
  last_name_->setPlaceholderText("eg. Doe");
  phone_ = new QLineEdit(this);
  phone_->setPlaceholderText("eg. 555 123 4567");
  phone2_ = new QLineEdit(this);
  phone2_->setPlaceholderText("eg. 555 123 6789");
  email_ = new QLineEdit(this);
  email_->setPlaceholderText(Q(std::string("eg. ") + kExampleEmailAddress));
  info_ = new QPlainTextEdit(this);
  info_->setPlaceholderText("eg. DOB: 16 Oct 1984");
  info_->setTabChangesFocus(true);
  // Four text lines plus 12 pixels of padding: with a 15-pixel line spacing the box is 72 pixels
  // tall.
  info_->setFixedHeight(info_->fontMetrics().lineSpacing() * 4 + 12);
  password_ = new QLineEdit(this);
  password_->setEchoMode(QLineEdit::Password);
  verify_ = new QLineEdit(this);
  verify_->setEchoMode(QLineEdit::Password);
  // The "(unchanged)" hint appears only when the engine reports a stored password for this
  // salesperson.
  if (has_password) {
    // A stored password is never shown; empty boxes keep it.
    password_->setPlaceholderText("(unchanged)");
    verify_->setPlaceholderText("(unchanged)");
  }
  call_ = new QPushButton("Call", this);
  call2_ = new QPushButton("Call", this);
  send_ = new QPushButton("Send", this);

  auto* form = new QFormLayout;
  form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
  form->addRow("First Name:", first_name_);
  form->addRow("Last Name:", last_name_);
  form->addRow("Phone (primary):", WithButton(this, phone_, call_));
  form->addRow("Phone (alternative):", WithButton(this, phone2_, call2_));
  form->addRow("Email:", WithButton(this, email_, send_));
  form->addRow("Additional Info:", info_);
  form->addRow("Password:", password_);
  form->addRow("Verify Password:", verify_);
  return form;
}

QWidget* SalespersonDialog::BuildPrivilegesGroup() {
  privileges_ = new QGroupBox("Privileges", this);
  administrator_ = new QRadioButton("Administrator", privileges_);
  salesperson_ = new QRadioButton("Salesperson", privileges_);
  auto* choices = new QHBoxLayout(privileges_);
  choices->addWidget(administrator_);
  choices->addWidget(salesperson_);
  choices->addStretch();
  return privileges_;
}

QLayout* SalespersonDialog::BuildButtonRow() {
  save_ = new QPushButton("Save", this);
  save_->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(save_);
  buttons->addWidget(cancel);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  return buttons;
}

void SalespersonDialog::ShowError(const FieldError& error) {
  // first_name_ is passed as the box used when an error names a field not in fields_.
  ShowFieldError(error, fields_, first_name_);
}

void SalespersonDialog::Call(const std::string& field, QLineEdit* edit) {
  // A returned error is shown against the box of the field passed in; no error means nothing is
  // shown.
  if (std::optional<FieldError> error =
          CallFromSalespersonDialog(field, S(edit->text()), dialer_)) {
    ShowError(*error);
  }
}

void SalespersonDialog::Save() {
  SalespersonForm form;
  form.first_name = S(first_name_->text());
  form.last_name = S(last_name_->text());
  form.phone = S(phone_->text());
  form.phone2 = S(phone2_->text());
  form.email = S(email_->text());
  form.additional_info = S(info_->toPlainText());
  form.password = S(password_->text());
  form.verify_password = S(verify_->text());
  // The flag travels separately from the two texts, so empty boxes can mean either an untouched
  // password or an edited one.
  form.change_password = change_password_;
  form.administrator = administrator_->isChecked();
  // saved starts as the dialog's key and is passed by address to SaveSalesperson; what it holds
  // after a successful save becomes saved_key().
  std::string saved = key_;
  if (std::optional<FieldError> error = SaveSalesperson(folder_, key_, form, actor_, &saved)) {
    ShowError(*error);
    return;
  }
  saved_key_ = saved;
  accept();
}

}  // namespace zentil
