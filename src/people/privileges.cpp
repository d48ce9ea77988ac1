/*
 * Grants rights from the actor's level and Root flag and, for aimed actions, from whether the
 * target is Root or the actor itself. CurrentStaff reads the level and Root flag from the Staff
 * table, so the rules see the stored state.
 */
#include "people/privileges.h"

namespace zentil {

bool MayPerform(const StaffActor& actor, StaffAction action, const StaffTarget& target) {
  if (!actor.logged_on()) return false;
  const bool admin = actor.administrator();
  // An empty target key is never self, so an action passed without a target cannot count as aimed
  // at oneself.
  const bool self = !target.key.empty() && target.key == actor.key;
  switch (action) {
    case StaffAction::kViewLists:
      return true;
    case StaffAction::kSecurityLog:
    case StaffAction::kOptions:
    case StaffAction::kReports:
    case StaffAction::kMultipleBusinesses:
    case StaffAction::kBackupRestore:
    case StaffAction::kAddSalesperson:
    case StaffAction::kImportSalespeople:
    case StaffAction::kEditTransactions:
      return admin;
    case StaffAction::kEditSalesperson:
      // Only the Root account edits itself; a salesperson edits only itself.
      if (target.root) return self && actor.root;
      return admin || self;
    case StaffAction::kChangePrivileges:
      return admin && !target.root;
    case StaffAction::kDeleteSalesperson:
      return admin && !target.root && !self && !target.key.empty();
    case StaffAction::kEmailSalesperson:
    case StaffAction::kTelephoneSalesperson:
      return !self && !target.key.empty();
    case StaffAction::kPickSalesperson:
      return admin || self;
  }
  return false;
}

StaffActor CurrentStaff(const std::string& folder, const std::string& key) {
  StaffActor actor;
  StaffMember member;
  // An empty or unknown key leaves the level at kNobody, so MayPerform then refuses every action.
  if (key.empty() || !LoadStaffMember(folder, key, &member)) return actor;
  actor.key = key;
  actor.level = member.privileges;
  actor.root = member.root;
  return actor;
}

}  // namespace zentil
