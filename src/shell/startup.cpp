/*
 * Makes startup and first-run decisions for a business data folder: the working folder to open,
 * the setup wizard to show, checking and saving business details, the defaults written when a
 * wizard is cancelled, and the explorer bar's to-do tasks. ComputeTodoFlags reads the folder and
 * the user and machine settings into flags; BuildTodoView then combines those flags with the
 * logged-on actor into the task list and its single balloon.
 */
#include "shell/startup.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include "money/option_fields.h"
#include "people/administrator_account.h"
#include "people/staff.h"
#include "platform/locale_info.h"
#include "platform/text.h"
#include "shell/shell_commands.h"
#include "store/record.h"
#include "store/record_enumerator.h"
#include "store/table.h"

namespace zentil {
namespace {

// Seven days is 7 × 86400 seconds and thirty days 30 × 86400, both compared against differences of
// time_t seconds.
constexpr std::time_t kSevenDays = 604800;
constexpr std::time_t kThirtyDays = 2592000;

bool IsDirectory(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Returns "" both when the company record is missing and when the field is empty, so callers
// cannot tell these apart.
std::string CompanyText(const std::string& folder, const char* field) {
  Record company;
  if (!company.Open(TablePath(folder, kMiscTable), kCompanyRecord)) return "";
  return company.GetText(field);
}

bool TableIsEmpty(const std::string& folder, const char* table) {
  Record record;
  RecordEnumerator walk(TablePath(folder, table), record);
  return !walk.Next();
}

constexpr char kCancelledIntro[] = "The wizard was cancelled.\n\n";
constexpr char kCancelledCompany[] =
    "A default Company name has been created.  Please change the name later on in Options.\n\n";
constexpr char kCancelledAccount[] =
    "A default Account with Administrative privileges and no password has also been created.  "
    "Please modify the account and password later on in Salespeople.\n\n";

}  // namespace

std::string ResolveWorkingFolder(const SettingsStore& user, const std::string& current) {
  std::string working = user.GetText(kMultipleBusinessKey, kWorkingFolderValue);
  // Falls back to `current` when the setting is unset, names the same folder, or no longer names a
  // directory, for example a removed business folder.
  if (working.empty() || working == current || !IsDirectory(working)) return current;
  return working;
}

StartupWizard WizardNeeded(const std::string& folder) {
  // Order matters: a folder with no company name gets the quick-start wizard even when its root
  // account is missing too; the administrator wizard only follows once a name exists.
  if (CompanyText(folder, kCompanyNameKey).empty()) return StartupWizard::kQuickStart;
  if (!HasRootAccount(folder)) return StartupWizard::kAdministrator;
  return StartupWizard::kNone;
}

std::string QuickStartStepTitle(int step, int steps) {
  return std::string(kQuickStartTitle) + ": Step " + std::to_string(step) + " of " +
         std::to_string(steps);
}

BusinessDetails ReadBusinessDetails(const std::string& folder) {
  CompanyInfo company = LoadCompanyInfo(folder);
  return {std::move(company.name), std::move(company.number), std::move(company.address),
          std::move(company.contact), std::move(company.logo_jpeg)};
}

std::optional<FieldError> CheckBusinessDetails(const std::string& folder,
                                               const BusinessDetails& details) {
  if (details.name.empty()) {
    return FieldError{kCompanyNameKey, "", "Please Input Business Name."};
  }
  const std::string wanted = LowerAscii(details.name);
  // The comparison is ASCII case-insensitive, and keeping the folder's own name, in any case,
  // passes without scanning the other folders.
  if (wanted == LowerAscii(CompanyText(folder, kCompanyNameKey))) return std::nullopt;
  const std::string primary = PrimaryDataFolder();
  std::vector<std::string> others = BusinessFolders(primary);
  // The primary folder is checked too, placed first; the folder being edited is skipped so it
  // never clashes with itself.
  others.insert(others.begin(), primary);
  for (const std::string& other : others) {
    if (other == folder) continue;
    if (LowerAscii(CompanyText(other, kCompanyNameKey)) == wanted) {
      return FieldError{kCompanyNameKey, "", "Business name already exists."};
    }
  }
  return std::nullopt;
}

bool SaveBusinessDetails(const std::string& folder, const BusinessDetails& details) {
  Record company;
  // OpenOrNew lets the first save create the company record; the result is whether Flush
  // succeeded.
  company.OpenOrNew(TablePath(folder, kMiscTable), kCompanyRecord);
  company.SetText(kCompanyNameKey, details.name);
  company.SetText(kCompanyNumberKey, details.number);
  company.SetText(kCompanyAddressKey, details.address);
  company.SetText(kCompanyContactKey, details.contact);
  company.SetText(kCompanyLogoKey, details.logo_path);
  return company.Flush().ok();
}

std::string ApplyQuickStartCancelled(const std::string& folder) {
  const std::string misc = TablePath(folder, kMiscTable);
  {
    Record company;
    company.OpenOrNew(misc, kCompanyRecord);
    company.SetText(kCompanyNameKey, kPlaceholderCompanyName);
    // Without a company name the wizard is offered again at the next start.
    if (!company.Flush().ok()) company.Discard();
  }
  {
    Record options(OptionsRecordCipherKey());
    options.OpenOrNew(misc, kOptionsRecord);
    // Only an empty symbol is filled, with the locale's symbol or "$" when the locale has none, so
    // a symbol set earlier survives.
    if (options.GetText(kCurrencySymbolField).empty()) {
      const std::string& symbol = CurrentLocaleInfo().currency_symbol;
      options.SetText(kCurrencySymbolField, symbol.empty() ? "$" : symbol);
    }
    // The symbol then stays the first-run default.
    if (!options.Flush().ok()) options.Discard();
  }
  // An existing root account is left alone; only a missing one gets the default account the
  // message describes.
  if (!HasRootAccount(folder)) CreateDefaultRootAccount(folder);
  return std::string(kCancelledIntro) + kCancelledCompany + kCancelledAccount;
}

std::string ApplyAdministratorWizardCancelled(const std::string& folder) {
  if (!HasRootAccount(folder)) CreateDefaultRootAccount(folder);
  return std::string(kCancelledIntro) + kCancelledAccount;
}

TodoFlags ComputeTodoFlags(const std::string& folder, SettingsStore& user,
                           const SettingsStore& machine, std::time_t now) {
  TodoFlags flags;
  flags.item_list_empty = TableIsEmpty(folder, kItemsTable);

  // A missing install time counts as now, so the first week's tasks show.
  const std::string installed = machine.GetText(kMachineProgramKey, kInstallDateValue);
  // Example: installed at 1000000 and now 1500000 gives 500000 seconds, under 604800, so the
  // first-week tasks may show.
  const std::time_t install_time = installed.empty() ? now : std::atoll(installed.c_str());
  const bool first_week = now - install_time < kSevenDays;
  flags.staff_task = first_week && CompanyText(folder, kTodoStaffField).empty();
  flags.options_task = first_week && CompanyText(folder, kTodoOptionField).empty();

  std::time_t last_backup = std::atoll(user.GetText(kSettingsKey, kLastBackupValue).c_str());
  // atoll reads a missing or unparsable time as 0; storing now starts the thirty-day count, which
  // is why `user` is not const.
  if (last_backup <= 0) {
    last_backup = now;
    user.SetText(kSettingsKey, kLastBackupValue, std::to_string(now));
  }
  flags.backup_due = now - last_backup > kThirtyDays;

  Record options(OptionsRecordCipherKey());
  // A missing options record counts as no card charging, leaving card_components_due at its
  // default.
  const bool charge_card = options.Open(TablePath(folder, kMiscTable), kOptionsRecord) &&
                           options.GetInt(kChargeCardField) != 0;
  if (charge_card) {
    const std::string updated = user.GetText(kSettingsKey, kLastCardUpdateValue);
    flags.card_components_due =
        updated.empty() ||
        now - static_cast<std::time_t>(std::atoll(updated.c_str())) > kThirtyDays;
  }
  return flags;
}

TodoView BuildTodoView(const TodoFlags& flags, const StaffActor& actor) {
  TodoView view;
  // Logged off, the only task is Log On, whatever the flags.
  if (!actor.logged_on()) {
    view.tasks.push_back(kCmdTodoLogOn);
    return view;
  }
  struct Candidate {
    bool shown;
    int id;
    const char* balloon;
  };
  const bool admin = actor.administrator();
  // The balloon goes to the first shown candidate: an administrator allowed backups, with an empty
  // item list and a due backup, sees Create an Item and Back Up Data with the Create an Item
  // balloon.
  const Candidate candidates[] = {
      {flags.item_list_empty, kCmdTodoCreateItem, "Click here to create your first item(s)."},
      {flags.staff_task && admin, kCmdTodoAddSalesperson,
       "Click here to create your first salesperson."},
      {flags.options_task && admin, kCmdTodoConfigureOptions,
       "Click here to browse through the configuration options."},
      {flags.backup_due && admin && MayPerform(actor, StaffAction::kBackupRestore),
       kCmdTodoBackUpData,
       "It is a month since you last backed-up your data. Click here to backup today."},
      {flags.card_components_due, kCmdTodoUpdateCardComponents,
       "Please check for updated credit card components."},
  };
  for (const Candidate& candidate : candidates) {
    if (!candidate.shown) continue;
    view.tasks.push_back(candidate.id);
    if (view.balloon_text.empty()) {
      view.balloon_task = candidate.id;
      view.balloon_text = candidate.balloon;
    }
  }
  return view;
}

namespace {
constexpr char kWindowPlacementKey[] = "WindowPlacement";
}  // namespace

bool ExplorerBarShown(const SettingsStore& user) {
  // Unset counts as 1, so the bar shows until the user hides it.
  return user.GetInt(kSettingsKey, kShowExplorerBarValue, 1) != 0;
}

void SetExplorerBarShown(SettingsStore& user, bool shown) {
  user.SetInt(kSettingsKey, kShowExplorerBarValue, shown ? 1 : 0);
}

std::string WindowPlacement(const SettingsStore& user, const std::string& window) {
  return user.GetText(kWindowPlacementKey, window);
}

void SetWindowPlacement(SettingsStore& user, const std::string& window,
                        const std::string& placement) {
  user.SetText(kWindowPlacementKey, window, placement);
}

std::string MainWindowCaption(const std::string& folder) {
  // With no company record the caption ends after "Company Profile: ".
  return "Company Profile: " + CompanyText(folder, kCompanyNameKey);
}

}  // namespace zentil
