// The logon dialog's engine: the choice list, whether the password box is
// enabled, the logon check, the password reset by e-mail, and the activity
// log lines of logging on and off. The desktop's "Log On" dialog and the
// sales screen call these on the user-interface thread.
#ifndef ZENTIL_PEOPLE_LOGON_H_
#define ZENTIL_PEOPLE_LOGON_H_

#include <optional>
#include <string>
#include <vector>

#include "people/mail_sender.h"
#include "platform/field_error.h"
#include "platform/prompter.h"

namespace zentil {

// Field names used in the FieldErrors of the logon dialog.
inline constexpr char kLogonUserNameField[] = "UserName";
inline constexpr char kLogonPasswordField[] = "Password";

struct LogonEntry {
  std::string key;
  std::string display_name;   // "%s %s"
  bool has_password = false;  // the password box is enabled only when true
};

struct LogonChoices {
  std::vector<LogonEntry> entries;  // sorted by display name, ignoring case
  int selected = -1;                // the entry of LogonStaff, -1 when none
};

// Every salesperson for the "User Name:" box, with LogonStaff preselected.
LogonChoices ReadLogonChoices(const std::string& folder);

// Whether the salesperson needs a password (enable the "Password:" box).
bool LogonNeedsPassword(const std::string& folder, const std::string& key);

struct LogonResult {
  // Set when the logon was refused; show it at `error->field`. On a wrong
  // password the dialog also empties the password box.
  std::optional<FieldError> error;
  std::string key;  // the salesperson now logged on
};

// "Log On": an empty key is "no entry selected". On success LogonStaff is
// set, a password still held in the older enciphered form is replaced by a
// hash, and the caller writes the logon line (LogSalespersonLoggedOn).
LogonResult TryLogon(const std::string& folder, const std::string& key,
                     const std::string& password);

enum class PasswordResetOutcome {
  kNoEmail,     // told that no address is set up
  kNoSender,    // told that e-mail sending is not set up; nothing changed
  kCancelled,   // the user chose "Cancel" (or closed the question)
  kSent,        // mail accepted and the new password stored
  kSendFailed,  // told that the mail did not leave; the old password stays
  kFailed,      // nothing changed (no such salesperson, no random bytes, unwritable record)
};

// The logon dialog's first check, shared by "OK" and "Reset Password": a
// salesperson whose record still exists is selected.
std::optional<FieldError> CheckSalespersonChosen(const std::string& folder, const std::string& key);

// "Reset Password" for the selected salesperson: asks through `prompter`,
// mails a fresh temporary password through `sender` and stores it only once
// the mail was accepted, so a failed send leaves the old password in force.
// A sender that would show the mail at this computer is never used: the
// temporary password must reach only the salesperson's mailbox.
PasswordResetOutcome ResetPassword(const std::string& folder, const std::string& key,
                                   Prompter& prompter, MailSender& sender);

// Activity log lines of the till. Logging off writes the name line, a line of
// 80 "=" and a line of three spaces.
void LogSalespersonLoggedOn(const std::string& display_name);
void LogSalespersonLoggedOff(const std::string& display_name);

}  // namespace zentil

#endif  // ZENTIL_PEOPLE_LOGON_H_
