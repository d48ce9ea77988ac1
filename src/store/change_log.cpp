#include "store/change_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <string_view>

#include "platform/shared_file.h"
#include "store/append_log.h"
#include "store/table.h"

namespace zentil {

std::string ChangeLogPath(const std::string& table) { return table + "/.changes"; }

bool KeepsChangeLog(const std::string& table) {
  std::string_view path(table);
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  const std::string_view::size_type slash = path.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  return name == kTransactionsTable || name == kRefundsTable || name == kDraftsTable;
}

namespace {
thread_local bool t_defer_sync = false;
}  // namespace

DeferChangeLogSync::DeferChangeLogSync() : outer_(t_defer_sync) { t_defer_sync = true; }
DeferChangeLogSync::~DeferChangeLogSync() { t_defer_sync = outer_; }

void NoteRecordChanged(const std::string& table, const std::string& key) {
  if (!KeepsChangeLog(table)) return;
  const std::string path = ChangeLogPath(table);
  const bool durable = DurableWrites() && !t_defer_sync && !SyncBatch::Defer(path);
  if (AppendLog(path).Append(key + "\n", durable).ok) return;
  // The change is made but its line is not there: a reader must not trust
  // the log past this point.
  DistrustChangeLog(table);
}

void DistrustChangeLog(const std::string& table) {
  // A log moved aside reads as cut, so every reader checks the whole table
  // once and starts a new log.
  const std::string path = ChangeLogPath(table);
  const std::string aside = path + ".broken";
  if (rename(path.c_str(), aside.c_str()) == 0) unlink(aside.c_str());
}

}  // namespace zentil
