// The drawing surface that receipts and reports are laid out on: a page
// measured in device units with the origin at the top left, text, lines and
// JPEG images. The PDF writer, the printer and the print preview implement it.
// A surface is used by one thread at a time.
#ifndef ZENTIL_PDF_SURFACE_H_
#define ZENTIL_PDF_SURFACE_H_

#include <string>
#include <string_view>

namespace zentil {

struct SurfaceFont {
  std::string family = "Helvetica";  // "Helvetica" and "Arial" name the same faces
  double size_points = 12;
  bool bold = false;
  bool italic = false;
  bool underline = false;

  bool operator==(const SurfaceFont&) const = default;
};

// Where text sits in its line, as fractions of the font's em (its size in
// device units): a text drawn at y has its baseline at y + kTextAscent * em,
// and a line of text takes kLineSpacing * em. Every surface places text this
// way, so printed pages and PDFs agree.
inline constexpr double kTextAscent = 0.905;
inline constexpr double kLineSpacing = 1.15;

// The parts of the page a printer cannot reach, in device units. All zero for
// a PDF or a preview.
struct UnprintableMargins {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

class Surface {
 public:
  virtual ~Surface() = default;

  // Page size in device units; the same for every page of a document.
  virtual int PageWidth() const = 0;
  virtual int PageHeight() const = 0;
  virtual int UnitsPerInch() const = 0;
  virtual UnprintableMargins Unprintable() const { return {}; }

  // Starts a page when none is open; drawing opens one by itself.
  virtual void BeginPage() = 0;
  // Closes the open page (a no-op when none is open).
  virtual void EndPage() = 0;

  virtual void SetFont(const SurfaceFont& font) = 0;
  // Red, green and blue from 0 to 1; black until set.
  virtual void SetFillColour(double red, double green, double blue) = 0;

  // Width of UTF-8 `text` in the current font, in device units.
  virtual double MeasureText(std::string_view text) = 0;
  // Draws UTF-8 `text` with its top-left corner at (x, y), rotated
  // counter-clockwise by `angle_degrees`. False when the text is empty.
  virtual bool DrawText(double x, double y, std::string_view text, double angle_degrees = 0) = 0;
  virtual void DrawLine(double x1, double y1, double x2, double y2) = 0;
  // Draws the JPEG file at `path`; a width or height of 0 takes the image's
  // own pixel size. False when the file is not a readable JPEG.
  virtual bool DrawJpeg(const std::string& path, double x, double y, double width,
                        double height) = 0;

  // Called by a layout that had to raise a margin to the unprintable offset,
  // with the smallest margins the printer allows, in inches; the print dialog
  // reports it.
  virtual void NoteRaisedMargins(double /*min_sides_inches*/, double /*min_top_bottom_inches*/) {}
};

}  // namespace zentil

#endif  // ZENTIL_PDF_SURFACE_H_
