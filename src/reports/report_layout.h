// The printed page of a report, the same for printer, preview and PDF: the
// title, the period and summary lines against the right margin, the company
// block at the top left, then the table over as many pages as it needs, with
// "Page %d" at the foot of every page when there is more than one. Layout code
// on one thread.
#ifndef ZENTIL_REPORTS_REPORT_LAYOUT_H_
#define ZENTIL_REPORTS_REPORT_LAYOUT_H_

#include <functional>
#include <string>

#include "pdf/surface.h"
#include "reports/report.h"

namespace zentil {

// The page margins of Misc/Options, in inches.
struct ReportMargins {
  double sides = 0.75;
  double top_bottom = 0.75;
};
ReportMargins LoadReportMargins(const std::string& folder);

// Draws the company block with its top-left corner at (left, top) within
// `max_width`; returns the y below it. Empty: no company block.
using CompanyBlockDrawer =
    std::function<double(Surface& surface, double left, double top, double max_width)>;

// Lays `report` out on `surface`; returns the number of pages drawn.
int DrawReport(Surface& surface, const Report& report, const ReportMargins& margins,
               const CompanyBlockDrawer& company = {});

}  // namespace zentil

#endif  // ZENTIL_REPORTS_REPORT_LAYOUT_H_
