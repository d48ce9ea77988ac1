// Several businesses on one machine: the primary business in the primary
// data folder and business n in <primary>/MultiBus/<n>. Listing, choosing by
// name, creating in the lowest free number, deleting with its refusals, and
// which business the main window shows. User-interface thread.
#ifndef ZENTIL_BACKUP_BUSINESSES_H_
#define ZENTIL_BACKUP_BUSINESSES_H_

#include <string>
#include <vector>

#include "platform/prompter.h"
#include "store/settings_store.h"

namespace zentil {

inline constexpr char kBusinessesTitle[] = "Multiple Businesses";
inline constexpr char kBusinessesHelpTopic[] = "multibusiness";

struct BusinessEntry {
  std::string name;    // Name of Misc/Company
  std::string folder;  // the data folder
};

struct BusinessList {
  std::vector<BusinessEntry> entries;  // the primary business first
  int selected = -1;                   // the active business's entry
};

// The primary business, then every folder of MultiBus; `active` is matched
// without regard to case.
BusinessList ListBusinesses(const std::string& primary, const std::string& active);

// The folder of the business called `name` (the primary when its name matches,
// else the first MultiBus business with exactly that name); "" when none.
std::string FindBusinessFolder(const std::string& primary, const std::string& name);

// Remembers `folder` as the user's active business (WorkingFolder).
void StoreWorkingFolder(SettingsStore& user, const std::string& folder);

// Creates <primary>/MultiBus/<n> with the lowest n whose folder does not
// exist; "" when no folder could be made.
std::string CreateBusinessFolder(const std::string& primary);
// After the business details wizard of a new business completed: its to-do
// tasks (TodoStaff, TodoOption) are set pending.
bool MarkNewBusinessTodo(const std::string& folder);
// A cancelled new business: its folder goes with everything in it.
bool DiscardBusinessFolder(const std::string& primary, const std::string& folder);

enum class DeleteBusinessOutcome { kNotFound, kRefused, kKept, kDeleted };

// Deletes the business called `name` after "Confirm Delete". The primary and
// the active business are refused with a message.
DeleteBusinessOutcome DeleteBusiness(Prompter& prompter, const std::string& primary,
                                     const std::string& active, const std::string& name);

// The business the main window opens and names: `active`, or the primary
// business when `active` has no name.
std::string BusinessToShow(const std::string& primary, const std::string& active);

}  // namespace zentil

#endif  // ZENTIL_BACKUP_BUSINESSES_H_
