// A Surface that draws nothing: it measures text with the Helvetica metrics
// a PDF uses, so a layout can be run once to learn its size. One thread.
#ifndef ZENTIL_PDF_MEASURE_SURFACE_H_
#define ZENTIL_PDF_MEASURE_SURFACE_H_

#include "pdf/surface.h"

namespace zentil {

class MeasureSurface : public Surface {
 public:
  MeasureSurface(int width, int height, int units_per_inch)
      : width_(width), height_(height), units_per_inch_(units_per_inch) {}

  int PageWidth() const override { return width_; }
  int PageHeight() const override { return height_; }
  int UnitsPerInch() const override { return units_per_inch_; }
  void BeginPage() override {}
  void EndPage() override { ++pages_; }
  void SetFont(const SurfaceFont& font) override { font_ = font; }
  void SetFillColour(double, double, double) override {}
  double MeasureText(std::string_view text) override;
  bool DrawText(double, double, std::string_view text, double = 0) override {
    return !text.empty();
  }
  void DrawLine(double, double, double, double) override {}
  bool DrawJpeg(const std::string& path, double, double, double, double) override;

  int pages() const { return pages_; }

 private:
  int width_;
  int height_;
  int units_per_inch_;
  int pages_ = 0;
  SurfaceFont font_;
};

}  // namespace zentil

#endif  // ZENTIL_PDF_MEASURE_SURFACE_H_
