/*
 * Backs the logon window: the salesperson list, the password check, the e-mailed password reset,
 * and the log lines for logon and logoff. ReadLogonChoices sorts staff by display name and
 * preselects the last one to log on. TryLogon checks the choice, verifies the password, may write
 * an upgraded hash, and then records the key as last logon. ResetPassword asks and mails first,
 * and stores the temporary password only after the mail was accepted.
 */
#include "people/logon.h"

#include <algorithm>

#include "log/activity_log.h"
#include "people/password.h"
#include "people/staff.h"
#include "platform/text.h"
#include "store/record.h"
#include "store/table.h"

namespace zentil {

namespace {

constexpr char kResetTitle[] = "Password Reset";
constexpr char kNoEmailText[] =
    "No email address has been set up for this user. Contact the administrator of Zentil and "
    "request that they reset your password or add an email for this account.";
constexpr char kNoSenderText[] =
    "Email sending has not been set up on this computer, so the password cannot be reset by "
    "email. Your password has not been changed. Contact the administrator of Zentil and request "
    "that they reset your password.";
constexpr char kSendFailedText[] =
    "The email could not be sent. Your password has not been changed.";
constexpr char kNotStoredText[] =
    "The email was sent, but the new password could not be saved. Your password has not been "
    "changed; please ignore that email.";

}  // namespace

LogonChoices ReadLogonChoices(const std::string& folder) {
  LogonChoices choices;
  for (const StaffMember& m : AllStaff(folder)) {
    choices.entries.push_back({m.key, m.DisplayName(), m.has_password});
  }
  std::sort(choices.entries.begin(), choices.entries.end(),
            [](const LogonEntry& a, const LogonEntry& b) {
              const int c = CompareIgnoringCase(a.display_name, b.display_name);
              // Names that are equal ignoring case are ordered by key, so the list and the
              // preselected index do not shift between calls.
              return c != 0 ? c < 0 : a.key < b.key;
            });
  const std::string last = LastLogonStaff(folder);
  // When the last key is empty or not in the list, selected is not set here.
  for (size_t i = 0; i < choices.entries.size(); ++i) {
    if (!last.empty() && choices.entries[i].key == last) choices.selected = static_cast<int>(i);
  }
  return choices;
}

bool LogonNeedsPassword(const std::string& folder, const std::string& key) {
  StaffMember m;
  // A record that cannot be loaded is reported as needing no password; TryLogon still rejects that
  // key.
  return LoadStaffMember(folder, key, &m) && m.has_password;
}

constexpr char kSelectSalesperson[] = "Please select a Salesperson.";

std::optional<FieldError> CheckSalespersonChosen(const std::string& folder,
                                                 const std::string& key) {
  // A key whose record has gone since the list was filled is no choice at all.
  if (key.empty() || !Record::Exists(TablePath(folder, kStaffTable), key)) {
    return FieldError{kLogonUserNameField, "", kSelectSalesperson};
  }
  return std::nullopt;
}

LogonResult TryLogon(const std::string& folder, const std::string& key,
                     const std::string& password) {
  LogonResult result;
  Record staff;
  result.error = CheckSalespersonChosen(folder, key);
  if (result.error) return result;
  if (!staff.Open(TablePath(folder, kStaffTable), key)) {  // removed meanwhile
    result.error = FieldError{kLogonUserNameField, "", kSelectSalesperson};
    return result;
  }
  bool upgraded = false;
  // The wrong-password error names the password field so the page focuses it, while a bad choice
  // names the user field.
  if (!CheckStaffPassword(staff, password, PasswordHashIterations(folder), &upgraded)) {
    result.error = FieldError{kLogonPasswordField, "", "Please enter correct password."};
    return result;
  }
  // The hash replacing an older enciphered password is written now; when the
  // write fails the old field stays and the next logon tries again.
  if (upgraded && !staff.Flush().ok()) staff.Discard();
  staff.Close();
  // Only a successful logon moves LastLogonStaff, so ReadLogonChoices preselects this salesperson
  // next time.
  SetLastLogonStaff(folder, key);
  result.key = key;
  return result;
}

PasswordResetOutcome ResetPassword(const std::string& folder, const std::string& key,
                                   Prompter& prompter, MailSender& sender) {
  StaffMember member;
  // A record that cannot be loaded fails with no prompt.
  if (!LoadStaffMember(folder, key, &member)) return PasswordResetOutcome::kFailed;
  if (member.email.empty()) {
    prompter.Tell(kResetTitle, kNoEmailText, PromptIcon::kInformation);
    return PasswordResetOutcome::kNoEmail;
  }
  // This is checked before the question, so the user is never asked to confirm a reset that this
  // sender cannot carry out.
  if (!sender.DeliversUnseen()) {
    prompter.Tell(kResetTitle, kNoSenderText, PromptIcon::kInformation);
    return PasswordResetOutcome::kNoSender;
  }
  const std::string question =
      "Your password will be reset and an email will be sent to " + member.email + ".";
  // Answer 0 is "Send". Any other answer returns kCancelled with nothing changed.
  if (prompter.Ask(kResetTitle, question, {"Send", "Cancel"}, PromptIcon::kQuestion) != 0) {
    return PasswordResetOutcome::kCancelled;
  }
  // The temporary password lives only in this mail and the stored hash; it
  // is stored once the mail was accepted, so a mail that never left cannot
  // lock the salesperson out.
  const std::string temporary = MakeTemporaryPassword();
  // An empty temporary password counts as a failure; at this point nothing has been sent or
  // stored.
  if (temporary.empty()) return PasswordResetOutcome::kFailed;
  OutgoingMail mail;
  mail.to = member.email;
  mail.subject = "Zentil - Password reset";
  mail.body =
      "Hello,\r\n\r\nYour temporary password is below.\r\n\r\nTemporary Password: " + temporary;
  mail.progress_text = "Sending Email";
  if (!sender.Send(mail)) {
    prompter.Tell(kResetTitle, kSendFailedText, PromptIcon::kError);
    return PasswordResetOutcome::kSendFailed;
  }
  Record staff;
  // If opening, hashing or flushing fails, the mail has already gone, so the message tells the
  // user to ignore it.
  if (!staff.Open(TablePath(folder, kStaffTable), key) ||
      !SetStaffPassword(staff, temporary, PasswordHashIterations(folder)) || !staff.Flush().ok()) {
    prompter.Tell(kResetTitle, kNotStoredText, PromptIcon::kError);
    return PasswordResetOutcome::kFailed;
  }
  return PasswordResetOutcome::kSent;
}

void LogSalespersonLoggedOn(const std::string& display_name) {
  WriteLog("Salesperson logged on: " + display_name);
}

void LogSalespersonLoggedOff(const std::string& display_name) {
  WriteLog("Salesperson logged off: " + display_name);
  // A rule of 80 "=" and a line of spaces close each session's block in the log.
  WriteLog(std::string(80, '='));
  WriteLog("   ");
}

}  // namespace zentil
