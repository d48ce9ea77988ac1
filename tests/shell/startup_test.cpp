// Start-up rules: the working folder, which wizard runs, what a cancelled
// wizard leaves, the business details check, the to-do list and which
// commands each logon level may use.
#include "shell/startup.h"

#include <sys/stat.h>

#include <cctype>
#include <map>

#include "money/option_fields.h"
#include "people/administrator_account.h"
#include "people/staff.h"
#include "platform/paths.h"
#include "shell/shell_commands.h"
#include "store/record.h"
#include "store/table.h"
#include "support/test_env.h"

namespace zentil {
namespace {

class StartupTest : public testing::ZentilTest {
 protected:
  void SetUp() override {
    ZentilTest::SetUp();
    // All the helpers below work on this folder, the one PrimaryDataFolder() names once the base
    // set-up has run.
    folder_ = PrimaryDataFolder();
  }

  void SetCompany(const char* field, const std::string& value) {
    Record company;
    // OpenOrNew lets the first call create the company record, and each call flushes at once so
    // the code under test reads the value from the table.
    company.OpenOrNew(TablePath(folder_, kMiscTable), kCompanyRecord);
    company.SetText(field, value);
    EXPECT_TRUE(company.Flush().ok());
  }

  std::string Company(const char* field) {
    Record company;
    company.OpenOrNew(TablePath(folder_, kMiscTable), kCompanyRecord);
    return company.GetText(field);
  }

  std::string AddStaff(const char* first, int level, bool root = false) {
    Record staff;
    // New lets the table pick the key, which is returned. The Root field is written only when
    // asked for, so a plain administrator has none.
    staff.New(TablePath(folder_, kStaffTable));
    staff.SetText(kStaffFirstNameField, first);
    staff.SetText(kStaffLastNameField, "Test");
    staff.SetInt(kStaffPrivilegesField, level);
    if (root) staff.SetText(kStaffRootField, "1");
    EXPECT_TRUE(staff.Flush().ok());
    return staff.key();
  }

  std::string folder_;
};

TEST_F(StartupTest, WorkingFolderFallsBackToCurrent) {
  SettingsStore user = UserSettings();
  // Three cases: no setting, a setting naming a folder that does not exist, and an existing
  // folder, which alone is used.
  EXPECT_EQ(ResolveWorkingFolder(user, folder_), folder_) << "absent";
  user.SetText(kMultipleBusinessKey, kWorkingFolderValue, root() + "/gone");
  EXPECT_EQ(ResolveWorkingFolder(user, folder_), folder_) << "names a missing folder";
  const std::string other = root() + "/business2";
  mkdir(other.c_str(), 0770);
  user.SetText(kMultipleBusinessKey, kWorkingFolderValue, other);
  EXPECT_EQ(ResolveWorkingFolder(user, folder_), other);
}

TEST_F(StartupTest, WizardFollowsCompanyNameThenRoot) {
  // An empty folder has no company name, so the quick-start wizard comes first; once named, an
  // administrator without Root still calls for the administrator wizard.
  EXPECT_EQ(WizardNeeded(folder_), StartupWizard::kQuickStart);
  SetCompany(kCompanyNameKey, "Corner Shop");
  AddStaff("Plain", kAdministratorLevel);
  EXPECT_EQ(WizardNeeded(folder_), StartupWizard::kAdministrator) << "admin without Root";
  AddStaff("Boss", kAdministratorLevel, true);
  EXPECT_EQ(WizardNeeded(folder_), StartupWizard::kNone);
}

TEST_F(StartupTest, CancelledQuickStartLeavesANameAndAnAdministrator) {
  std::string message = ApplyQuickStartCancelled(folder_);
  EXPECT_EQ(message,
            "The wizard was cancelled.\n\nA default Company name has been created.  Please change "
            "the name later on in Options.\n\nA default Account with Administrative privileges "
            "and no password has also been created.  Please modify the account and password "
            "later on in Salespeople.\n\n");
  EXPECT_EQ(Company(kCompanyNameKey), "[Change the company name]");
  // The options record is read with OptionsRecordCipherKey(), the same key the to-do test below
  // writes it with.
  Record options(OptionsRecordCipherKey());
  ASSERT_TRUE(options.Open(TablePath(folder_, kMiscTable), kOptionsRecord));
  EXPECT_FALSE(options.GetText(kCurrencySymbolField).empty());
  std::vector<StaffMember> staff = AllStaff(folder_);
  ASSERT_EQ(staff.size(), 1u);
  EXPECT_TRUE(staff[0].root);
  EXPECT_EQ(staff[0].privileges, kAdministratorLevel);
  EXPECT_FALSE(staff[0].has_password);
  EXPECT_EQ(WizardNeeded(folder_), StartupWizard::kNone) << "the next start opens no wizard";

  // Cancelling again creates no second Root account.
  ApplyQuickStartCancelled(folder_);
  EXPECT_EQ(AllStaff(folder_).size(), 1u);
}

TEST_F(StartupTest, CancelledAdministratorWizardCreatesOnlyTheAccount) {
  SetCompany(kCompanyNameKey, "Second Shop");
  std::string message = ApplyAdministratorWizardCancelled(folder_);
  // When a company name already exists, only the account part of the message appears, and that
  // name is left alone.
  EXPECT_EQ(message.find("Company name"), std::string::npos);
  EXPECT_NE(message.find("A default Account with Administrative privileges"), std::string::npos);
  EXPECT_EQ(Company(kCompanyNameKey), "Second Shop");
  EXPECT_TRUE(HasRootAccount(folder_));
}

TEST_F(StartupTest, BusinessDetailsChecksAndSaves) {
  BusinessDetails details;
  // An empty name fails with a message; the filled-in details below return no problem.
  EXPECT_EQ(CheckBusinessDetails(folder_, details)->message, "Please Input Business Name.");
  details = {"Corner Shop", "ABN 1", "1 Main St\nTown", "555 0100", "/tmp/logo.jpg"};
  EXPECT_FALSE(CheckBusinessDetails(folder_, details));
  ASSERT_TRUE(SaveBusinessDetails(folder_, details));
  EXPECT_EQ(Company(kCompanyAddressKey), "1 Main St\nTown");
  EXPECT_EQ(Company(kCompanyLogoKey), "/tmp/logo.jpg");
  // The caption is built from the saved name.
  EXPECT_EQ(MainWindowCaption(folder_), "Company Profile: Corner Shop");

  // Another business may not take the same name, whatever its case.
  const std::string second = JoinPath(TablePath(folder_, kMultiBusFolder), "1");
  MakeSharedDirs(second);
  details.name = "CORNER shop";
  EXPECT_EQ(CheckBusinessDetails(second, details)->message, "Business name already exists.");
  details.name = "Other Shop";
  EXPECT_FALSE(CheckBusinessDetails(second, details));
}

TEST_F(StartupTest, TodoFlags) {
  SettingsStore user = UserSettings();
  SettingsStore machine = MachineSettings();
  const std::time_t now = clock().Now();
  // The first pass runs on a fresh folder: no items, no install date and no backup time yet.
  TodoFlags flags = ComputeTodoFlags(folder_, user, machine, now);
  EXPECT_TRUE(flags.item_list_empty);
  EXPECT_TRUE(flags.staff_task) << "a missing install date counts as now";
  EXPECT_TRUE(flags.options_task);
  EXPECT_FALSE(flags.backup_due);
  // Computing the flags stores the current time as the last backup when none was stored, which is
  // why backup_due starts false.
  EXPECT_EQ(user.GetText(kSettingsKey, kLastBackupValue), std::to_string(now))
      << "the first start sets the backup clock";
  EXPECT_FALSE(flags.card_components_due) << "card charging is off";

  // 604800 seconds is seven days; the install date, the to-do option and a 31-day-old backup each
  // clear or set one flag.
  machine.SetText(kMachineProgramKey, kInstallDateValue, std::to_string(now - 604800));
  SetCompany(kTodoOptionField, "1");
  user.SetText(kSettingsKey, kLastBackupValue, std::to_string(now - 31 * 86400));
  {
    Record options(OptionsRecordCipherKey());
    options.OpenOrNew(TablePath(folder_, kMiscTable), kOptionsRecord);
    // Card charging switched on in the options record is what makes card components due.
    options.SetInt(kChargeCardField, 1);
    EXPECT_TRUE(options.Flush().ok());
  }
  {
    Record item;
    item.NewWithKey(TablePath(folder_, kItemsTable), "A1");
    item.SetText("Description", "Apple");
    EXPECT_TRUE(item.Flush().ok());
  }
  flags = ComputeTodoFlags(folder_, user, machine, now);
  EXPECT_FALSE(flags.item_list_empty);
  EXPECT_FALSE(flags.staff_task) << "installed seven days ago";
  EXPECT_FALSE(flags.options_task);
  EXPECT_TRUE(flags.backup_due) << "31 days since the last backup";
  EXPECT_TRUE(flags.card_components_due) << "never updated";
  user.SetText(kSettingsKey, kLastCardUpdateValue, std::to_string(now - 86400));
  // An update one day ago clears card_components_due again.
  EXPECT_FALSE(ComputeTodoFlags(folder_, user, machine, now).card_components_due);
}

TEST_F(StartupTest, TodoViewByLevel) {
  // All five flags are set, then checked for nobody, a salesperson and a Root administrator.
  TodoFlags all{true, true, true, true, true};
  StaffActor nobody;
  StaffActor seller{"2", kSalespersonLevel, false};
  StaffActor admin{"1", kAdministratorLevel, true};

  TodoView view = BuildTodoView(all, nobody);
  // Logged out, only the log-on task shows, with no balloon.
  EXPECT_EQ(view.tasks, std::vector<int>{kCmdTodoLogOn});
  EXPECT_EQ(view.balloon_text, "");

  view = BuildTodoView(all, seller);
  // A salesperson sees only the item and card tasks, and the balloon text is the item prompt.
  EXPECT_EQ(view.tasks, (std::vector<int>{kCmdTodoCreateItem, kCmdTodoUpdateCardComponents}));
  EXPECT_EQ(view.balloon_text, "Click here to create your first item(s).");

  view = BuildTodoView(all, admin);
  EXPECT_EQ(view.tasks.size(), 5u);

  TodoFlags backup_only;
  backup_only.backup_due = true;
  view = BuildTodoView(backup_only, admin);
  // With only a backup due, an administrator gets that task alone, along with its balloon.
  EXPECT_EQ(view.tasks, std::vector<int>{kCmdTodoBackUpData});
  EXPECT_EQ(view.balloon_text,
            "It is a month since you last backed-up your data. Click here to backup today.");
  EXPECT_TRUE(BuildTodoView(backup_only, seller).tasks.empty()) << "the topic hides";
}

TEST_F(StartupTest, CommandsFollowTheLogonLevel) {
  StaffActor nobody;
  StaffActor seller{"2", kSalespersonLevel, false};
  StaffActor admin{"1", kAdministratorLevel, true};
  // Each case says whether nobody, a salesperson and an administrator may use the command, giving
  // three tiers: anyone, any logged-on staff, and administrators only.
  struct Case {
    int id;
    bool nobody, seller, admin;
  } cases[] = {
      {kCmdLogOn, true, true, true},
      {kCmdExplorerBar, true, true, true},
      {kCmdTrayExitTurnOff, true, true, true},
      {kCmdViewTransactions, false, true, true},
      {kCmdViewCustomers, false, true, true},
      {kCmdDualScreen, false, true, true},
      {kCmdRestaurantTables, false, true, true},
      {kCmdToolbarTransaction, false, true, true},
      {kCmdRefunds, false, true, true},
      {kCmdSalesScreen, false, true, true},
      {kCmdToolbarAdministration, false, false, true},
      {kCmdReportTaxes, false, false, true},
      {kCmdSecurityLog, false, false, true},
      {kCmdMultipleBusinesses, false, false, true},
      {kCmdOptions, false, false, true},
      {kCmdBackUpData, false, false, true},
      {kCmdRestoreData, false, false, true},
      {kCmdOpenDrawer, false, false, true},
  };
  for (const Case& c : cases) {
    // The id is printed on failure to show which case broke.
    EXPECT_EQ(CommandEnabled(c.id, nobody), c.nobody) << c.id;
    EXPECT_EQ(CommandEnabled(c.id, seller), c.seller) << c.id;
    EXPECT_EQ(CommandEnabled(c.id, admin), c.admin) << c.id;
  }
}

TEST_F(StartupTest, MenusCarryTheirIdentifiers) {
  const std::vector<Menu>& menus = MainMenu();
  // Spot checks of labels and identifiers at fixed positions, so a reordered menu fails here.
  ASSERT_EQ(menus.size(), 4u);
  EXPECT_EQ(menus[0].title, "&Zentil");
  EXPECT_EQ(menus[0].entries[0].id, kCmdLogOn);
  EXPECT_EQ(menus[0].entries[0].label, "Log On ...");
  const Menu& view = menus[2];
  EXPECT_EQ(view.entries[6].label, "Security Log");
  EXPECT_EQ(view.entries.back().submenu_title, "Restaurant");
  ASSERT_EQ(ListPopupMenu().size(), 7u);
  EXPECT_EQ(TrayMenu().front().label, "&Open Zentil Point of Sale Software");
  ASSERT_EQ(ExplorerTopics().size(), 5u);
  EXPECT_EQ(TodoTopic().title, "To-Do");
  EXPECT_EQ(&TodoTopic(), &ExplorerTopics().back()) << "links above it never move";
  EXPECT_EQ(TodoTopic().tasks[4].tip, "Run the backup tool to back up files");
  EXPECT_EQ(LogOnLabel(false), "Log On ...");
  EXPECT_EQ(LogOnLabel(true), "Log Off");
}

// Alt and a letter must reach one entry: within each menu (the menu bar, each
// menu, each sub-menu, the pop-up and the tray menu) no underlined letter is
// used twice, ignoring case, and no label underlines two letters.
TEST_F(StartupTest, EveryMenuUnderlinesEachLetterOnce) {
  // Counts "&" marks in a label and keeps the lowercase of the last marked letter. "&&" is
  // skipped, and a trailing "&" is never counted because i + 1 must stay in range.
  auto underlined = [](const std::string& label, std::string* letter) {
    int marks = 0;
    for (size_t i = 0; i + 1 < label.size(); ++i) {
      if (label[i] != '&') continue;
      if (label[i + 1] == '&') {  // "&&" is a plain ampersand
        ++i;
        continue;
      }
      ++marks;
      *letter = std::string(1, static_cast<char>(std::tolower(label[i + 1])));
    }
    return marks;
  };
  std::vector<std::pair<std::string, std::vector<std::string>>> menus;
  std::vector<std::string> bar;
  // An entry that opens a sub-menu is listed under its submenu_title, which is what the user sees
  // in the parent menu.
  auto labels_of = [](const std::vector<MenuEntry>& entries) {
    std::vector<std::string> labels;
    for (const MenuEntry& e : entries)
      labels.push_back(e.submenu.empty() ? e.label : e.submenu_title);
    return labels;
  };
  for (const Menu& menu : MainMenu()) {
    bar.push_back(menu.title);
    menus.emplace_back(menu.title, labels_of(menu.entries));
    for (const MenuEntry& e : menu.entries) {
      // Each sub-menu is checked as its own menu, since Alt letters only clash among siblings.
      if (!e.submenu.empty()) menus.emplace_back(e.submenu_title, labels_of(e.submenu));
    }
  }
  // The menu titles themselves form one more group: the menu bar.
  menus.emplace_back("menu bar", bar);
  menus.emplace_back("list pop-up", labels_of(ListPopupMenu()));
  menus.emplace_back("tray", labels_of(TrayMenu()));
  for (const auto& [name, labels] : menus) {
    std::map<std::string, std::string> taken;
    for (const std::string& label : labels) {
      std::string letter;
      const int marks = underlined(label, &letter);
      EXPECT_LE(marks, 1) << name << ": " << label;
      if (marks == 0) continue;
      // taken maps each letter to the first label that used it; emplace fails on a repeat, and
      // it->second names the earlier label.
      auto [it, added] = taken.emplace(letter, label);
      EXPECT_TRUE(added) << name << ": \"" << label << "\" and \"" << it->second << "\" share "
                         << letter;
    }
  }
}

}  // namespace
}  // namespace zentil
