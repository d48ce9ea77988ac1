/*
 * Builds and runs the first-run wizard: a business-details page for the quick start only, then an
 * administrator page. Each page checks its fields in validatePage through an engine check and
 * stays put, with the error shown on the matching control, until the check passes. Nothing is
 * saved until the wizard is accepted and SaveResults runs. A cancel or failed save runs the cancel
 * handling for the kind and tells the user.
 */
#include "ui/options/startup_wizards.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/common/balloon.h"
#include "ui/common/qt_text.h"

namespace zentil {
BusinessDetailsPage::BusinessDetailsPage(std::string folder, QWidget* parent)
    : QWizardPage(parent), folder_(std::move(folder)) {
  setTitle(kBusinessPageHeading);
  setSubTitle("These details are printed at the top of receipts and reports.");
  name_ = new QLineEdit(this);
  // Object names are set to the field keys so that validatePage can find the widget a FieldError
  // names through findChild.
  name_->setObjectName(kCompanyNameKey);
  number_ = new QLineEdit(this);
  number_->setObjectName(kCompanyNumberKey);
  address_ = new QPlainTextEdit(this);
  address_->setObjectName(kCompanyAddressKey);
  // setTabChangesFocus makes Tab move to the next field instead of inserting a tab character.
  address_->setTabChangesFocus(true);
  address_->setFixedHeight(64);
  contact_ = new QPlainTextEdit(this);
  contact_->setObjectName(kCompanyContactKey);
  contact_->setTabChangesFocus(true);
  contact_->setFixedHeight(48);
  logo_ = new QLineEdit(this);
  logo_->setObjectName(kCompanyLogoKey);
  auto* browse = new QPushButton("Browse...", this);
  connect(browse, &QPushButton::clicked, this, [this] {
    QString file = QFileDialog::getOpenFileName(this, "Select Logo", logo_->text(),
                                                "JPEG Images (*.jpg *.jpeg)");
    // A cancelled file dialog returns an empty string, which leaves the current path unchanged.
    if (!file.isEmpty()) logo_->setText(file);
  });
  auto* logo_row = new QHBoxLayout;
  logo_row->addWidget(logo_);
  logo_row->addWidget(browse);

  auto* form = new QFormLayout(this);
  form->addRow("Business Name:", name_);
  form->addRow("Business Number:", number_);
  form->addRow("Address:", address_);
  form->addRow("Contact:", contact_);
  form->addRow("Logo (JPEG):", logo_row);

  // The stored details are read after the widgets exist, so reopening the wizard shows the earlier
  // entries.
  BusinessDetails current = ReadBusinessDetails(folder_);
  name_->setText(Q(current.name));
  number_->setText(Q(current.number));
  address_->setPlainText(Q(current.address));
  contact_->setPlainText(Q(current.contact));
  logo_->setText(Q(current.logo_path));
}

BusinessDetails BusinessDetailsPage::Details() const {
  BusinessDetails details;
  details.name = S(name_->text());
  details.number = S(number_->text());
  details.address = S(address_->toPlainText());
  details.contact = S(contact_->toPlainText());
  details.logo_path = S(logo_->text());
  return details;
}

bool BusinessDetailsPage::validatePage() {
  std::optional<FieldError> error = CheckBusinessDetails(folder_, Details());
  if (!error) return true;
  // The map's widget comes from the error's field key. If no child has that object name, findChild
  // yields null.
  ShowFieldError(*error, {{error->field, findChild<QWidget*>(Q(error->field))}}, name_);
  return false;
}

AdministratorPage::AdministratorPage(Prompter& prompter, QWidget* parent)
    : QWizardPage(parent), prompter_(prompter) {
  setTitle(kAdministratorPageHeading);
  setSubTitle(kAdministratorPageText);
  auto make_box = [this](const char* name, bool secret) {
    auto* box = new QLineEdit(this);
    box->setObjectName(name);
    if (secret) box->setEchoMode(QLineEdit::Password);
    return box;
  };
  first_name_ = make_box(kAdminFirstNameField, false);
  last_name_ = make_box(kAdminLastNameField, false);
  email_ = make_box(kAdminEmailField, false);
  password_ = make_box(kAdminPasswordField, true);
  verify_ = make_box(kAdminVerifyPasswordField, true);
  auto* form = new QFormLayout(this);
  form->addRow("First Name:", first_name_);
  form->addRow("Last Name:", last_name_);
  form->addRow("Email:", email_);
  form->addRow("Password:", password_);
  form->addRow("Verify Password:", verify_);
}

AdministratorForm AdministratorPage::Form() const {
  AdministratorForm form;
  form.first_name = S(first_name_->text());
  form.last_name = S(last_name_->text());
  form.email = S(email_->text());
  form.password = S(password_->text());
  form.verify_password = S(verify_->text());
  return form;
}

// Any key not listed, including the first-name key, falls back to first_name_.
QLineEdit* AdministratorPage::FieldBox(const std::string& field) const {
  if (field == kAdminLastNameField) return last_name_;
  if (field == kAdminEmailField) return email_;
  if (field == kAdminPasswordField) return password_;
  if (field == kAdminVerifyPasswordField) return verify_;
  return first_name_;
}

bool AdministratorPage::validatePage() {
  std::optional<FieldError> error = CheckAdministratorPage(Form(), prompter_);
  if (!error) return true;
  QLineEdit* box = FieldBox(error->field);
  // An error with no message only moves focus to the box, while one with a message is shown on it.
  if (error->message.empty()) {
    box->setFocus();
  } else {
    ShowFieldError(*error, {{error->field, box}}, box);
  }
  return false;
}

StartupWizardDialog::StartupWizardDialog(StartupWizard kind, std::string folder, Prompter& prompter,
                                         QWidget* parent)
    : QWizard(parent), kind_(kind), folder_(std::move(folder)) {
  setWizardStyle(QWizard::ModernStyle);
  setOption(QWizard::NoBackButtonOnStartPage);
  setMinimumSize(560, 420);
  if (kind_ == StartupWizard::kQuickStart) {
    business_ = new BusinessDetailsPage(folder_, this);
    addPage(business_);
  }
  administrator_ = new AdministratorPage(prompter, this);
  addPage(administrator_);
  // The title is updated on each page change and once here for the first page.
  connect(this, &QWizard::currentIdChanged, this, &StartupWizardDialog::UpdateTitle);
  UpdateTitle();
}

void StartupWizardDialog::UpdateTitle() {
  if (kind_ != StartupWizard::kQuickStart) {
    setWindowTitle(kAdministratorWizardStepTitle);
    return;
  }
  // The quick start has two steps, with the administrator page as step 2 and any other page as
  // step 1.
  const int step = currentPage() == administrator_ ? 2 : 1;
  setWindowTitle(Q(QuickStartStepTitle(step, 2)));
}

// Business details are written only when the quick-start page exists. Success is decided solely by
// CreateRootAccount returning a non-empty string.
bool StartupWizardDialog::SaveResults() {
  if (business_ != nullptr) SaveBusinessDetails(folder_, business_->Details());
  return !CreateRootAccount(folder_, administrator_->Form()).empty();
}

bool RunStartupWizard(StartupWizard kind, const std::string& folder, Prompter& prompter,
                      QWidget* parent) {
  // kNone needs no wizard and counts as success.
  if (kind == StartupWizard::kNone) return true;
  StartupWizardDialog wizard(kind, folder, prompter, parent);
  // Because of short-circuiting, SaveResults runs only after acceptance. A cancel and a failed
  // save both fall through to the cancel handling and return false.
  if (wizard.exec() == QDialog::Accepted && wizard.SaveResults()) return true;
  const std::string message = kind == StartupWizard::kQuickStart
                                  ? ApplyQuickStartCancelled(folder)
                                  : ApplyAdministratorWizardCancelled(folder);
  prompter.Tell(kWizardCancelledTitle, message, PromptIcon::kInformation);
  return false;
}

}  // namespace zentil
