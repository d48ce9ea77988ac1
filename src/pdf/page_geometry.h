// The page a document is laid out on: margins in device units (raised to what
// the printer can reach), the Helvetica fonts of documents and their line
// heights. Shared by receipts and reports.
#ifndef ZENTIL_PDF_PAGE_GEOMETRY_H_
#define ZENTIL_PDF_PAGE_GEOMETRY_H_

#include "pdf/surface.h"

namespace zentil {

// The area between the margins, in device units from the page's top left.
struct PageBox {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
  int units_per_inch = 72;

  double Width() const { return right - left; }
  // Half of the width between the margins.
  double HalfWidth() const { return (right - left) / 2; }
  double Inches(double inches) const { return inches * units_per_inch; }
};

// The margin box of `surface` for side and top-bottom margins in inches. A
// positive `paper_width_inches` narrows the page to a roll of that width.
// A margin below the printer's unprintable offset is raised to it, and the
// surface is told with NoteRaisedMargins.
PageBox MarginBox(Surface& surface, double sides_inches, double top_bottom_inches,
                  double paper_width_inches = 0);

// Helvetica at `points`, regular or bold.
SurfaceFont DocumentFont(double points, bool bold = false);
// A point size as a device height: units per inch x size / 72, plus 0.5,
// rounded down.
int FontHeight(int units_per_inch, double points);
// The height one line of text takes at that size.
double LineHeight(int units_per_inch, double points);

}  // namespace zentil

#endif  // ZENTIL_PDF_PAGE_GEOMETRY_H_
