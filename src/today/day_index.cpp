#include "today/day_index.h"

#include <sys/stat.h>

#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "sales/transaction_record.h"
#include "sales/transaction_summaries.h"
#include "store/record.h"

namespace zentil {
namespace {

// A record is only ever created, replaced or removed by a rename or an
// unlink in its table's folder, never written in place, so any change to the
// table moves the folder's modification time.
struct FolderStamp {
  unsigned long long inode = 0;
  long long mtime_ns = 0;
  bool operator==(const FolderStamp&) const = default;
};

std::optional<FolderStamp> StampOf(const std::string& folder) {
  struct stat st;
  if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  return FolderStamp{static_cast<unsigned long long>(st.st_ino),
                     static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
}

// A folder time this close to the clock may be shared by a change made just
// after the check (file times move in coarse steps), so such a check is not
// trusted and the next use checks again.
constexpr long long kRacyNanoseconds = 2'000'000'000LL;

bool Settled(const FolderStamp& stamp) {
  std::timespec now{};
  std::timespec_get(&now, TIME_UTC);
  const long long now_ns = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
  return now_ns - stamp.mtime_ns > kRacyNanoseconds;
}

struct TableIndex {
  std::mutex mutex;
  bool built = false;
  std::optional<FolderStamp> checked;  // the folder as last checked; unset: check at next use
  struct Day {
    ReportDay day;
    std::unordered_map<std::string, DayIndexRow> rows;
  };
  std::map<int, Day> by_day;  // by ReportDay::Number()
  std::unordered_map<std::string, int> day_of_key;

  void Put(const ReportDay& day, DayIndexRow row) {
    Remove(row.key);
    day_of_key[row.key] = day.Number();
    Day& entry = by_day[day.Number()];
    entry.day = day;
    std::string key = row.key;
    entry.rows[key] = std::move(row);
  }
  void Remove(const std::string& key) {
    auto found = day_of_key.find(key);
    if (found == day_of_key.end()) return;
    auto day = by_day.find(found->second);
    if (day != by_day.end()) {
      day->second.rows.erase(key);
      if (day->second.rows.empty()) by_day.erase(day);
    }
    day_of_key.erase(found);
  }

  void Check(const std::string& table_path) {
    // A missing folder (no refund yet) holds nothing and stamps as zero.
    const std::optional<FolderStamp> found = StampOf(table_path);
    const FolderStamp stamp = found.value_or(FolderStamp{});
    if (built && checked == stamp) return;
    // Stamped before the folder is read: a change made meanwhile leaves a
    // stamp that no longer matches, so the next check reads again.
    by_day.clear();
    day_of_key.clear();
    built = true;
    if (!found) {
      checked = stamp;
      return;
    }
    for (TransactionSummary& s : ReadTransactionSummaries(table_path)) {
      const std::optional<ReportDay> day = ParseReportDay(s.date);
      if (!day) continue;
      Put(*day, {std::move(s.code), std::move(s.salesperson_key), s.total});
    }
    checked = Settled(stamp) ? std::optional<FolderStamp>(stamp) : std::nullopt;
  }
};

std::mutex tables_mutex;

TableIndex& IndexOf(const std::string& table_path) {
  static auto* tables = new std::unordered_map<std::string, std::unique_ptr<TableIndex>>();
  std::lock_guard<std::mutex> lock(tables_mutex);
  std::unique_ptr<TableIndex>& index = (*tables)[table_path];
  if (!index) index = std::make_unique<TableIndex>();
  return *index;
}

}  // namespace

std::map<int, std::vector<DayIndexRow>> TransactionsByDay(const std::string& table_path,
                                                          const ReportPeriod& period,
                                                          DayIndexCheck check) {
  TableIndex& index = IndexOf(table_path);
  std::lock_guard<std::mutex> lock(index.mutex);
  if (check == DayIndexCheck::kRecords || !index.built) index.Check(table_path);
  std::map<int, std::vector<DayIndexRow>> result;
  for (auto it = index.by_day.lower_bound(period.start.Number());
       it != index.by_day.end() && it->first <= period.end.Number(); ++it) {
    if (!InPeriod(period, it->second.day)) continue;
    std::vector<DayIndexRow>& rows = result[it->first];
    rows.reserve(it->second.rows.size());
    for (const auto& [key, row] : it->second.rows) rows.push_back(row);
  }
  return result;
}

void NoteTransactionChanged(const std::string& table_path, const std::string& key) {
  TableIndex& index = IndexOf(table_path);
  std::lock_guard<std::mutex> lock(index.mutex);
  if (!index.built) return;  // the first use reads the whole table anyway
  Record record;
  std::optional<ReportDay> day;
  if (record.Open(table_path, key)) day = ParseReportDay(record.GetShortText(kDateField));
  if (!day) {
    index.Remove(key);
    return;
  }
  index.Put(*day, {key, record.GetShortText(kSalesPersonKeyField), GetTotal(record)});
}

}  // namespace zentil
