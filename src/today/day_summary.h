// The shop at a glance: one day's figures (sales, refunds, takings, average
// sale, takings by payment method, the best-selling items, takings per hour)
// and the takings of the fourteen days up to it, with the reports' period
// rule and totals. Reads the data folder; any thread (the window computes it
// off the user-interface thread).
#ifndef ZENTIL_TODAY_DAY_SUMMARY_H_
#define ZENTIL_TODAY_DAY_SUMMARY_H_

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "money/money.h"
#include "reports/report_period.h"
#include "today/day_index.h"

namespace zentil {

// One of the day's best-selling items: its code, the description it was sold
// under (of its first line that day) and its value after discounts.
struct TopItem {
  std::string code;
  std::string description;
  Money value = 0;

  bool operator==(const TopItem&) const = default;
};

struct DaySummary {
  ReportDay day;
  int sales = 0;
  int refunds = 0;
  Money sales_total = 0;
  Money refunds_total = 0;
  Money takings = 0;       // sales less refunds
  Money average_sale = 0;  // sales total / number of sales, rounded half away from zero
  // Per method: what sales took in less what refunds paid back, in order of
  // first use; change given and roundings are taken off as their own rows.
  std::vector<std::pair<std::string, Money>> by_method;
  std::vector<TopItem> top_items;                         // by value, at most 5
  std::array<Money, 24> hourly{};                         // takings by hour of the day
  std::vector<std::pair<ReportDay, Money>> last_14_days;  // oldest first, the day itself last
};

// The figures of `day`; with `salesperson_key` set, only that salesperson's
// sales and refunds count. The day's records are read whole; the days
// before it come from the summary cache's months of the fortnight.
DaySummary BuildDaySummary(const std::string& folder, ReportDay day,
                           const std::string& salesperson_key = "");

// The figures as text lines for scripts, money as the business formats it.
std::string FormatDaySummary(const std::string& folder, const DaySummary& summary);

}  // namespace zentil

#endif  // ZENTIL_TODAY_DAY_SUMMARY_H_
