// The first-run wizards: Quick Start (business details, then the
// administrator's account) and the Administrator Account Wizard. The checks
// and what finishing or cancelling writes are engine code (app/startup.h,
// people/administrator_account.h). UI thread only.
#ifndef ZENTIL_UI_OPTIONS_STARTUP_WIZARDS_H_
#define ZENTIL_UI_OPTIONS_STARTUP_WIZARDS_H_

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWizard>
#include <QWizardPage>
#include <string>

#include "people/administrator_account.h"
#include "platform/prompter.h"
#include "shell/startup.h"

namespace zentil {

class BusinessDetailsPage : public QWizardPage {
  Q_OBJECT

 public:
  BusinessDetailsPage(std::string folder, QWidget* parent = nullptr);
  BusinessDetails Details() const;
  bool validatePage() override;

  QLineEdit* name_box() const { return name_; }
  QLineEdit* number_box() const { return number_; }
  QPlainTextEdit* address_box() const { return address_; }
  QPlainTextEdit* contact_box() const { return contact_; }
  QLineEdit* logo_box() const { return logo_; }

 private:
  std::string folder_;
  QLineEdit* name_;
  QLineEdit* number_;
  QPlainTextEdit* address_;
  QPlainTextEdit* contact_;
  QLineEdit* logo_;
};

class AdministratorPage : public QWizardPage {
  Q_OBJECT

 public:
  explicit AdministratorPage(Prompter& prompter, QWidget* parent = nullptr);
  AdministratorForm Form() const;
  bool validatePage() override;

  QLineEdit* first_name_box() const { return first_name_; }
  QLineEdit* last_name_box() const { return last_name_; }
  QLineEdit* email_box() const { return email_; }
  QLineEdit* password_box() const { return password_; }
  QLineEdit* verify_box() const { return verify_; }

 private:
  QLineEdit* FieldBox(const std::string& field) const;

  Prompter& prompter_;
  QLineEdit* first_name_;
  QLineEdit* last_name_;
  QLineEdit* email_;
  QLineEdit* password_;
  QLineEdit* verify_;
};

// Quick Start ("Quick Start: Step 1 of 2", "Quick Start: Step 2 of 2") or the
// Administrator Account Wizard ("Administrator Account: Step 1 of 1").
class StartupWizardDialog : public QWizard {
  Q_OBJECT

 public:
  StartupWizardDialog(StartupWizard kind, std::string folder, Prompter& prompter,
                      QWidget* parent = nullptr);

  BusinessDetailsPage* business_page() const { return business_; }
  AdministratorPage* administrator_page() const { return administrator_; }

  // Writes what the finished wizard collected; false when the Root account
  // could not be saved.
  bool SaveResults();

 private:
  void UpdateTitle();

  StartupWizard kind_;
  std::string folder_;
  BusinessDetailsPage* business_ = nullptr;
  AdministratorPage* administrator_ = nullptr;
};

// Runs the wizard modally. Finished: the details and the Root account are
// written. Cancelled: the defaults of a cancelled wizard are written and
// "Wizard Cancelled" is told through `prompter`. Returns true when finished.
bool RunStartupWizard(StartupWizard kind, const std::string& folder, Prompter& prompter,
                      QWidget* parent);

}  // namespace zentil

#endif  // ZENTIL_UI_OPTIONS_STARTUP_WIZARDS_H_
