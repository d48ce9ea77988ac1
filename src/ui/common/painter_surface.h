// The Surface of printed receipts and reports: draws with QPainter on a
// QPrinter (a real printer through CUPS, or the print preview), in the
// printer's device units from the paper's top left. Helvetica is drawn with
// Nimbus Sans, whose widths are Helvetica's, so the page lays out as its PDF
// does. UI thread only.
#ifndef ZENTIL_UI_COMMON_PAINTER_SURFACE_H_
#define ZENTIL_UI_COMMON_PAINTER_SURFACE_H_

#include <QFont>
#include <QPainter>
#include <QPrinter>

#include "pdf/surface.h"

namespace zentil {

class PainterSurface : public Surface {
 public:
  // Starts painting on `printer` (full-page mode). ok() is false when the
  // print job could not start.
  explicit PainterSurface(QPrinter& printer);
  ~PainterSurface() override;  // ends the job
  PainterSurface(const PainterSurface&) = delete;
  PainterSurface& operator=(const PainterSurface&) = delete;

  bool ok() const { return ok_; }
  // Ends the job; false when it failed.
  bool Finish();

  int PageWidth() const override { return width_; }
  int PageHeight() const override { return height_; }
  int UnitsPerInch() const override { return units_per_inch_; }
  UnprintableMargins Unprintable() const override { return unprintable_; }
  void BeginPage() override;
  void EndPage() override;
  void SetFont(const SurfaceFont& font) override;
  void SetFillColour(double red, double green, double blue) override;
  double MeasureText(std::string_view text) override;
  bool DrawText(double x, double y, std::string_view text, double angle_degrees = 0) override;
  void DrawLine(double x1, double y1, double x2, double y2) override;
  bool DrawJpeg(const std::string& path, double x, double y, double width, double height) override;
  void NoteRaisedMargins(double min_sides_inches, double min_top_bottom_inches) override;

  // The smallest margins the printer allowed, when a layout had to raise one
  // (0 when none was raised).
  double raised_sides_inches() const { return raised_sides_; }
  double raised_top_bottom_inches() const { return raised_top_bottom_; }

 private:
  QPrinter& printer_;
  QPainter painter_;
  bool ok_ = false;
  bool finished_ = false;
  bool page_open_ = false;
  bool any_page_ = false;
  int width_ = 0;
  int height_ = 0;
  int units_per_inch_ = 72;
  UnprintableMargins unprintable_;
  SurfaceFont surface_font_;
  QFont font_;
  QColor fill_ = Qt::black;
  double raised_sides_ = 0;
  double raised_top_bottom_ = 0;
};

}  // namespace zentil

#endif  // ZENTIL_UI_COMMON_PAINTER_SURFACE_H_
