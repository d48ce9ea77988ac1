// What the main window's "Today" panel shows, worked out from a day summary:
// the figures as text (money as the business formats it) and the bars of its
// two charts. Administrators see the whole shop; a salesperson sees only his
// own count and takings. Pure; any thread.
#ifndef ZENTIL_TODAY_TODAY_VIEW_H_
#define ZENTIL_TODAY_TODAY_VIEW_H_

#include <string>
#include <utility>
#include <vector>

#include "money/currency_format.h"
#include "today/day_summary.h"

namespace zentil {

struct ChartBars {
  std::string title;
  std::vector<std::string> categories;
  std::vector<double> values;  // in major units of the currency
  int highlighted = -1;        // the bar of the day shown; -1 for none
};

using FigureLines = std::vector<std::pair<std::string, std::string>>;  // caption, value

struct TodayView {
  std::string title;      // "Today"
  FigureLines figures;    // counts, takings, average sale
  FigureLines methods;    // takings per payment method
  FigureLines top_items;  // the best-selling items by value, by description
  bool charts = false;    // administrators only
  ChartBars hourly;       // "08" to "17", widened to every hour that took money
  ChartBars days;         // the fourteen days, oldest first, the day itself highlighted
};

// `administrator` false gives a salesperson's view: `summary` must then be
// built for his key.
TodayView BuildTodayView(const DaySummary& summary, const CurrencyFormat& currency,
                         bool administrator);

}  // namespace zentil

#endif  // ZENTIL_TODAY_TODAY_VIEW_H_
