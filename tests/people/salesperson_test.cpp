/*
 * Exercises the people module's staff rules: the MayPerform permission table, e-mail address and
 * list checks, the salesperson add and edit form, the salespeople list with its menus, deletion,
 * e-mail and call commands, and the first-run administrator account. Fixture tests add three staff
 * records to the PeopleTest data folder and take StaffActor snapshots of them with CurrentStaff.
 * They then call the functions under test and read the results back through LoadStaffMember,
 * TryLogon, StaffPrivilegeLevel and similar loaders. ScriptedPrompter hands out queued answers and
 * logs each prompt, and RecordingLauncher records addresses opened and numbers dialled, so tests
 * can compare both exactly.
 */
#include <gtest/gtest.h>

#include "people/administrator_account.h"
#include "people/email_address.h"
#include "people/logon.h"
#include "people/privileges.h"
#include "people/salespeople_list.h"
#include "people/salesperson_form.h"
#include "people_fixture.h"

namespace zentil::testing {
namespace {

TEST(PrivilegesTest, LevelTable) {
  // A default-built actor has no key or level, and the table expects it to be refused even the
  // lists.
  const StaffActor nobody;
  // Actors carry a key, a level and a flag that is set only for root; targets carry a key and the
  // same flag. Matching keys are what make a case a self-action, e.g. clerk "3" against clerk_row
  // "3".
  const StaffActor admin{"2", kAdministratorLevel, false};
  const StaffActor root{"1", kAdministratorLevel, true};
  const StaffActor clerk{"3", kSalespersonLevel, false};
  const StaffTarget root_row{"1", true};
  const StaffTarget admin_row{"2", false};
  const StaffTarget clerk_row{"3", false};
  const StaffTarget other_row{"4", false};
  using A = StaffAction;
  const struct {
    const char* name;
    StaffActor actor;
    A action;
    StaffTarget target;
    bool allowed;
  } cases[] = {
      {"nobody views nothing", nobody, A::kViewLists, {}, false},
      {"clerk views lists", clerk, A::kViewLists, {}, true},
      {"clerk no security log", clerk, A::kSecurityLog, {}, false},
      {"admin security log", admin, A::kSecurityLog, {}, true},
      {"clerk cannot add", clerk, A::kAddSalesperson, {}, false},
      {"admin imports", admin, A::kImportSalespeople, {}, true},
      {"admin edits others", admin, A::kEditSalesperson, other_row, true},
      {"admin cannot edit root", admin, A::kEditSalesperson, root_row, false},
      {"root edits itself", root, A::kEditSalesperson, root_row, true},
      {"clerk edits itself", clerk, A::kEditSalesperson, clerk_row, true},
      {"clerk cannot edit others", clerk, A::kEditSalesperson, other_row, false},
      {"admin changes privileges", admin, A::kChangePrivileges, clerk_row, true},
      {"nobody changes root's privileges", root, A::kChangePrivileges, root_row, false},
      {"clerk cannot change privileges", clerk, A::kChangePrivileges, clerk_row, false},
      {"admin deletes others", admin, A::kDeleteSalesperson, clerk_row, true},
      {"admin cannot delete itself", admin, A::kDeleteSalesperson, admin_row, false},
      {"admin cannot delete root", admin, A::kDeleteSalesperson, root_row, false},
      {"clerk cannot delete", clerk, A::kDeleteSalesperson, other_row, false},
      {"clerk mails others", clerk, A::kEmailSalesperson, other_row, true},
      {"nobody mails itself", admin, A::kEmailSalesperson, admin_row, false},
      {"clerk cannot call itself", clerk, A::kTelephoneSalesperson, clerk_row, false},
      {"clerk picks itself", clerk, A::kPickSalesperson, clerk_row, true},
      {"clerk cannot pick others", clerk, A::kPickSalesperson, other_row, false},
      {"admin picks anyone", admin, A::kPickSalesperson, root_row, true},
  };
  // Each row is checked on its own and tagged with its name, so one wrong rule does not hide the
  // others. Two names say "nobody" while the actor is root or admin: root may not change root's
  // own privileges, and an administrator may not e-mail its own record.
  for (const auto& c : cases) {
    EXPECT_EQ(MayPerform(c.actor, c.action, c.target), c.allowed) << c.name;
  }
}

TEST(EmailAddressTest, Checks) {
  const struct {
    const char* text;
    bool valid;
  } cases[] = {
      {"jane.doe@example.com", true},
      {"a@b.co", true},
      {"o'neil+tag@mail.example.org", true},
      {"one@a.com, two@b.com", true},
      {"one@a.com two@b.com\tthree@c.com", true},
      {"", false},
      {" , ", false},
      {"one@a.com, bad", false},
      {"no-at.example.com", false},
      {"@example.com", false},
      {".jane@example.com", false},
      {"jane.@example.com", false},
      {"ja..ne@example.com", false},
      {"jane@example..com", false},
      {"jane@localhost", false},
      {"jane@-example.com", false},
      {"jane@example.com-", false},
      {"jane@exa_mple.com", false},
      {"ja\"ne@example.com", false},
      {"jane@ex@ample.com", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsValidEmailList(c.text), c.valid) << '"' << c.text << '"';
  }
  // The local part may hold 64 characters but not 65.
  EXPECT_TRUE(IsValidEmailAddress(std::string(64, 'a') + "@example.com"));
  EXPECT_FALSE(IsValidEmailAddress(std::string(65, 'a') + "@example.com"));
  // A domain of 256 characters (one 252-character label plus ".com") is refused.
  EXPECT_FALSE(IsValidEmailAddress("a@" + std::string(252, 'b') + ".com"));
}

// SetUp adds root first, then admin, then clerk, so records 1 to 3 exist and the next record added
// gets key "4".
class SalespersonFormTest : public PeopleTest {
 protected:
  void SetUp() override {
    PeopleTest::SetUp();
    root_key = AddStaff("Rita", "Root", kAdministratorLevel, "rootpw", true);
    admin_key = AddStaff("Adam", "Admin", kAdministratorLevel);
    clerk_key = AddStaff("Carl", "Clerk", kSalespersonLevel, "clerkpw");
    // The snapshots are fixed at this point; a test that changes a level must call CurrentStaff
    // again to see the change, as PrivilegeRules does.
    root = CurrentStaff(data_folder(), root_key);
    admin = CurrentStaff(data_folder(), admin_key);
    clerk = CurrentStaff(data_folder(), clerk_key);
  }

  // Every other field stays empty, which the checks accept: an empty e-mail passes, and two empty
  // password boxes match.
  SalespersonForm Form(const std::string& first, const std::string& last) {
    SalespersonForm f;
    f.first_name = first;
    f.last_name = last;
    return f;
  }

  std::string root_key, admin_key, clerk_key;
  StaffActor root, admin, clerk;
};

TEST_F(SalespersonFormTest, ChecksInOrder) {
  const struct {
    const char* name;
    SalespersonForm form;
    const char* field;
    std::string message;
  } cases[] = {
      {"everything wrong: first name first",
       {"", "", "", "", "bad", "", "a", "b"},
       kSpFirstNameField,
       "Please enter a first name."},
      {"last name",
       {"Eve", "", "", "", "bad", "", "a", "b"},
       kSpLastNameField,
       "Please enter a last name."},
      {"e-mail",
       {"Eve", "New", "", "", "bad", "", "a", "b"},
       kSpEmailField,
       "Email address is not valid. Email addresses must be in the form: " +
           std::string(kExampleEmailAddress)},
      {"passwords",
       {"Eve", "New", "", "", "", "", "a", "b"},
       kSpPasswordField,
       "Your passwords do not match."},
      {"duplicate ignoring case",
       {"CARL", "clerk", "", "", "", "", "", ""},
       kSpFirstNameField,
       "A salesperson with the same first and last name already exists."},
  };
  for (const auto& c : cases) {
    // An empty key means add, and admin may add, so only the form checks can refuse the save.
    const auto error = SaveSalesperson(data_folder(), "", c.form, admin);
    ASSERT_TRUE(error) << c.name;
    EXPECT_EQ(error->field, c.field) << c.name;
    EXPECT_EQ(error->message, c.message) << c.name;
  }
  // The staff count is still three, so no refused save created a record.
  EXPECT_EQ(AllStaff(data_folder()).size(), 3u) << "nothing written";
}

TEST_F(SalespersonFormTest, AddWritesAllFieldsAndAHashedPassword) {
  // Field order: first name, last name, phone, second phone, e-mail, additional info, password,
  // repeated password.
  SalespersonForm f{"Eve", "New", "555 1", "555 2", "eve@shop.example", "DOB", "pw", "pw"};
  f.administrator = true;
  std::string key;
  ASSERT_FALSE(SaveSalesperson(data_folder(), "", f, admin, &key));
  // Records 1 to 3 came from SetUp, so the new record takes "4".
  EXPECT_EQ(key, "4");
  StaffMember m;
  ASSERT_TRUE(LoadStaffMember(data_folder(), key, &m));
  EXPECT_EQ(m.DisplayName(), "Eve New");
  EXPECT_EQ(m.phone, "555 1");
  EXPECT_EQ(m.phone2, "555 2");
  EXPECT_EQ(m.email, "eve@shop.example");
  EXPECT_EQ(m.additional_info, "DOB");
  EXPECT_EQ(m.privileges, kAdministratorLevel);
  EXPECT_TRUE(m.has_password);
  EXPECT_FALSE(TryLogon(data_folder(), key, "pw").error);
  // The typed password must not appear after the Password= key, yet a logon with it works, so what
  // is stored is derived from it.
  EXPECT_EQ(StaffFile(key).find("Password=p"), std::string::npos);
}

TEST_F(SalespersonFormTest, RenamingOnlyTheLetterCaseIsNoDuplicate) {
  // A fourth record whose name the clerk's record will try to take.
  AddStaff("Dora", "Dupe", kSalespersonLevel);
  // Renaming a record to its own name in other letter case passes the duplicate check. Taking
  // another record's name in any case is refused and leaves the stored name unchanged.
  ASSERT_FALSE(SaveSalesperson(data_folder(), clerk_key, Form("CARL", "clerk"), admin));
  EXPECT_EQ(StaffDisplayName(data_folder(), clerk_key), "CARL clerk");
  const auto error = SaveSalesperson(data_folder(), clerk_key, Form("dora", "DUPE"), admin);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->message, "A salesperson with the same first and last name already exists.");
  EXPECT_EQ(StaffDisplayName(data_folder(), clerk_key), "CARL clerk");
}

TEST_F(SalespersonFormTest, EditingAMissingRecordIsRefused) {
  // A key with no record is refused, and no record is created under that key.
  const auto error = SaveSalesperson(data_folder(), "42", Form("A", "B"), admin);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->message, "The salesperson record could not be found.");
  EXPECT_FALSE(Record::Exists(staff_table(), "42"));
}

TEST_F(SalespersonFormTest, DialogNeverShowsAStoredPasswordAndKeepsItUnlessChanged) {
  const SalespersonDialogState state = OpenSalespersonDialog(data_folder(), clerk_key, admin);
  EXPECT_EQ(state.title, "Edit Salesperson");
  EXPECT_TRUE(state.has_password);
  EXPECT_EQ(state.form.password, "");
  EXPECT_EQ(state.form.verify_password, "");
  EXPECT_TRUE(state.privileges_enabled);

  // Saving the form as opened, with empty boxes and change_password unset, keeps the stored
  // password.
  ASSERT_FALSE(SaveSalesperson(data_folder(), clerk_key, state.form, admin));
  EXPECT_FALSE(TryLogon(data_folder(), clerk_key, "clerkpw").error) << "kept";

  SalespersonForm cleared = state.form;
  cleared.change_password = true;  // both boxes emptied on purpose
  ASSERT_FALSE(SaveSalesperson(data_folder(), clerk_key, cleared, admin));
  // With change_password set, empty boxes mean no password, so an empty logon now succeeds.
  EXPECT_FALSE(TryLogon(data_folder(), clerk_key, "").error) << "password removed";
}

TEST_F(SalespersonFormTest, PrivilegeRules) {
  // The Root account keeps level 3 whatever the form says, and only it edits itself.
  SalespersonDialogState rs = OpenSalespersonDialog(data_folder(), root_key, root);
  EXPECT_FALSE(rs.privileges_enabled);
  rs.form.administrator = false;
  // Root's save succeeds, but the administrator box is ignored and the stored level stays
  // administrator.
  ASSERT_FALSE(SaveSalesperson(data_folder(), root_key, rs.form, root));
  EXPECT_EQ(StaffPrivilegeLevel(data_folder(), root_key), kAdministratorLevel);
  EXPECT_TRUE(SaveSalesperson(data_folder(), root_key, rs.form, admin));

  // A salesperson editing itself cannot raise its own level.
  SalespersonDialogState cs = OpenSalespersonDialog(data_folder(), clerk_key, clerk);
  EXPECT_FALSE(cs.privileges_enabled);
  cs.form.administrator = true;
  // The clerk's own save succeeds, but the ticked administrator box is not applied.
  ASSERT_FALSE(SaveSalesperson(data_folder(), clerk_key, cs.form, clerk));
  EXPECT_EQ(StaffPrivilegeLevel(data_folder(), clerk_key), kSalespersonLevel);
  // A salesperson may neither edit another record nor add one; both saves return an error.
  EXPECT_TRUE(SaveSalesperson(data_folder(), admin_key, Form("X", "Y"), clerk));
  EXPECT_TRUE(SaveSalesperson(data_folder(), "", Form("X", "Y"), clerk));

  // An administrator who demotes itself loses the administrator commands at once.
  SalespersonDialogState as = OpenSalespersonDialog(data_folder(), admin_key, admin);
  as.form.administrator = false;
  ASSERT_FALSE(SaveSalesperson(data_folder(), admin_key, as.form, admin));
  // The SetUp snapshot is stale, and reading it again shows the lowered level.
  const StaffActor again = CurrentStaff(data_folder(), admin_key);
  EXPECT_EQ(again.level, kSalespersonLevel);
  EXPECT_FALSE(MayPerform(again, StaffAction::kAddSalesperson));
}

TEST_F(SalespersonFormTest, SendAndCallButtons) {
  ScriptedPrompter prompter;
  RecordingLauncher launcher;
  // An invalid address only warns. A valid one launches, and a failed launch warns. Both launch
  // attempts reach the launcher, so opened holds two entries while the log holds two warnings.
  SendFromSalespersonDialog("not an address", prompter, launcher);
  SendFromSalespersonDialog("eve@shop.example", prompter, launcher);
  launcher.succeed = false;
  SendFromSalespersonDialog("eve@shop.example", prompter, launcher);
  EXPECT_EQ(prompter.log(),
            (std::vector<std::string>{
                "! Warning | The email address is not valid.",
                "! Warning | Unable to launch email program.  Please install and configure a "
                "default email program."}));
  EXPECT_EQ(launcher.opened.size(), 2u);

  // An empty number gives an error tied to the field it came from, here the second phone, and
  // nothing is dialled.
  const auto error = CallFromSalespersonDialog(kSpPhone2Field, "", &launcher);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->field, kSpPhone2Field);
  EXPECT_EQ(error->message, "Please enter the salesperson's phone number to call.");
  EXPECT_FALSE(CallFromSalespersonDialog(kSpPhoneField, "555 1", &launcher));
  EXPECT_EQ(launcher.dialled, std::vector<std::string>{"555 1"});
}

class SalespeopleListTest : public SalespersonFormTest {};

TEST_F(SalespeopleListTest, RowsAreSortedAndSearched) {
  // The sixth argument is the e-mail and the seventh the phone, which the search below matches.
  AddStaff("bob", "adams", kSalespersonLevel, "", false, "", "555 0199");
  // A default actor, having no level, gets no rows.
  EXPECT_TRUE(ListSalespeople(data_folder(), StaffActor{}, "").empty());

  auto names = [&](const std::string& typed) {
    std::vector<std::string> out;
    for (const auto& row : ListSalespeople(data_folder(), clerk, SalespeopleSearchText(typed))) {
      out.push_back(row.columns[0] + "," + row.columns[1]);
    }
    return out;
  };
  // Rows sort by last name ignoring letter case, so "adams" precedes "Admin". Column 0 holds the
  // last name and column 1 the first.
  EXPECT_EQ(names(""),
            (std::vector<std::string>{"adams,bob", "Admin,Adam", "Clerk,Carl", "Root,Rita"}));
  // The search ignores case and looks at names and phone: "AD" finds both names holding it, "0199"
  // a phone and "rit" a first name.
  EXPECT_EQ(names("AD"), (std::vector<std::string>{"adams,bob", "Admin,Adam"}));
  EXPECT_EQ(names("0199"), std::vector<std::string>{"adams,bob"});
  EXPECT_EQ(names("rit"), std::vector<std::string>{"Root,Rita"});
  EXPECT_TRUE(names("zz").empty());
}

TEST_F(SalespeopleListTest, MenuStates) {
  const auto rows = ListSalespeople(data_folder(), admin, "");
  auto row = [&](const std::string& key) {
    for (const auto& r : rows) {
      if (r.key == key) return r;
    }
    return SalespersonRow{};
  };
  // For admin with one salesperson row and the last argument true, every command is on.
  SalespeopleMenu m = SalespeopleMenuState(admin, {row(clerk_key)}, true);
  EXPECT_TRUE(m.select && m.add && m.remove && m.edit && m.email && m.telephone && m.import_csv);
  // With only the root row and the last argument false, select, remove and edit are off while
  // e-mail and telephone stay on.
  m = SalespeopleMenuState(admin, {row(root_key)}, false);
  EXPECT_FALSE(m.select || m.remove || m.edit);
  EXPECT_TRUE(m.email && m.telephone);
  // A salesperson on its own row may only select and edit.
  m = SalespeopleMenuState(clerk, {row(clerk_key)}, true);
  EXPECT_TRUE(m.select && m.edit);
  EXPECT_FALSE(m.add || m.remove || m.email || m.telephone || m.import_csv);
  // With two rows, the single-row commands are off; remove, add and import stay on.
  m = SalespeopleMenuState(admin, {row(clerk_key), row(root_key)}, true);
  EXPECT_TRUE(m.remove && m.add && m.import_csv);
  EXPECT_FALSE(m.select || m.edit || m.email || m.telephone);
}

TEST_F(SalespeopleListTest, DeleteSparesRootAndSelf) {
  ScriptedPrompter prompter;
  // Root and the actor's own key are dropped first. When nothing is left, no question is asked and
  // 0 is returned.
  EXPECT_EQ(DeleteSalespeople(data_folder(), admin, {root_key, admin_key}, prompter), 0);
  EXPECT_TRUE(prompter.log().empty()) << "nothing to delete asks nothing";
  EXPECT_EQ(DeleteSalespeople(data_folder(), clerk, {admin_key}, prompter), 0);

  // Answer queues the button the next question returns; Cancel deletes nothing.
  prompter.Answer("Cancel");
  EXPECT_EQ(DeleteSalespeople(data_folder(), admin, {root_key, clerk_key}, prompter), 0);
  prompter.Answer("Delete");
  // Of three keys only the clerk's survives the filter, so one record is deleted and 1 is
  // returned.
  EXPECT_EQ(DeleteSalespeople(data_folder(), admin, {root_key, admin_key, clerk_key}, prompter), 1);
  EXPECT_EQ(prompter.log().back(),
            "? Delete salespeople | Are you sure you want to delete the selected salespeople? | "
            "Delete | Cancel");
  EXPECT_FALSE(Record::Exists(staff_table(), clerk_key));
  EXPECT_TRUE(Record::Exists(staff_table(), root_key));
  EXPECT_TRUE(Record::Exists(staff_table(), admin_key));
}

TEST_F(SalespeopleListTest, EmailAndTelephoneMessages) {
  const std::string mailable =
      AddStaff("Mia", "Mail", kSalespersonLevel, "", false, "mia@shop.example", "555 7");
  ScriptedPrompter prompter;
  RecordingLauncher launcher;
  // The admin fixture has no e-mail and gets a warning. Mia's address is opened; when the launch
  // fails, it is still recorded in opened and then warned about.
  EmailSalesperson(data_folder(), clerk, clerk_key, prompter, launcher);  // itself: nothing
  EmailSalesperson(data_folder(), clerk, admin_key, prompter, launcher);
  EmailSalesperson(data_folder(), clerk, mailable, prompter, launcher);
  launcher.succeed = false;
  EmailSalesperson(data_folder(), clerk, mailable, prompter, launcher);
  // Calling itself and calling as the default actor both get the same refusal. Admin has no phone
  // and gets its own warning. Only the real dial returns true.
  EXPECT_FALSE(TelephoneSalesperson(data_folder(), clerk, clerk_key, prompter, &launcher));
  EXPECT_FALSE(TelephoneSalesperson(data_folder(), StaffActor{}, mailable, prompter, &launcher));
  EXPECT_FALSE(TelephoneSalesperson(data_folder(), clerk, admin_key, prompter, &launcher));
  EXPECT_TRUE(TelephoneSalesperson(data_folder(), clerk, mailable, prompter, &launcher));
  const std::string cannot =
      "! Telephone call failed | You cannot call yourself, or you do not have privilege to make "
      "this call.";
  EXPECT_EQ(prompter.log(),
            (std::vector<std::string>{
                "! No Email Address | This salesperson has not had an email address set. Please "
                "click Edit and enter the email address for this salesperson.",
                "! Email Client Program Not Found | Unable to launch email client program. "
                "Please install and configure a default email program.",
                cannot, cannot,
                "! No Phone Number | This salesperson has not had a phone number set. Please "
                "click Edit and enter the phone number for this salesperson."}));
  EXPECT_EQ(launcher.opened, (std::vector<std::string>{"mia@shop.example", "mia@shop.example"}));
  EXPECT_EQ(launcher.dialled, std::vector<std::string>{"555 7"});
}

TEST_F(SalespeopleListTest, EditRightsAreReadFromTheTable) {
  EXPECT_TRUE(MayEditSalesperson(data_folder(), admin, clerk_key));
  EXPECT_FALSE(MayEditSalesperson(data_folder(), admin, root_key));
  EXPECT_TRUE(MayEditSalesperson(data_folder(), root, root_key));
  EXPECT_FALSE(MayEditSalesperson(data_folder(), clerk, admin_key));
  // A key with no record is refused.
  EXPECT_FALSE(MayEditSalesperson(data_folder(), admin, "77"));
}

class AdministratorAccountTest : public PeopleTest {};

TEST_F(AdministratorAccountTest, PageChecksInOrder) {
  const struct {
    const char* name;
    AdministratorForm form;
    const char* answer;  // to the missing-email question, "" when none is asked
    bool proceeds;
    std::string message;
  } cases[] = {
      {"first name", {"", "", "", "a", "b"}, "", false, "Please enter salesperson's first name."},
      {"last name", {"Al", "", "", "a", "b"}, "", false, "Please enter salesperson's last name."},
      {"passwords", {"Al", "Boss", "", "a", "b"}, "", false, "Your passwords do not match."},
      {"no e-mail, skipped", {"Al", "Boss", "", "a", "a"}, "Skip", true, ""},
      {"no e-mail, not skipped", {"Al", "Boss", "", "a", "a"}, "Cancel", false, ""},
      {"bad e-mail",
       {"Al", "Boss", "al@", "a", "a"},
       "",
       false,
       "Email address is not valid. Email addresses must be in the form: " +
           std::string(kExampleEmailAddress)},
      {"all good", {"Al", "Boss", "al@shop.example", "a", "a"}, "", true, ""},
  };
  for (const auto& c : cases) {
    ScriptedPrompter prompter;
    // Only cases that ask the question queue an answer. The log-size check then proves the
    // question was asked exactly in those cases.
    if (*c.answer) prompter.Answer(c.answer);
    const auto error = CheckAdministratorPage(c.form, prompter);
    // Cancel on the question stops the page with an error whose message is empty.
    EXPECT_EQ(!error, c.proceeds) << c.name;
    if (error) {
      EXPECT_EQ(error->message, c.message) << c.name;
    }
    EXPECT_EQ(prompter.log().size(), *c.answer ? 1u : 0u) << c.name;
  }
  ScriptedPrompter prompter;
  // Two empty passwords match, so the page reaches the e-mail question.
  CheckAdministratorPage({"Al", "Boss", "", "", ""}, prompter);
  EXPECT_EQ(prompter.log(),
            std::vector<std::string>{
                "? Missing Administrative Email | Continuing without an administrative email is "
                "not recommended. Entering an email will allow you to retrieve a lost password. "
                "Would you like to skip entering an email? | Skip | Cancel"});
}

TEST_F(AdministratorAccountTest, FinishedWizardCreatesRootWithItsPassword) {
  EXPECT_FALSE(HasRootAccount(data_folder()));
  const std::string key =
      CreateRootAccount(data_folder(), {"Al", "Boss", "al@shop.example", "s3cret", "s3cret"});
  // The first record in an empty folder gets key "1".
  EXPECT_EQ(key, "1");
  EXPECT_TRUE(HasRootAccount(data_folder()));
  EXPECT_TRUE(IsRootStaff(data_folder(), key));
  EXPECT_EQ(StaffPrivilegeLevel(data_folder(), key), kAdministratorLevel);
  EXPECT_EQ(LastLogonStaff(data_folder()), key);
  EXPECT_EQ(StaffDisplayName(data_folder(), key), "Al Boss");
  // The wizard's password is required from now on.
  EXPECT_TRUE(TryLogon(data_folder(), key, "").error);
  EXPECT_FALSE(TryLogon(data_folder(), key, "s3cret").error);
}

TEST_F(AdministratorAccountTest, CancelledWizardCreatesRootFromTheUserName) {
  const struct {
    const char* user;
    const char* first;
    const char* last;
  } cases[] = {{"jane", "jane", ""}, {"Jane Q Public", "Jane", "Q Public"}};
  for (const auto& c : cases) {
    const std::string key = CreateDefaultRootAccount(data_folder(), c.user);
    StaffMember m;
    ASSERT_TRUE(LoadStaffMember(data_folder(), key, &m)) << c.user;
    EXPECT_EQ(m.first_name, c.first);
    EXPECT_EQ(m.last_name, c.last);
    EXPECT_TRUE(m.root);
    EXPECT_FALSE(m.has_password);
    EXPECT_EQ(m.privileges, kAdministratorLevel);
    EXPECT_EQ(LastLogonStaff(data_folder()), key);
    // No password is set, so an empty one logs on.
    EXPECT_FALSE(TryLogon(data_folder(), key, "").error);
  }
}

}  // namespace
}  // namespace zentil::testing
