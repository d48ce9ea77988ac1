#include "today/today_view.h"

#include <algorithm>
#include <cstdio>

#include "money/number_format.h"

namespace zentil {
namespace {

constexpr size_t kFirstChartHour = 8;
constexpr size_t kLastChartHour = 17;

double MajorUnits(Money amount, const CurrencyFormat& currency) {
  return static_cast<double>(amount) / static_cast<double>(MinorUnitFactor(currency));
}

}  // namespace

TodayView BuildTodayView(const DaySummary& s, const CurrencyFormat& currency, bool administrator) {
  auto money = [&](Money amount) { return FormatMoney(currency, amount); };
  TodayView view;
  view.title = "Today";
  if (!administrator) {
    view.figures = {{"Your sales", std::to_string(s.sales)}, {"Your takings", money(s.takings)}};
    return view;
  }
  view.figures = {
      {"Sales", std::to_string(s.sales) + " (" + money(s.sales_total) + ")"},
      {"Refunds", std::to_string(s.refunds) + " (" + money(s.refunds_total) + ")"},
      {"Takings", money(s.takings)},
      {"Average sale", money(s.average_sale)},
  };
  for (const auto& [method, amount] : s.by_method) view.methods.emplace_back(method, money(amount));
  // Best sellers by the description they were sold under; a line without
  // one (a manual item left blank) shows its code.
  for (const TopItem& item : s.top_items) {
    view.top_items.emplace_back(item.description.empty() ? item.code : item.description,
                                money(item.value));
  }
  view.charts = true;
  view.hourly.title = "Takings per hour";
  // The shop's usual hours, widened to any hour that took money: 24 bars
  // leave no room for their labels.
  size_t first = kFirstChartHour, last = kLastChartHour;
  for (size_t hour = 0; hour < s.hourly.size(); ++hour) {
    if (s.hourly[hour] == 0) continue;
    first = std::min(first, hour);
    last = std::max(last, hour);
  }
  for (size_t hour = first; hour <= last; ++hour) {
    char label[8];
    std::snprintf(label, sizeof label, "%.2zu", hour);
    view.hourly.categories.push_back(label);
    view.hourly.values.push_back(MajorUnits(s.hourly[hour], currency));
  }
  view.days.title = "Takings of the last 14 days";
  for (const auto& [day, amount] : s.last_14_days) {
    if (day == s.day) view.days.highlighted = static_cast<int>(view.days.categories.size());
    // The day of the month alone: fourteen dates side by side leave room
    // for two digits each, and the highlighted bar is today.
    view.days.categories.push_back(std::to_string(day.day));
    view.days.values.push_back(MajorUnits(amount, currency));
  }
  return view;
}

}  // namespace zentil
