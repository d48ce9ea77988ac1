/*
 * Groups the cached summaries of the period's months by day number, moving each code and
 * salesperson key out of its summary. The cache spans whole months, so days outside the period and
 * unreadable dates are dropped.
 */
#include "today/day_index.h"

#include "sales/transaction_summaries.h"

namespace zentil {

std::map<int, std::vector<DayIndexRow>> TransactionsByDay(const std::string& table_path,
                                                          const ReportPeriod& period) {
  std::map<int, std::vector<DayIndexRow>> result;
  for (TransactionSummary& s :
       ReadTransactionSummaries(table_path, {period.start.Number(), period.end.Number()})) {
    const std::optional<ReportDay> day = ParseReportDay(s.date);
    if (!day || !InPeriod(period, *day)) continue;
    result[day->Number()].push_back({std::move(s.code), std::move(s.salesperson_key), s.total});
  }
  return result;
}

}  // namespace zentil
