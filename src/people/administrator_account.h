// The administrator account page (the last step of the Quick Start wizard and
// the whole "Administrator Account Wizard") and the creation of the protected
// Root account when the page is finished or the wizard is cancelled. Called
// by the desktop's wizards on the user-interface thread.
#ifndef ZENTIL_PEOPLE_ADMINISTRATOR_ACCOUNT_H_
#define ZENTIL_PEOPLE_ADMINISTRATOR_ACCOUNT_H_

#include <optional>
#include <string>

#include "platform/field_error.h"
#include "platform/prompter.h"

namespace zentil {

// Page texts.
inline constexpr char kAdministratorPageHeading[] = "Enter Administrator's details";
inline constexpr char kAdministratorPageText[] =
    "Set up the Administrator account. This user will be able to modify the preferences for "
    "other users and to add/edit/remove transactions.";
inline constexpr char kAdministratorWizardTitle[] = "Administrator Account Wizard";
inline constexpr char kAdministratorWizardStepTitle[] = "Administrator Account: Step 1 of 1";

// Field names used in the FieldErrors of the page (same as the Staff fields).
inline constexpr char kAdminFirstNameField[] = "FirstName";
inline constexpr char kAdminLastNameField[] = "LastName";
inline constexpr char kAdminEmailField[] = "Email";
inline constexpr char kAdminPasswordField[] = "Password";
inline constexpr char kAdminVerifyPasswordField[] = "VerifyPassword";

struct AdministratorForm {
  std::string first_name;
  std::string last_name;
  std::string email;
  std::string password;
  std::string verify_password;
};

// "Next"/"Finish": the checks in their order. An empty e-mail asks through
// `prompter` whether to skip it. nullopt lets the wizard go on. A returned
// error with an empty message means "stay on the page, nothing to show" (the
// user did not choose "Skip"); the page then focuses `field`.
std::optional<FieldError> CheckAdministratorPage(const AdministratorForm& form, Prompter& prompter);

// Creates the Root account from a finished page: a new Staff record with the
// names, e-mail and (hashed) password, Privileges 3 and Root "1"; LogonStaff
// then names it. Returns the new key ("" when the record could not be saved).
std::string CreateRootAccount(const std::string& folder, const AdministratorForm& form);

// Creates the Root account of a cancelled wizard: the login name split at the
// first white space into first and last name, no password, Privileges 3 and
// Root "1"; LogonStaff then names it. Returns the new key ("" on failure).
std::string CreateDefaultRootAccount(const std::string& folder);
// The same with the user name given (tests, and callers that know it).
std::string CreateDefaultRootAccount(const std::string& folder, const std::string& user_name);

}  // namespace zentil

#endif  // ZENTIL_PEOPLE_ADMINISTRATOR_ACCOUNT_H_
