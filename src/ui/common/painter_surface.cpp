/*
 * Draws receipts and reports through QPainter on a QPrinter, in device units measured from the
 * paper's top left corner. The constructor reads page size, resolution and the printer's minimum
 * margins, then begins the job. Drawing calls open a page on demand through BeginPage; EndPage
 * marks it done, and the next BeginPage asks the printer for a fresh sheet. Finish, also run by
 * the destructor, ends the job once and reports whether every step succeeded.
 */
#include "ui/common/painter_surface.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>

namespace zentil {
namespace {

QString ToQt(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString FamilyFor(const std::string& family) {
  QString name = QString::fromStdString(family);
  if (name.compare("Helvetica", Qt::CaseInsensitive) == 0 ||
      name.compare("Arial", Qt::CaseInsensitive) == 0) {
    // Helvetica and Arial are both replaced by Nimbus Sans; any other family name passes through
    // unchanged.
    return "Nimbus Sans";
  }
  return name;
}

}  // namespace

PainterSurface::PainterSurface(QPrinter& printer) : printer_(printer) {
  // Full-page mode puts the painter's origin at the paper corner rather than inside the printable
  // area.
  printer_.setFullPage(true);
  units_per_inch_ = printer_.resolution();
  QPageLayout layout = printer_.pageLayout();
  QRect page = layout.fullRectPixels(units_per_inch_);
  width_ = page.width();
  height_ = page.height();
  // Points are 1/72 inch: 18 points of margin at 600 units per inch become 150 units.
  double to_units = units_per_inch_ / 72.0;
  // The margins the printer reports it cannot reach, in points.
  QMarginsF points = layout.minimumMargins();
  // Margins are read again in points when the layout keeps other units, since the conversion above
  // assumes points.
  if (layout.units() != QPageLayout::Point) {
    QPageLayout in_points = layout;
    in_points.setUnits(QPageLayout::Point);
    points = in_points.minimumMargins();
  }
  unprintable_ = {
      static_cast<int>(points.left() * to_units), static_cast<int>(points.top() * to_units),
      static_cast<int>(points.right() * to_units), static_cast<int>(points.bottom() * to_units)};
  ok_ = painter_.begin(&printer_);
  if (ok_) painter_.setRenderHint(QPainter::Antialiasing);
  SetFont(SurfaceFont{});
}

PainterSurface::~PainterSurface() { Finish(); }

bool PainterSurface::Finish() {
  // Repeat calls, including the destructor's, return the first result without ending the job
  // again.
  if (finished_) return ok_;
  finished_ = true;
  // A failed end turns ok_ false, and a job that already failed stays failed.
  if (painter_.isActive()) ok_ = painter_.end() && ok_;
  return ok_;
}

void PainterSurface::BeginPage() {
  if (page_open_ || !ok_) return;
  // The page begun together with the painter needs no newPage; only later pages do.
  if (any_page_) ok_ = printer_.newPage() && ok_;
  page_open_ = true;
  // Each page starts again with the default font.
  SetFont(SurfaceFont{});
}

void PainterSurface::EndPage() {
  if (!page_open_) return;
  page_open_ = false;
  any_page_ = true;
}

void PainterSurface::SetFont(const SurfaceFont& font) {
  surface_font_ = font;
  font_ = QFont(FamilyFor(font.family));
  // Points are turned into device units by the printer's resolution, as the
  // PDF writer does.
  font_.setPointSizeF(font.size_points);
  font_.setBold(font.bold);
  font_.setItalic(font.italic);
  font_.setUnderline(font.underline);
  font_.setKerning(false);
  font_.setHintingPreference(QFont::PreferNoHinting);
  if (painter_.isActive()) painter_.setFont(font_);
}

void PainterSurface::SetFillColour(double red, double green, double blue) {
  fill_ = QColor::fromRgbF(static_cast<float>(red), static_cast<float>(green),
                           static_cast<float>(blue));
}

double PainterSurface::MeasureText(std::string_view text) {
  QFontMetricsF metrics(font_, &printer_);
  return metrics.horizontalAdvance(ToQt(text));
}

bool PainterSurface::DrawText(double x, double y, std::string_view text, double angle_degrees) {
  // Empty text draws nothing and reports false.
  if (text.empty() || !ok_) return false;
  BeginPage();
  // Font size in device units: 10 points at 600 units per inch gives about 83.3.
  double em = surface_font_.size_points * units_per_inch_ / 72.0;
  painter_.save();
  painter_.setFont(font_);
  painter_.setPen(fill_);
  painter_.translate(x, y);
  // QPainter turns clockwise for positive angles on a y-down page, so the sign makes positive
  // angles turn counterclockwise.
  painter_.rotate(-angle_degrees);
  // The text is drawn kTextAscent em below its origin, so y is not the baseline.
  painter_.drawText(QPointF(0, kTextAscent * em), ToQt(text));
  painter_.restore();
  return true;
}

void PainterSurface::DrawLine(double x1, double y1, double x2, double y2) {
  if (!ok_) return;
  BeginPage();
  painter_.save();
  painter_.setPen(QPen(Qt::black, units_per_inch_ / 72.0));  // one point wide, as in a PDF
  painter_.drawLine(QPointF(x1, y1), QPointF(x2, y2));
  painter_.restore();
}

bool PainterSurface::DrawJpeg(const std::string& path, double x, double y, double width,
                              double height) {
  QImage image;
  if (!ok_ || !image.load(QString::fromStdString(path), "JPEG")) return false;
  BeginPage();
  // A zero width or height means the image's own size in pixels.
  if (width == 0) width = image.width();
  if (height == 0) height = image.height();
  painter_.drawImage(QRectF(x, y, width, height), image);
  return true;
}

void PainterSurface::NoteRaisedMargins(double min_sides_inches, double min_top_bottom_inches) {
  raised_sides_ = min_sides_inches;
  raised_top_bottom_ = min_top_bottom_inches;
}

}  // namespace zentil
