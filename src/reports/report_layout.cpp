/*
 * Lays out a finished Report on a Surface: a bold title at the top right, the period and summary
 * lines in a column beside an optional company block on the left, then a table whose rows may wrap
 * and run over several pages. DrawReport measures every row and assigns it a page before painting
 * any, so the page count is known before the first page ends and a page footer is drawn only when
 * there are two or more. Margins come from LoadReportMargins and are raised to what the surface
 * can print.
 */
#include "reports/report_layout.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "store/record.h"
#include "store/table.h"

namespace zentil {

namespace {

constexpr double kTitlePoints = 18;
constexpr double kHeaderPoints = 11;
constexpr double kTablePoints = 10;
constexpr double kCellPaddingInches = 0.04;

SurfaceFont Helvetica(double points, bool bold = false) {
  SurfaceFont f;
  f.family = "Helvetica";
  f.size_points = points;
  f.bold = bold;
  return f;
}

// At 1440 units per inch a 10-point line is 1440 × 10 / 72 × 1.2 = 240 units.
double LineHeight(const Surface& s, double points) {
  // The height of a line of text: the font size plus a fifth for leading.
  return s.UnitsPerInch() * points / 72.0 * 1.2;
}

// `text` broken into lines that fit `width` (at spaces where possible).
std::vector<std::string> Wrap(Surface& s, const std::string& text, double width) {
  std::vector<std::string> lines;
  // Empty text still gives one empty line, so an empty cell takes one line of row height.
  if (text.empty()) return {""};
  if (s.MeasureText(text) <= width) return {text};
  std::string rest = text;
  while (!rest.empty()) {
    if (s.MeasureText(rest) <= width) {
      lines.push_back(rest);
      break;
    }
    // The longest prefix of whole UTF-8 characters that fits.
    size_t fit = 0;
    for (size_t i = 1; i <= rest.size(); ++i) {
      // Continuation bytes are skipped as cut points, so a line never ends inside a UTF-8
      // character.
      if (i < rest.size() && (static_cast<unsigned char>(rest[i]) & 0xC0) == 0x80) continue;
      if (s.MeasureText(std::string_view(rest).substr(0, i)) > width) break;
      fit = i;
    }
    if (fit == 0) {  // not even one character fits: it goes on a line of its own
      fit = 1;
      while (fit < rest.size() && (static_cast<unsigned char>(rest[fit]) & 0xC0) == 0x80) ++fit;
    }
    size_t cut = fit;
    // The cut moves back to the last space at or before the fitting length; a space at position 0
    // is ignored so no line comes out empty. With "ab cd" where "ab c" fits, the line is "ab" and
    // the rest "cd" once its one leading space is dropped.
    const size_t space = rest.rfind(' ', fit);
    if (space != std::string::npos && space > 0) cut = space;
    lines.push_back(rest.substr(0, cut));
    rest = rest.substr(cut);
    if (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
  }
  return lines;
}

}  // namespace

ReportMargins LoadReportMargins(const std::string& folder) {
  ReportMargins m;
  Record options;
  // If the options record cannot be opened, the ReportMargins defaults stand.
  if (options.Open(TablePath(folder, kMiscTable), kOptionsRecord)) {
    m.sides = options.GetDouble("MarginSides", m.sides);
    m.top_bottom = options.GetDouble("MarginTopBottom", m.top_bottom);
  }
  // The negated range test also rejects NaN; a margin outside 0 up to 5 inches falls back to 0.75
  // inch.
  if (!(m.sides >= 0 && m.sides < 5)) m.sides = 0.75;
  if (!(m.top_bottom >= 0 && m.top_bottom < 5)) m.top_bottom = 0.75;
  return m;
}

int DrawReport(Surface& s, const Report& report, const ReportMargins& margins,
               const CompanyBlockDrawer& company) {
  const double inch = s.UnitsPerInch();
  const UnprintableMargins edge = s.Unprintable();
  // A margin the printer cannot reach is raised to what it can.
  const double left = std::max(margins.sides * inch, static_cast<double>(edge.left));
  const double right =
      s.PageWidth() - std::max(margins.sides * inch, static_cast<double>(edge.right));
  const double top = std::max(margins.top_bottom * inch, static_cast<double>(edge.top));
  const double bottom =
      s.PageHeight() - std::max(margins.top_bottom * inch, static_cast<double>(edge.bottom));
  const double width = right - left;
  const double half = width / 2;

  s.BeginPage();
  // Title, right-aligned at the top margin.
  s.SetFont(Helvetica(kTitlePoints, true));
  const double title_width = s.MeasureText(report.title);
  s.DrawText(right - title_width, top, report.title);
  double header_top = top;
  // A title wider than half the printable width would reach the header column, so that column and
  // the company block start one title line lower.
  if (title_width > half) header_top = top + LineHeight(s, kTitlePoints);

  // Period and summary lines in a column against the right margin.
  std::vector<std::string> lines;
  if (!report.period_line.empty()) lines.push_back(report.period_line);
  if (!report.caption1.empty() || !report.value1.empty()) {
    lines.push_back(report.caption1 + " " + report.value1);
  }
  if (!report.caption2.empty() || !report.value2.empty()) {
    lines.push_back(report.caption2 + " " + report.value2);
  }
  s.SetFont(Helvetica(kHeaderPoints));
  double column_width = 0;
  for (const std::string& l : lines) column_width = std::max(column_width, s.MeasureText(l));
  // The header column is as wide as its widest line but never more than half the width; longer
  // lines wrap.
  column_width = std::min(column_width, half);
  double y = header_top + 0.3 * inch;
  for (const std::string& l : lines) {
    for (const std::string& part : Wrap(s, l, column_width)) {
      s.DrawText(right - column_width, y, part);
      y += LineHeight(s, kHeaderPoints);
    }
  }
  const double right_bottom = y;
  double left_bottom = header_top;
  // The drawer gets the left margin, the header top and half the width and returns where its block
  // ends; the table starts half an inch below whichever side ends lower.
  if (company) left_bottom = company(s, left, header_top, half);
  y = std::max(left_bottom, right_bottom) + 0.5 * inch;

  // Column widths: nominal or the widest text, padded, scaled to the width.
  const size_t columns = report.columns.size();
  const double padding = kCellPaddingInches * inch;
  std::vector<double> widths(columns, 0);
  for (size_t c = 0; c < columns; ++c) {
    const ReportColumn& col = report.columns[c];
    // An auto-width column fits its bold caption and every row's cell, summary rows included,
    // measured in the table font.
    if (col.auto_width) {
      s.SetFont(Helvetica(kTablePoints, true));
      double widest = s.MeasureText(col.caption);
      s.SetFont(Helvetica(kTablePoints));
      for (const ReportRow& row : report.rows) {
        if (c < row.cells.size()) widest = std::max(widest, s.MeasureText(row.cells[c]));
      }
      widths[c] = widest;
    } else {
      // A nominal width of 12 is 12 × 10 / 144, about 0.83 inch.
      widths[c] = col.width * inch * 10.0 / 144.0;
    }
    widths[c] += 2 * padding;
  }
  double total = 0;
  for (double w : widths) total += w;
  if (total > 0) {
    // Widths are scaled up or down so the columns fill the printable width exactly; with no
    // columns the total is 0 and nothing is scaled.
    for (double& w : widths) w = w * width / total;
  }

  int pages = 1;
  const double row_gap = 0.02 * inch;
  // Only measures: each cell wraps to its inner width, at least 1 unit, and the row's height is
  // its tallest cell's line count times the line height, plus the gap.
  auto draw_row = [&](const std::vector<std::string>& cells, bool bold) {
    s.SetFont(Helvetica(kTablePoints, bold));
    std::vector<std::vector<std::string>> wrapped(columns);
    size_t height_lines = 1;
    for (size_t c = 0; c < columns; ++c) {
      const std::string& text = c < cells.size() ? cells[c] : std::string();
      wrapped[c] = Wrap(s, text, std::max(1.0, widths[c] - 2 * padding));
      height_lines = std::max(height_lines, wrapped[c].size());
    }
    const double line = LineHeight(s, kTablePoints);
    const double height = static_cast<double>(height_lines) * line + row_gap;
    return std::make_pair(std::move(wrapped), height);
  };
  auto paint = [&](const std::vector<std::vector<std::string>>& wrapped, double row_top) {
    double x = left;
    const double line = LineHeight(s, kTablePoints);
    for (size_t c = 0; c < columns; ++c) {
      double ly = row_top;
      for (const std::string& part : wrapped[c]) {
        const double inner = widths[c] - 2 * padding;
        double tx = x + padding;
        if (report.columns[c].align != kColumnAlignLeft) {
          const double w = s.MeasureText(part);
          // Right-aligned text ends at the inner right edge; centred text starts half the spare
          // space in.
          tx += report.columns[c].align == kColumnAlignRight ? inner - w : (inner - w) / 2;
        }
        s.DrawText(tx, ly, part);
        ly += line;
      }
      x += widths[c];
    }
  };

  std::vector<std::string> captions;
  for (const ReportColumn& col : report.columns) captions.push_back(col.caption);
  // Plain variables, not a structured binding: the lambdas below capture them.
  const auto caption_row = draw_row(captions, true);
  const auto& caption_cells = caption_row.first;
  const double caption_height = caption_row.second;

  // Rows are measured first so that the page count is known before the
  // first page is finished.
  struct Laid {
    std::vector<std::vector<std::string>> cells;
    double height;
    int page;
  };
  std::vector<Laid> laid;
  laid.reserve(report.rows.size());
  const double table_top = y;
  double at = table_top + caption_height + row_gap;
  for (const ReportRow& row : report.rows) {
    auto [wrapped, height] = draw_row(row.cells, false);
    // A row moves on only when it crosses the bottom and its page already holds a row, so a row
    // taller than a page goes alone on a page instead of leaving one empty.
    if (at + height > bottom && at > top + caption_height + row_gap) {
      ++pages;
      // Later pages start the table at the top margin, with only the caption row above it.
      at = top + caption_height + row_gap;
    }
    laid.push_back(Laid{std::move(wrapped), height, pages});
    at += height;
  }

  auto header = [&](double where) {
    s.SetFont(Helvetica(kTablePoints, true));
    paint(caption_cells, where);
    const double rule = where + caption_height - row_gap / 2;
    s.DrawLine(left, rule, right, rule);
    return where + caption_height + row_gap;
  };
  auto foot = [&](int page) {
    if (pages < 2) return;
    s.SetFont(Helvetica(kTablePoints));
    const std::string text = "Page " + std::to_string(page);
    // Centred on the whole page, one line plus 0.25 inch above its bottom edge.
    s.DrawText((s.PageWidth() - s.MeasureText(text)) / 2,
               s.PageHeight() - 0.25 * inch - LineHeight(s, kTablePoints), text);
  };
  y = header(table_top);
  int page = 1;
  s.SetFont(Helvetica(kTablePoints));
  for (const Laid& row : laid) {
    if (row.page != page) {
      foot(page);
      s.EndPage();
      s.BeginPage();
      page = row.page;
      y = header(top);
      // header leaves the bold font set, so the table font is restored before the next row.
      s.SetFont(Helvetica(kTablePoints));
    }
    paint(row.cells, y);
    y += row.height;
  }
  foot(page);
  s.EndPage();
  return pages;
}

}  // namespace zentil
