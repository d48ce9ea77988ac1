/*
 * Tests logon choices, password checks on logon, password reset by mail and the logon log lines.
 * PeopleTest writes Staff records directly. TryLogon returns either an error naming the dialog
 * field or the logged-on key, and only a success records the last logon. ResetPassword asks
 * through the prompter, builds a temporary password and hands the mail to the sender. The tests
 * check that the stored password changes only when the sender accepted the mail, and that the
 * temporary text never reaches the prompts or the record in plain form.
 */
#include "people/logon.h"

#include <gtest/gtest.h>

#include "log/activity_log.h"
#include "people_fixture.h"

namespace zentil::testing {
namespace {

class LogonTest : public PeopleTest {};

TEST_F(LogonTest, ChoicesAreSortedAndPreselectTheLastLogon) {
  const std::string zed = AddStaff("Zed", "Ward", kSalespersonLevel, "pw");
  const std::string amy = AddStaff("amy", "Cole", kAdministratorLevel);
  LogonChoices choices = ReadLogonChoices(data_folder());
  ASSERT_EQ(choices.entries.size(), 2u);
  // "amy" sorts before "Zed" even though 'Z' precedes 'a' in ASCII, so the sort ignores letter
  // case.
  EXPECT_EQ(choices.entries[0].display_name, "amy Cole");
  EXPECT_EQ(choices.entries[1].display_name, "Zed Ward");
  EXPECT_FALSE(choices.entries[0].has_password);
  EXPECT_TRUE(choices.entries[1].has_password);
  // -1 means no staff member is preselected. After SetLastLogonStaff(zed), the index is 1, zed's
  // position in the sorted list.
  EXPECT_EQ(choices.selected, -1);

  SetLastLogonStaff(data_folder(), zed);
  EXPECT_EQ(ReadLogonChoices(data_folder()).selected, 1);
  EXPECT_TRUE(LogonNeedsPassword(data_folder(), zed));
  EXPECT_FALSE(LogonNeedsPassword(data_folder(), amy));
}

TEST_F(LogonTest, LogonRules) {
  const std::string open = AddStaff("No", "Password", kSalespersonLevel);
  const std::string locked = AddStaff("Has", "Password", kSalespersonLevel, "Pa55");
  const struct {
    const char* name;
    std::string key;
    std::string typed;
    const char* field;  // nullptr: logged on
    const char* message;
  } cases[] = {
      {"nothing selected", "", "", kLogonUserNameField, "Please select a Salesperson."},
      {"unknown key", "99", "", kLogonUserNameField, "Please select a Salesperson."},
      {"no password, empty box", open, "", nullptr, nullptr},
      {"no password, something typed", open, "x", kLogonPasswordField,
       "Please enter correct password."},
      {"right password", locked, "Pa55", nullptr, nullptr},
      {"wrong letter case", locked, "pa55", kLogonPasswordField, "Please enter correct password."},
      {"empty box for a password", locked, "", kLogonPasswordField,
       "Please enter correct password."},
  };
  for (const auto& c : cases) {
    // The last logon is cleared before each case, so a success is seen writing it and a failure is
    // seen leaving it empty.
    SetLastLogonStaff(data_folder(), "");
    const LogonResult r = TryLogon(data_folder(), c.key, c.typed);
    if (c.field == nullptr) {
      EXPECT_FALSE(r.error) << c.name;
      EXPECT_EQ(r.key, c.key) << c.name;
      EXPECT_EQ(LastLogonStaff(data_folder()), c.key) << c.name;
    } else {
      ASSERT_TRUE(r.error) << c.name;
      EXPECT_EQ(r.error->field, c.field) << c.name;
      EXPECT_EQ(r.error->message, c.message) << c.name;
      EXPECT_EQ(LastLogonStaff(data_folder()), "") << c.name;
    }
  }
}

TEST_F(LogonTest, LogonReplacesAnOlderPasswordByAHash) {
  const std::string key = AddLegacyStaff("Old", "Timer", "letmein");
  // A wrong try leaves the older password field in place.
  EXPECT_TRUE(TryLogon(data_folder(), key, "wrong").error);
  EXPECT_NE(StaffFile(key).find("Password="), std::string::npos);

  EXPECT_FALSE(TryLogon(data_folder(), key, "letmein").error);
  const std::string file = StaffFile(key);
  // After a correct logon, the older field is gone and a PBKDF2 hash stands in its place, and that
  // hash accepts the same password on the next logon.
  EXPECT_EQ(file.find("&Password="), std::string::npos) << file;
  EXPECT_NE(file.find("PasswordHash=pbkdf2-sha256"), std::string::npos) << file;
  EXPECT_FALSE(TryLogon(data_folder(), key, "letmein").error) << "the hash now answers";
  EXPECT_TRUE(TryLogon(data_folder(), key, "").error);
}

TEST_F(LogonTest, ResetWithoutEmailOnlyTells) {
  const std::string key = AddStaff("No", "Mail", kSalespersonLevel, "pw");
  ScriptedPrompter prompter;
  RecordingMailSender sender;
  // With no email on the account, the user only sees a notice: no question, no mail and no
  // password change.
  EXPECT_EQ(ResetPassword(data_folder(), key, prompter, sender), PasswordResetOutcome::kNoEmail);
  EXPECT_EQ(prompter.log(),
            std::vector<std::string>{
                "! Password Reset | No email address has been set up for this user. Contact the "
                "administrator of Zentil and request that they reset your password or add an "
                "email for this account."});
  EXPECT_TRUE(sender.sent.empty());
  EXPECT_FALSE(TryLogon(data_folder(), key, "pw").error);
}

TEST_F(LogonTest, ResetCancelledKeepsThePassword) {
  const std::string key = AddStaff("Jo", "Mail", kSalespersonLevel, "pw", false, "jo@shop.example");
  ScriptedPrompter prompter;
  prompter.Answer("Cancel");
  RecordingMailSender sender;
  // Cancelling at the question stops the reset before any mail is built.
  EXPECT_EQ(ResetPassword(data_folder(), key, prompter, sender), PasswordResetOutcome::kCancelled);
  EXPECT_EQ(prompter.log(), std::vector<std::string>{
                                "? Password Reset | Your password will be reset and an email will "
                                "be sent to jo@shop.example. | Send | Cancel"});
  EXPECT_TRUE(sender.sent.empty());
  EXPECT_FALSE(TryLogon(data_folder(), key, "pw").error);
}

TEST_F(LogonTest, ResetTakesEffectOnlyOnceTheMailWasAccepted) {
  // Each pass adds a fresh staff member, so the passes do not share state.
  for (bool send_works : {true, false}) {
    SCOPED_TRACE(send_works ? "mail sent" : "mail failed");
    const std::string key = AddStaff(send_works ? "Sent" : "Failed", "Reset", kSalespersonLevel,
                                     "pw", false, "jo@shop.example");
    ScriptedPrompter prompter;
    prompter.Answer("Send");
    RecordingMailSender sender;
    sender.succeed = send_works;
    EXPECT_EQ(ResetPassword(data_folder(), key, prompter, sender),
              send_works ? PasswordResetOutcome::kSent : PasswordResetOutcome::kSendFailed);
    ASSERT_EQ(sender.sent.size(), 1u);
    const OutgoingMail& mail = sender.sent[0];
    EXPECT_EQ(mail.to, "jo@shop.example");
    EXPECT_EQ(mail.subject, "Zentil - Password reset");
    EXPECT_EQ(mail.progress_text, "Sending Email");
    const std::string prefix =
        "Hello,\r\n\r\nYour temporary password is below.\r\n\r\nTemporary Password: ";
    // The body ends with the 8-letter temporary password, so everything after the prefix is the
    // password.
    ASSERT_EQ(mail.body.rfind(prefix, 0), 0u);
    const std::string temporary = mail.body.substr(prefix.size());
    EXPECT_EQ(temporary.size(), 8u);
    // When sending fails, only the old password works. When it succeeds, only the temporary one
    // does.
    EXPECT_EQ(!TryLogon(data_folder(), key, temporary).error, send_works);
    EXPECT_EQ(!TryLogon(data_folder(), key, "pw").error, !send_works);
    EXPECT_EQ(StaffFile(key).find(temporary), std::string::npos) << "stored as a hash only";
    if (!send_works) {
      EXPECT_EQ(prompter.log().back(),
                "! Password Reset | The email could not be sent. Your password has not been "
                "changed.");
    }
    for (const std::string& shown : prompter.log()) {
      // No prompt, including the failure notice, may show the temporary password.
      EXPECT_EQ(shown.find(temporary), std::string::npos) << shown;
    }
  }
}

// A sender that would show the message at the counter (the desktop mail
// program) is never given the temporary password.
TEST_F(LogonTest, ResetWithoutAnUnseenSenderChangesNothing) {
  const std::string key = AddStaff("Jo", "Mail", kSalespersonLevel, "pw", false, "jo@shop.example");
  ScriptedPrompter prompter;
  prompter.Answer("Send");
  RecordingMailSender sender;
  // DeliversUnseen returns false, so ResetPassword refuses before making or sending a password.
  sender.unseen = false;
  EXPECT_EQ(ResetPassword(data_folder(), key, prompter, sender), PasswordResetOutcome::kNoSender);
  EXPECT_TRUE(sender.sent.empty());
  EXPECT_EQ(prompter.log(),
            std::vector<std::string>{
                "! Password Reset | Email sending has not been set up on this computer, so the "
                "password cannot be reset by email. Your password has not been changed. Contact "
                "the administrator of Zentil and request that they reset your password."});
  EXPECT_FALSE(TryLogon(data_folder(), key, "pw").error);
}

TEST_F(LogonTest, LogLinesOfLogonAndLogoff) {
  LogSalespersonLoggedOn("Jo Mail");
  LogSalespersonLoggedOff("Jo Mail");
  const std::string log =
      ReadFile(LogFolder() + "/2026-03-05 Zentil Point of Sale Software Log.txt");
  EXPECT_EQ(log,
            "10:20:30 Salesperson logged on: Jo Mail\r\n"
            "10:20:30 Salesperson logged off: Jo Mail\r\n"
            "10:20:30 " +
                std::string(80, '=') +
                "\r\n"
                "10:20:30    \r\n");
}

}  // namespace
}  // namespace zentil::testing
