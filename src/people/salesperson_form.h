// The "Salesperson" dialog's engine: what the dialog shows when it opens, the
// checks and save of "Save", and its "Send" and "Call" buttons. The desktop
// dialog copies its widgets into a SalespersonForm and shows what comes back.
// User-interface thread.
#ifndef ZENTIL_PEOPLE_SALESPERSON_FORM_H_
#define ZENTIL_PEOPLE_SALESPERSON_FORM_H_

#include <optional>
#include <string>

#include "people/mail_sender.h"
#include "people/privileges.h"
#include "platform/field_error.h"
#include "platform/prompter.h"

namespace zentil {

inline constexpr char kAddSalespersonTitle[] = "Add New Salesperson";
inline constexpr char kEditSalespersonTitle[] = "Edit Salesperson";

// Field names used in the FieldErrors of the dialog.
inline constexpr char kSpFirstNameField[] = "FirstName";
inline constexpr char kSpLastNameField[] = "LastName";
inline constexpr char kSpPhoneField[] = "Phone";
inline constexpr char kSpPhone2Field[] = "Phone2";
inline constexpr char kSpEmailField[] = "Email";
inline constexpr char kSpPasswordField[] = "Password";
inline constexpr char kSpVerifyPasswordField[] = "VerifyPassword";

struct SalespersonForm {
  std::string first_name;
  std::string last_name;
  std::string phone;
  std::string phone2;
  std::string email;
  std::string additional_info;
  // The two password boxes. They open empty: a stored password is never shown.
  std::string password;
  std::string verify_password;
  // Editing: false keeps the stored password whatever the boxes hold; the
  // dialog sets it when the user types in either box (then empty boxes remove
  // the password). Adding always takes the boxes.
  bool change_password = false;
  bool administrator = false;  // "Administrator" chosen, else "Salesperson"
};

struct SalespersonDialogState {
  std::string title;
  SalespersonForm form;
  bool privileges_enabled = false;  // the "Privileges" choices
  bool has_password = false;        // editing a salesperson who has a password
  bool found = true;                // false: editing a key with no record
};

// What the dialog shows: opened for `key` (editing) or with "" (adding), by `actor`.
SalespersonDialogState OpenSalespersonDialog(const std::string& folder, const std::string& key,
                                             const StaffActor& actor);

// "Save": the checks in order, then the write. `key` "" adds a new salesperson
// and stores its key in `*saved_key`. Privileges are written only when the
// actor may change them (an administrator, not on the Root account); a new
// salesperson added otherwise gets level 2. Nothing is written on an error.
std::optional<FieldError> SaveSalesperson(const std::string& folder, const std::string& key,
                                          const SalespersonForm& form, const StaffActor& actor,
                                          std::string* saved_key = nullptr);

// "Send" next to the e-mail box: checks the address (a "Warning" box when it
// is invalid) and opens the mail program (a box when that fails).
void SendFromSalespersonDialog(const std::string& email, Prompter& prompter,
                               MailClientLauncher& launcher);

// "Call" next to a telephone box (`field` is kSpPhoneField or kSpPhone2Field):
// an empty number is an error at that field; otherwise the number goes to
// `dialer` (nullptr: no dialling facility on this machine).
std::optional<FieldError> CallFromSalespersonDialog(const std::string& field,
                                                    const std::string& number, PhoneDialer* dialer);

}  // namespace zentil

#endif  // ZENTIL_PEOPLE_SALESPERSON_FORM_H_
