/*
 * Turns margins in inches into a box in device units, raised where the printer cannot reach, and
 * turns point sizes into device heights for layout.
 */
#include "pdf/page_geometry.h"

#include <algorithm>
#include <cmath>

namespace zentil {

PageBox MarginBox(Surface& surface, double sides_inches, double top_bottom_inches,
                  double paper_width_inches) {
  PageBox box;
  box.units_per_inch = surface.UnitsPerInch();
  double page_width = surface.PageWidth();
  // On an A4 surface at 72 units per inch, a 3-inch roll gives min(595, 216) = 216.
  if (paper_width_inches > 0) {
    page_width = std::min(page_width, paper_width_inches * box.units_per_inch);
  }
  UnprintableMargins unprintable = surface.Unprintable();
  double sides = sides_inches * box.units_per_inch;
  double top_bottom = top_bottom_inches * box.units_per_inch;
  double left = std::max<double>(sides, unprintable.left);
  double right = std::max<double>(sides, unprintable.right);
  double top = std::max<double>(top_bottom, unprintable.top);
  double bottom = std::max<double>(top_bottom, unprintable.bottom);
  if (left != sides || right != sides || top != top_bottom || bottom != top_bottom) {
    double upi = box.units_per_inch;
    // The surface is told the larger unprintable offset of each pair in inches, not the margins
    // that result.
    surface.NoteRaisedMargins(std::max(unprintable.left, unprintable.right) / upi,
                              std::max(unprintable.top, unprintable.bottom) / upi);
  }
  box.left = left;
  // Clamped so that margins wider than the page give an empty box rather than a negative width.
  box.right = std::max(left, page_width - right);
  box.top = top;
  box.bottom = std::max(top, surface.PageHeight() - bottom);
  return box;
}

SurfaceFont DocumentFont(double points, bool bold) {
  SurfaceFont font;
  font.family = "Helvetica";
  font.size_points = points;
  font.bold = bold;
  return font;
}

int FontHeight(int units_per_inch, double points) {
  // 10 points at 600 units per inch is 83.33; adding 0.5 and flooring gives 83.
  return static_cast<int>(std::floor(units_per_inch * points / 72.0 + 0.5));
}

double LineHeight(int units_per_inch, double points) {
  return FontHeight(units_per_inch, points) * kLineSpacing;
}

}  // namespace zentil
