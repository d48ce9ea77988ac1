// What each privilege level may do: the one table the desktop consults to
// enable commands (main menu, salespeople window, salesperson dialog) and the
// engine consults again when a command runs. Pure functions; any thread.
#ifndef ZENTIL_PEOPLE_PRIVILEGES_H_
#define ZENTIL_PEOPLE_PRIVILEGES_H_

#include <string>

#include "people/staff.h"

namespace zentil {

// The logged-on salesperson (or nobody: empty key, level kNobody) as the
// rules need it. Build it with CurrentStaff after every logon and after the
// salespeople window changed something, so a demotion takes effect at once.
struct StaffActor {
  std::string key;
  int level = kNobody;
  bool root = false;

  bool logged_on() const { return level == kSalespersonLevel || level == kAdministratorLevel; }
  bool administrator() const { return level == kAdministratorLevel; }
};

// The salesperson a command is aimed at (a row of the salespeople list).
struct StaffTarget {
  std::string key;
  bool root = false;
};

enum class StaffAction {
  // Main window, by level only.
  kViewLists,    // transactions, refunds, drafts, items, salespeople, customers
  kSecurityLog,  // open the activity log folder
  kOptions,      // "&Options..."
  kReports,      // the period reports
  kMultipleBusinesses,
  kBackupRestore,  // "&Back Up Data...", "&Restore Data..." (administrators)
  kAddSalesperson,
  kImportSalespeople,
  kEditTransactions,  // administrator's edit or delete of a stored sale
  // Aimed at one salesperson (pass the target).
  kEditSalesperson,       // admin: anyone but Root unless it is Root itself; salesperson: itself
  kChangePrivileges,      // admin, and the target is not Root
  kDeleteSalesperson,     // admin, not Root, not itself
  kEmailSalesperson,      // logged on, anyone but itself
  kTelephoneSalesperson,  // logged on, anyone but itself
  kPickSalesperson,       // admin: anyone; salesperson: itself
};

// Whether `actor` may do `action` (to `target`, for the actions aimed at one).
// Nobody logged on may do nothing.
bool MayPerform(const StaffActor& actor, StaffAction action, const StaffTarget& target = {});

// The actor for `key` read from the Staff table (level kNobody for an unknown key).
StaffActor CurrentStaff(const std::string& folder, const std::string& key);

}  // namespace zentil

#endif  // ZENTIL_PEOPLE_PRIVILEGES_H_
