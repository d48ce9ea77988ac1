/*
 * Measures any font with the Helvetica widths in device units; DrawJpeg succeeds only when the
 * frame header reads, as in PdfWriter, so a measuring run takes the same logo branch as drawing.
 */
#include "pdf/measure_surface.h"

#include "pdf/helvetica_metrics.h"
#include "pdf/jpeg_info.h"
#include "platform/win_ansi.h"

namespace zentil {

double MeasureSurface::MeasureText(std::string_view text) {
  return HelveticaWidth(ToWinAnsi(text), font_.bold, font_.italic) * 0.001 * font_.size_points *
         units_per_inch_ / 72.0;
}

bool MeasureSurface::DrawJpeg(const std::string& path, double, double, double, double) {
  JpegInfo info;
  return ReadJpegInfo(path, &info);
}

}  // namespace zentil
