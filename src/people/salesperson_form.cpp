/*
 * Fills the salesperson dialog from a Staff record and writes the dialog back. SaveSalesperson
 * first checks the form, then checks rights and name clashes against the stored record, then sets
 * the password before any other field. The record is changed in memory only after every check has
 * passed, and each refusal returns a FieldError naming the field to show. The e-mail and call
 * helpers act on what is typed in the dialog, not on the stored record.
 */
#include "people/salesperson_form.h"

#include "people/email_address.h"
#include "people/password.h"
#include "people/staff.h"
#include "platform/text.h"
#include "store/record.h"
#include "store/table.h"

namespace zentil {

namespace {

constexpr char kDuplicateName[] = "A salesperson with the same first and last name already exists.";
// Only reached when a caller skips the list's own rights check.
constexpr char kNotSaved[] = "The salesperson record could not be saved.";
constexpr char kNoRight[] = "You do not have privilege to edit this salesperson.";

}  // namespace

SalespersonDialogState OpenSalespersonDialog(const std::string& folder, const std::string& key,
                                             const StaffActor& actor) {
  SalespersonDialogState state;
  if (key.empty()) {
    state.title = kAddSalespersonTitle;
    // A new salesperson always takes the typed password, so an empty one leaves the record without
    // a password.
    state.form.change_password = true;
    state.privileges_enabled = actor.administrator();
    return state;
  }
  state.title = kEditSalespersonTitle;
  StaffMember m;
  // An unknown key keeps the edit title, with found set to false and the form left empty.
  if (!LoadStaffMember(folder, key, &m)) {
    state.found = false;
    return state;
  }
  state.form.first_name = m.first_name;
  state.form.last_name = m.last_name;
  state.form.phone = m.phone;
  state.form.phone2 = m.phone2;
  state.form.email = m.email;
  state.form.additional_info = m.additional_info;
  state.form.administrator = m.privileges == kAdministratorLevel;
  state.privileges_enabled = MayPerform(actor, StaffAction::kChangePrivileges, {key, m.root});
  state.has_password = m.has_password;
  return state;
}

std::optional<FieldError> SaveSalesperson(const std::string& folder, const std::string& key,
                                          const SalespersonForm& form, const StaffActor& actor,
                                          std::string* saved_key) {
  // Checks run in this order and the first failure is returned: first name, last name, e-mail
  // list, matching passwords. All of them happen before the table is opened.
  if (form.first_name.empty()) {
    return FieldError{kSpFirstNameField, "", "Please enter a first name."};
  }
  if (form.last_name.empty()) {
    return FieldError{kSpLastNameField, "", "Please enter a last name."};
  }
  if (!form.email.empty() && !IsValidEmailList(form.email)) {
    return FieldError{kSpEmailField, "", kInvalidEmailMessage};
  }
  if (form.password != form.verify_password) {
    return FieldError{kSpPasswordField, "", "Your passwords do not match."};
  }

  const std::string table = TablePath(folder, kStaffTable);
  Record staff;
  bool root = false;
  if (!key.empty()) {
    if (!staff.Open(table, key)) {
      return FieldError{kSpFirstNameField, "", "The salesperson record could not be found."};
    }
    // Root status and the rights come from the stored record, not from the form.
    root = staff.GetFlag(kStaffRootField, false);
    if (!MayPerform(actor, StaffAction::kEditSalesperson, {key, root})) {
      return FieldError{kSpFirstNameField, "", kNoRight};
    }
    // Changing only the letter case of one's own name is no duplicate.
    const bool renamed =
        !EqualsIgnoringCase(staff.GetText(kStaffFirstNameField), form.first_name) ||
        !EqualsIgnoringCase(staff.GetText(kStaffLastNameField), form.last_name);
    if (renamed && StaffNameTaken(folder, form.first_name, form.last_name, key)) {
      return FieldError{kSpFirstNameField, "", kDuplicateName};
    }
  } else {
    if (!MayPerform(actor, StaffAction::kAddSalesperson)) {
      return FieldError{kSpFirstNameField, "", kNoRight};
    }
    if (StaffNameTaken(folder, form.first_name, form.last_name)) {
      return FieldError{kSpFirstNameField, "", kDuplicateName};
    }
    staff.New(table);
  }

  // The password first: when no random salt can be had nothing is changed yet.
  if ((key.empty() || form.change_password) &&
      !SetStaffPassword(staff, form.password, PasswordHashIterations(folder))) {
    return FieldError{kSpPasswordField, "", kNotSaved};
  }
  staff.SetText(kStaffFirstNameField, form.first_name);
  staff.SetText(kStaffLastNameField, form.last_name);
  staff.SetText(kStaffEmailField, form.email);
  staff.SetText(kStaffPhoneField, form.phone);
  staff.SetText(kStaffPhone2Field, form.phone2);
  staff.SetText(kStaffAdditionalInfoField, form.additional_info);
  // The Root account keeps its level; others change only by an administrator.
  if (!root && MayPerform(actor, StaffAction::kChangePrivileges, {key, root})) {
    staff.SetInt(kStaffPrivilegesField,
                 form.administrator ? kAdministratorLevel : kSalespersonLevel);
  } else if (key.empty()) {
    staff.SetInt(kStaffPrivilegesField, kSalespersonLevel);
  }
  if (Status saved = staff.Flush(); !saved.ok()) {
    // The cause follows a blank line, written as "\r\n\r\nCause: " plus the status text.
    return FieldError{kSpFirstNameField, "",
                      std::string(kNotSaved) + "\r\n\r\nCause: " + saved.ToString()};
  }
  // For a new record this hands back the key the record received.
  if (saved_key != nullptr) *saved_key = staff.key();
  staff.Close();
  return std::nullopt;
}

void SendFromSalespersonDialog(const std::string& email, Prompter& prompter,
                               MailClientLauncher& launcher) {
  // The whole text must pass as an address list before the mail program is started.
  if (!IsValidEmailList(email)) {
    prompter.Tell("Warning", "The email address is not valid.", PromptIcon::kWarning);
    return;
  }
  if (!launcher.OpenNewMessage(email)) {
    prompter.Tell("Warning",
                  "Unable to launch email program.  Please install and configure a default "
                  "email program.",
                  PromptIcon::kWarning);
  }
}

std::optional<FieldError> CallFromSalespersonDialog(const std::string& field,
                                                    const std::string& number,
                                                    PhoneDialer* dialer) {
  if (number.empty()) {
    return FieldError{field, "", "Please enter the salesperson's phone number to call."};
  }
  // Without a dialler nothing is dialled, yet the call still returns no error.
  if (dialer != nullptr) dialer->Dial(number);
  return std::nullopt;
}

}  // namespace zentil
