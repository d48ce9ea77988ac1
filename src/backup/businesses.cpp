/*
 * Manages the businesses kept under one primary data folder: the primary business itself and the
 * further folders that BusinessFolders lists. A business is known by the company name in its misc
 * table. Lookups by name therefore return the first matching folder, primary first. Creation takes
 * the lowest free number under the MultiBus folder and marks the staff and option to-dos pending.
 * Deletion refuses the primary and the active business and asks for confirmation. It then removes
 * only a folder lying strictly inside MultiBus.
 */
#include "backup/businesses.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "backup/tree_copy.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "shell/startup.h"
#include "store/record.h"
#include "store/table.h"

namespace zentil {
namespace {

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

bool SameFolder(const std::string& a, const std::string& b) {
  // Folders compare without ASCII case and trailing slashes, so "/Data/" and "/data" match.
  return LowerAscii(WithoutTrailingSlashes(a)) == LowerAscii(WithoutTrailingSlashes(b));
}

std::string CompanyName(const std::string& folder) {
  Record company;
  // A folder without a readable company record has the empty name.
  if (!company.Open(JoinPath(folder, kMiscTable), kCompanyRecord)) return "";
  return company.GetText(kCompanyNameKey);
}

}  // namespace

BusinessList ListBusinesses(const std::string& primary, const std::string& active) {
  BusinessList list;
  list.entries.push_back({CompanyName(primary), primary});
  for (const std::string& folder : BusinessFolders(primary)) {
    list.entries.push_back({CompanyName(folder), folder});
  }
  // When no entry matches the active folder, selected keeps the value BusinessList gives it.
  for (size_t i = 0; i < list.entries.size(); ++i) {
    if (SameFolder(list.entries[i].folder, active)) {
      list.selected = static_cast<int>(i);
      break;
    }
  }
  return list;
}

std::string FindBusinessFolder(const std::string& primary, const std::string& name) {
  // Duplicate names resolve to the first match, primary first.
  if (CompanyName(primary) == name) return primary;
  for (const std::string& folder : BusinessFolders(primary)) {
    if (CompanyName(folder) == name) return folder;
  }
  return "";
}

void StoreWorkingFolder(SettingsStore& user, const std::string& folder) {
  user.SetText(kMultipleBusinessKey, kWorkingFolderValue, folder);
}

std::string CreateBusinessFolder(const std::string& primary) {
  const std::string multi = JoinPath(primary, kMultiBusFolder);
  if (!MakeSharedDirs(multi)) return "";
  // Tries 1, 2, 3 and upward, so the lowest free number is taken. It gives up after 99999, or on
  // any error other than an existing entry.
  for (int n = 1; n < 100000; ++n) {
    const std::string folder = JoinPath(multi, std::to_string(n));
    // mkdir fails on a taken number, so two windows creating at once never
    // share a folder.
    if (mkdir(folder.c_str(), 0770) == 0) {
      // chmod sets the full 02770 group-shared mode with setgid, which the umask may have narrowed
      // at mkdir; its result is not checked.
      chmod(folder.c_str(), 02770);
      return folder;
    }
    if (errno != EEXIST) return "";
  }
  return "";
}

bool MarkNewBusinessTodo(const std::string& folder) {
  Record company;
  company.OpenOrNew(TablePath(folder, kMiscTable), kCompanyRecord);
  // Empty fields mark both to-dos pending; SetDone fills them with "1" once each is done.
  company.SetText(kTodoStaffField, "");
  company.SetText(kTodoOptionField, "");
  return company.Flush().ok();
}

bool DiscardBusinessFolder(const std::string& primary, const std::string& folder) {
  // Only ever a business folder: never the primary folder or anything outside MultiBus.
  const std::string multi = JoinPath(primary, kMultiBusFolder);
  // Example: with the primary folder /p, /p/MultiBus/3 passes, while /p/MultiBus itself and /p are
  // refused.
  if (!IsSameOrInside(folder, multi) || SameFolder(folder, multi)) return false;
  return RemoveTree(folder);
}

DeleteBusinessOutcome DeleteBusiness(Prompter& prompter, const std::string& primary,
                                     const std::string& active, const std::string& name) {
  const std::string folder = FindBusinessFolder(primary, name);
  if (folder.empty()) return DeleteBusinessOutcome::kNotFound;
  if (SameFolder(folder, primary)) {
    prompter.Tell(kBusinessesTitle, "You cannot delete the primary business.",
                  PromptIcon::kWarning);
    return DeleteBusinessOutcome::kRefused;
  }
  if (SameFolder(folder, active)) {
    prompter.Tell(kBusinessesTitle,
                  "You cannot delete the active business.  Please select another business "
                  "first.",
                  PromptIcon::kWarning);
    return DeleteBusinessOutcome::kRefused;
  }
  const int answer =
      prompter.Ask("Confirm Delete",
                   "Are you sure you want to delete the business \"" + name +
                       "\" entirely. All transactions, history, payment and data will be destroyed "
                       "forever.\r\n\r\nThis action cannot be reversed. Take care.",
                   {"Yes, Delete", "No", "Cancel"}, PromptIcon::kWarning);
  // Only the first button, "Yes, Delete", deletes; No, Cancel or any other answer keeps the
  // business.
  if (answer != 0) return DeleteBusinessOutcome::kKept;
  // A failed removal is reported as kKept.
  return DiscardBusinessFolder(primary, folder) ? DeleteBusinessOutcome::kDeleted
                                                : DeleteBusinessOutcome::kKept;
}

std::string BusinessToShow(const std::string& primary, const std::string& active) {
  // An active folder without a company name falls back to the primary.
  return CompanyName(active).empty() ? primary : active;
}

}  // namespace zentil
