/*
 * Checks the administrator page and writes the Root salesperson record. The checks run in order
 * and the first failure is returned; the Prompter is asked only when the e-mail is empty. Both
 * ways of creating the account end in WriteRoot, which records the key as last logon only after
 * the record is saved.
 */
#include "people/administrator_account.h"

#include "people/email_address.h"
#include "people/password.h"
#include "people/staff.h"
#include "platform/paths.h"
#include "store/record.h"
#include "store/table.h"

namespace zentil {

namespace {

constexpr char kMissingEmailTitle[] = "Missing Administrative Email";
constexpr char kMissingEmailText[] =
    "Continuing without an administrative email is not recommended. Entering an email will "
    "allow you to retrieve a lost password. Would you like to skip entering an email?";

// Writes a new Root salesperson and points LogonStaff at it.
std::string WriteRoot(const std::string& folder, const std::string& first_name,
                      const std::string& last_name, const std::string& email,
                      const std::string& password) {
  Record staff;
  staff.New(TablePath(folder, kStaffTable));
  staff.SetText(kStaffFirstNameField, first_name);
  staff.SetText(kStaffLastNameField, last_name);
  // An empty password stores none, so the default account logs on without one. A hashing failure
  // returns "" before the record is flushed.
  if (!password.empty() && !SetStaffPassword(staff, password, PasswordHashIterations(folder)))
    return "";
  staff.SetText(kStaffEmailField, email);
  staff.SetInt(kStaffPrivilegesField, kAdministratorLevel);
  staff.SetText(kStaffRootField, "1");
  // The key is read before Close, and LogonStaff is set only after the Flush succeeded, so a
  // failed save leaves it untouched.
  if (!staff.Flush().ok()) return "";
  const std::string key = staff.key();
  staff.Close();
  SetLastLogonStaff(folder, key);
  return key;
}

}  // namespace

std::optional<FieldError> CheckAdministratorPage(const AdministratorForm& form,
                                                 Prompter& prompter) {
  if (form.first_name.empty()) {
    return FieldError{kAdminFirstNameField, "", "Please enter salesperson's first name."};
  }
  if (form.last_name.empty()) {
    return FieldError{kAdminLastNameField, "", "Please enter salesperson's last name."};
  }
  if (form.password != form.verify_password) {
    return FieldError{kAdminPasswordField, "", "Your passwords do not match."};
  }
  if (form.email.empty()) {
    // Answer 0 is "Skip". Any other answer returns an error with an empty message, so the page
    // stays and focuses the e-mail field without showing text.
    if (prompter.Ask(kMissingEmailTitle, kMissingEmailText, {"Skip", "Cancel"},
                     PromptIcon::kWarning) != 0) {
      return FieldError{kAdminEmailField, "", ""};
    }
    return std::nullopt;
  }
  if (!IsValidEmailList(form.email)) {
    return FieldError{kAdminEmailField, "", kInvalidEmailMessage};
  }
  return std::nullopt;
}

std::string CreateRootAccount(const std::string& folder, const AdministratorForm& form) {
  return WriteRoot(folder, form.first_name, form.last_name, form.email, form.password);
}

std::string CreateDefaultRootAccount(const std::string& folder) {
  return CreateDefaultRootAccount(folder, LoginName());
}

std::string CreateDefaultRootAccount(const std::string& folder, const std::string& user_name) {
  // E.g. "Ann Lee Ray" gives first "Ann" and last "Lee Ray". With no space, substr(0, npos) takes
  // the whole name as first and last stays empty.
  const size_t space = user_name.find_first_of(" \t");
  const std::string first = user_name.substr(0, space);
  const std::string last = space == std::string::npos ? "" : user_name.substr(space + 1);
  return WriteRoot(folder, first, last, "", "");
}

}  // namespace zentil
