// The stored sales or refunds of a transactions table grouped by day, kept in
// memory so that the day summary reads only the records of the day it shows.
// Derived data only: it is filled from the lists' summary cache (where every
// entry is checked against its record file), checked again whenever the
// table's folder changed since, and a process without one builds it. Any
// thread; each table's index has its own lock.
#ifndef ZENTIL_TODAY_DAY_INDEX_H_
#define ZENTIL_TODAY_DAY_INDEX_H_

#include <map>
#include <string>
#include <vector>

#include "money/money.h"
#include "reports/report_period.h"

namespace zentil {

struct DayIndexRow {
  std::string key;
  std::string salesperson_key;
  Money total = 0;
};

// How fresh the rows must be.
enum class DayIndexCheck {
  // Checked against the records when the table's folder changed since the
  // last check (another till stored, replaced or deleted a record).
  kRecords,
  // As last checked plus the changes this process noted; a first use checks.
  kNoted,
};

// The rows of every record of the table at `table_path` whose date lies in
// `period`, by ReportDay::Number(); records without a readable date are in
// no period.
std::map<int, std::vector<DayIndexRow>> TransactionsByDay(const std::string& table_path,
                                                          const ReportPeriod& period,
                                                          DayIndexCheck check);

// This process stored, replaced or deleted the record `key` of the table:
// the index takes it at once, without checking the whole folder.
void NoteTransactionChanged(const std::string& table_path, const std::string& key);

}  // namespace zentil

#endif  // ZENTIL_TODAY_DAY_INDEX_H_
