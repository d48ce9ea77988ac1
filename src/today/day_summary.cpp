/*
 * Builds one day's sales figures and a fourteen-day trend from the sales and refunds tables, then
 * formats them as text. The thirteen earlier days use the day index totals alone, while the day
 * itself is read record by record to split it by hour, payment method and item. Refunds are
 * subtracted, and every sum saturates rather than wraps.
 */
#include "today/day_summary.h"

#include <algorithm>
#include <unordered_map>

#include "money/currency_format.h"
#include "money/number_format.h"
#include "reports/report.h"
#include "sales/transaction_record.h"
#include "store/record.h"
#include "store/table.h"
#include "today/day_index.h"

namespace zentil {

namespace {

ReportDay AddDays(const ReportDay& day, int days) {
  // Stepping from noon keeps a 23- or 25-hour day on the intended date.
  std::time_t t = day.Noon() + static_cast<std::time_t>(days) * 86400;
  return ReportDayOf(t);
}

int HourOf(const Record& r) {
  const std::string time = r.GetShortText(kTimeField);
  if (time.size() < 2 || time[0] < '0' || time[0] > '2' || time[1] < '0' || time[1] > '9') {
    return 12;  // no readable time: counted at noon, as the period rule does
  }
  // Two digits up to "29" are accepted, so the cap turns 24 to 29 into 23.
  return std::min(23, (time[0] - '0') * 10 + (time[1] - '0'));
}

}  // namespace

DaySummary BuildDaySummary(const std::string& folder, ReportDay day,
                           const std::string& salesperson_key) {
  DaySummary s;
  s.day = day;
  // Thirteen days back plus the day itself make a fourteen-day period.
  const ReportDay first = AddDays(day, -13);
  const ReportPeriod fortnight{first, day};
  std::unordered_map<int, Money> per_day;
  std::unordered_map<std::string, size_t> method_index;
  std::unordered_map<std::string, size_t> item_index;
  std::vector<TopItem> items;
  Money change = 0;
  Money rounding = 0;
  auto add_method = [&](const std::string& method, Money amount) {
    // Each method keeps the slot it first got, so by_method is in first-met order.
    auto [it, added] = method_index.emplace(method, s.by_method.size());
    if (added) s.by_method.emplace_back(method, 0);
    s.by_method[it->second].second = AddSaturating(s.by_method[it->second].second, amount);
  };
  auto mine = [&](const Record& r) {
    // An empty key takes every salesperson.
    return salesperson_key.empty() || r.GetShortText(kSalesPersonKeyField) == salesperson_key;
  };
  for (const bool refunds : {false, true}) {
    // Refunds count against the takings; every sum stops at the ends of the
    // range rather than wrap.
    auto take = [refunds](Money& sum, Money amount) {
      sum = refunds ? SubtractSaturating(sum, amount) : AddSaturating(sum, amount);
    };
    const std::string table = TablePath(folder, refunds ? kRefundsTable : kTransactionsTable);
    const auto by_day = TransactionsByDay(table, fortnight);
    for (const auto& [number, rows] : by_day) {
      if (number == day.Number()) continue;  // the day itself is read from its records below
      for (const DayIndexRow& row : rows) {
        // Index rows are filtered by their own salesperson key; an empty key takes all rows.
        if (salesperson_key.empty() || row.salesperson_key == salesperson_key) {
          take(per_day[number], row.total);
        }
      }
    }
    // The day's own figures come from its records, read whole; the index
    // only says which they are.
    const auto today = by_day.find(day.Number());
    // With no index rows for the day, its figures stay at zero for this table.
    if (today == by_day.end()) continue;
    // In code order, so the payment methods and equal items keep one order
    // from refresh to refresh.
    std::vector<DayIndexRow> rows = today->second;
    std::sort(rows.begin(), rows.end(), [](const DayIndexRow& a, const DayIndexRow& b) {
      return TransactionCodeLess(a.key, b.key);
    });
    Record r;
    for (const DayIndexRow& row : rows) {
      // The record's own date and salesperson, not the index row, decide whether it counts.
      if (!r.Open(table, row.key) || !InPeriod({day, day}, r) || !mine(r)) continue;
      const Money total = GetTotal(r);
      take(per_day[day.Number()], total);
      if (refunds) {
        ++s.refunds;
        s.refunds_total = AddSaturating(s.refunds_total, total);
      } else {
        ++s.sales;
        s.sales_total = AddSaturating(s.sales_total, total);
      }
      // HourOf always gives 0 to 23.
      take(s.hourly[static_cast<size_t>(HourOf(r))], total);
      const int pays = GetPayCount(r);
      auto add_payment = [&](int i) {
        // Because it starts at zero, take makes a refund's tendered amount negative.
        Money amount = 0;
        take(amount, GetAmountTendered(r, i));
        add_method(GetPaymentMethod(r, i), amount);
      };
      if (pays > 0) {
        for (int i = 0; i < pays; ++i) add_payment(i);
      } else {
        // A record with no payment count is read as one payment at index -1.
        add_payment(-1);
      }
      take(change, r.GetInt64(kChangeGivenField));
      take(rounding, r.GetInt64(kRoundingAmtField));
      // Only sales feed the top items.
      if (refunds) continue;
      const int lines = GetItemCount(r);
      for (int i = 0; i < lines; ++i) {
        if (IsCouponLine(r, i)) continue;
        Money value = 0, discounted = 0;
        LineValues(r, i, &value, &discounted);
        const std::string code = GetItemCode(r, i);
        auto [it, added] = item_index.emplace(code, items.size());
        if (added) items.push_back({code, GetItemDescription(r, i), 0});
        items[it->second].value = AddSaturating(items[it->second].value, discounted);
      }
    }
  }
  // Change and roundings are listed as negatives after the methods: 150 of change shows as -150.
  if (change != 0) s.by_method.emplace_back("Change Given", SubtractSaturating(0, change));
  if (rounding != 0) s.by_method.emplace_back("Roundings", SubtractSaturating(0, rounding));
  s.takings = SubtractSaturating(s.sales_total, s.refunds_total);
  // Rounded half away from zero: 1001 over 2 sales is 500.5, which gives 501.
  s.average_sale = s.sales == 0 ? 0
                                : RoundHalfAwayFromZero(static_cast<double>(s.sales_total) /
                                                        static_cast<double>(s.sales));
  // The stable sort keeps code order among equal values before the list is cut to five.
  std::stable_sort(items.begin(), items.end(),
                   [](const TopItem& a, const TopItem& b) { return a.value > b.value; });
  if (items.size() > 5) items.resize(5);
  s.top_items = std::move(items);
  // Days with no figures get zero from per_day; the size cap ends the walk even if the steps never
  // meet the day exactly.
  for (ReportDay d = first;; d = AddDays(d, 1)) {
    s.last_14_days.emplace_back(d, per_day[d.Number()]);
    if (d == day || s.last_14_days.size() >= 14) break;
  }
  return s;
}

std::string FormatDaySummary(const std::string& folder, const DaySummary& s) {
  const CurrencyFormat currency = LoadCurrencyFormat(folder);
  auto money = [&](Money m) { return FormatMoney(currency, m); };
  std::string out;
  out += "Date: " + s.day.Text() + "\n";
  out += "Sales: " + std::to_string(s.sales) + " (" + money(s.sales_total) + ")\n";
  out += "Refunds: " + std::to_string(s.refunds) + " (" + money(s.refunds_total) + ")\n";
  out += "Takings: " + money(s.takings) + "\n";
  out += "Average sale: " + money(s.average_sale) + "\n";
  for (const auto& [method, amount] : s.by_method) {
    out += "Payment " + method + ": " + money(amount) + "\n";
  }
  for (const TopItem& item : s.top_items)
    out += "Item " + item.code + ": " + money(item.value) + "\n";
  for (size_t h = 0; h < s.hourly.size(); ++h) {
    if (s.hourly[h] == 0) continue;
    char hour[8];
    // %.2zu pads to two digits, so hour 9 prints as 09:00.
    std::snprintf(hour, sizeof hour, "%.2zu:00", h);
    out += std::string("Hour ") + hour + ": " + money(s.hourly[h]) + "\n";
  }
  for (const auto& [d, amount] : s.last_14_days) {
    out += "Day " + d.Text() + ": " + money(amount) + "\n";
  }
  return out;
}

}  // namespace zentil
