/*
 * Builds the "Today" screen from a day summary, with every amount formatted by the business's
 * currency format. A non-administrator sees only their own sales count and takings. An
 * administrator also gets sales and refund totals, the lists by payment method and by top item,
 * and two charts. One chart has a bar for each hourly entry and the other covers the last 14 days,
 * with the summary's own day highlighted.
 */
#include "documents/today_view.h"

#include <cstdio>

#include "money/number_format.h"

namespace zentil {
namespace {

double MajorUnits(Money amount, const CurrencyFormat& currency) {
  // Chart values are in major units: 1250 with a factor of 100 gives 12.5.
  return static_cast<double>(amount) / static_cast<double>(MinorUnitFactor(currency));
}

// A short day label in the business's date order, without the year.
std::string DayLabel(const ReportDay& day, const CurrencyFormat& currency) {
  const std::string& separator = currency.date_separator;
  char text[32];
  // Order 1 is day first, unpadded (7 March gives "7/3" with a "/" separator). Order 2 is month
  // first and zero-padded ("03/07"). Any other value is month first, unpadded ("3/7").
  if (currency.date_order == 1) {
    std::snprintf(text, sizeof text, "%d%s%d", day.day, separator.c_str(), day.month);
  } else if (currency.date_order == 2) {
    std::snprintf(text, sizeof text, "%.2d%s%.2d", day.month, separator.c_str(), day.day);
  } else {
    std::snprintf(text, sizeof text, "%d%s%d", day.month, separator.c_str(), day.day);
  }
  return text;
}

}  // namespace

TodayView BuildTodayView(const DaySummary& s, const CurrencyFormat& currency, bool administrator) {
  auto money = [&](Money amount) { return FormatMoney(currency, amount); };
  TodayView view;
  view.title = "Today";
  // Returns before the lists and charts are filled, so `charts` is not set here.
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
  for (const auto& [code, amount] : s.top_items) view.top_items.emplace_back(code, money(amount));
  view.charts = true;
  view.hourly.title = "Takings per hour";
  for (size_t hour = 0; hour < s.hourly.size(); ++hour) {
    char label[8];
    // Pads to at least two digits: hour 5 becomes "05".
    std::snprintf(label, sizeof label, "%.2zu", hour);
    view.hourly.categories.push_back(label);
    view.hourly.values.push_back(MajorUnits(s.hourly[hour], currency));
  }
  view.days.title = "Takings of the last 14 days";
  for (const auto& [day, amount] : s.last_14_days) {
    // The index the day's entry is about to take. If no entry matches `s.day`, `highlighted` keeps
    // its default.
    if (day == s.day) view.days.highlighted = static_cast<int>(view.days.categories.size());
    view.days.categories.push_back(DayLabel(day, currency));
    view.days.values.push_back(MajorUnits(amount, currency));
  }
  return view;
}

}  // namespace zentil
