// The stored sales or refunds of a transactions table grouped by day, for the
// day summary: read from the summary cache's months of the period only (see
// sales/transaction_summaries.h), so the cost follows the period asked for,
// not the length of the history. Any thread.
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

// The rows of every record of the table at `table_path` whose date lies in
// `period`, by ReportDay::Number(); records without a readable date are in
// no period.
std::map<int, std::vector<DayIndexRow>> TransactionsByDay(const std::string& table_path,
                                                          const ReportPeriod& period);

}  // namespace zentil

#endif  // ZENTIL_TODAY_DAY_INDEX_H_
