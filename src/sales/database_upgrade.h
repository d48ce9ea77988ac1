// Bringing data folders up to the current database version: one folder, and
// the start-up check over the primary folder and every business under
// MultiBus with its "Data Update" question. UI thread, before any data shows.
#ifndef ZENTIL_SALES_DATABASE_UPGRADE_H_
#define ZENTIL_SALES_DATABASE_UPGRADE_H_

#include <functional>
#include <string>

#include "platform/prompter.h"

namespace zentil {

class Business;

// Upgrades <folder> to version 2 (version 1 fills the missing line totals of
// sales, drafts and refunds); a folder already current is left alone.
void UpgradeDatabase(const std::string& folder);
// The same for an open business, then reloads its settings.
void UpgradeDatabase(Business& folder);

enum class UpgradeCheckResult {
  kCurrent,   // every folder was current; nothing asked
  kUpgraded,  // asked, and every folder was upgraded
  kExit,      // "Exit Zentil" (or the question closed): nothing touched
};

// The start-up check. When the primary folder or a business is not current,
// asks "Data Update"; "Backup" runs `backup` first. Upgrades the primary then
// each business, and reloads `active` when given.
UpgradeCheckResult CheckAndUpgradeAll(Prompter& prompter, const std::string& primary,
                                      const std::function<void()>& backup,
                                      Business* active = nullptr);

}  // namespace zentil

#endif  // ZENTIL_SALES_DATABASE_UPGRADE_H_
