// The main window's start-up rules without the window: which business opens,
// which first-run wizard runs, the business details of the Quick Start
// wizard, what a cancelled wizard leaves behind, and the to-do list. Called on
// the user-interface thread.
#ifndef ZENTIL_SHELL_STARTUP_H_
#define ZENTIL_SHELL_STARTUP_H_

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "pdf/company_block.h"
#include "people/privileges.h"
#include "platform/field_error.h"
#include "store/settings_store.h"

namespace zentil {

// Misc/Company fields besides the business details (pdf/company_block.h).
inline constexpr char kTodoStaffField[] = "TodoStaff";
inline constexpr char kTodoOptionField[] = "TodoOption";
// Per-user values under kSettingsKey.
inline constexpr char kLastBackupValue[] = "LastBackup";
inline constexpr char kLastCardUpdateValue[] = "LastCCUpdate";
inline constexpr char kShowExplorerBarValue[] = "ShowExplorerBar";
// Machine-wide install time, seconds since 1970, in the settings key that
// stands for the program's own machine-wide registry key.
inline constexpr char kMachineProgramKey[] = "Zentil";
inline constexpr char kInstallDateValue[] = "InstallDate";

// The business to open: WorkingFolder of the user's MultipleBusiness key when
// it is set and names an existing folder, otherwise `current`.
std::string ResolveWorkingFolder(const SettingsStore& user, const std::string& current);

enum class StartupWizard { kNone, kQuickStart, kAdministrator };
// Quick Start when Misc/Company has no Name, else the administrator account
// wizard when no salesperson has Root, else none.
StartupWizard WizardNeeded(const std::string& folder);

// The business details page ("Enter business details to appear on transactions").
inline constexpr char kBusinessPageHeading[] = "Enter business details to appear on transactions";
inline constexpr char kQuickStartTitle[] = "Quick Start";
// "Quick Start: Step %d of %d".
std::string QuickStartStepTitle(int step, int steps);

struct BusinessDetails {
  std::string name;
  std::string number;
  std::string address;
  std::string contact;
  std::string logo_path;  // a JPEG file
};

BusinessDetails ReadBusinessDetails(const std::string& folder);
// The name must not be empty ("Please Input Business Name."); a name that
// differs from the business's current one must not equal, ignoring case, the
// name of the primary business or of a business under MultiBus ("Business name
// already exists."). Fields are "Name" etc. as stored.
std::optional<FieldError> CheckBusinessDetails(const std::string& folder,
                                               const BusinessDetails& details);
bool SaveBusinessDetails(const std::string& folder, const BusinessDetails& details);

// What a cancelled Quick Start leaves: Name "[Change the company name]", an
// empty CurrencySymbol replaced by the locale's (or "$"), and a Root account
// without password when there is none. Returns the "Wizard Cancelled" text.
std::string ApplyQuickStartCancelled(const std::string& folder);
// The same for the administrator account wizard: the default Root account.
std::string ApplyAdministratorWizardCancelled(const std::string& folder);
inline constexpr char kWizardCancelledTitle[] = "Wizard Cancelled";
inline constexpr char kPlaceholderCompanyName[] = "[Change the company name]";

struct TodoFlags {
  bool item_list_empty = false;
  bool staff_task = false;
  bool options_task = false;
  bool backup_due = false;
  bool card_components_due = false;
};

// Recomputes the flags. A missing or non-positive LastBackup is set to `now`
// in `user`, so the first reminder comes 30 days after the first start.
TodoFlags ComputeTodoFlags(const std::string& folder, SettingsStore& user,
                           const SettingsStore& machine, std::time_t now);

// The to-do topic as shown: the visible tasks (command identifiers, in order),
// and the balloon for the first pending task ("" when none).
struct TodoView {
  std::vector<int> tasks;
  int balloon_task = 0;
  std::string balloon_text;
};
TodoView BuildTodoView(const TodoFlags& flags, const StaffActor& actor);

// The per-user explorer bar setting (shown unless set to 0).
bool ExplorerBarShown(const SettingsStore& user);
void SetExplorerBarShown(SettingsStore& user, bool shown);
// Where the user last left a window (its saved size and position, in the
// desktop's own text form); "" when never saved.
std::string WindowPlacement(const SettingsStore& user, const std::string& window);
void SetWindowPlacement(SettingsStore& user, const std::string& window,
                        const std::string& placement);

// The main window caption: "Company Profile: %s" with the business name.
std::string MainWindowCaption(const std::string& folder);

}  // namespace zentil

#endif  // ZENTIL_SHELL_STARTUP_H_
