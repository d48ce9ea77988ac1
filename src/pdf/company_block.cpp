/*
 * Loads the company name, number, address, contact and optional JPEG logo from the Misc table and
 * draws them as a header block starting at y. The logo is drawn first, and whether it was drawn,
 * and its shape, decide where the text lines go. In roll style the logo fills the box width with
 * centred text below it. Otherwise the logo has a fixed height and the text goes below or beside
 * it. The returned value is the lowest point used, for placing what follows.
 */
#include "pdf/company_block.h"

#include <algorithm>

#include "pdf/jpeg_info.h"
#include "pdf/text_fit.h"
#include "store/record.h"
#include "store/table.h"

namespace zentil {

CompanyInfo LoadCompanyInfo(const std::string& folder) {
  CompanyInfo info;
  Record record;
  // Without the company record every field stays empty, and DrawCompanyBlock then returns y
  // unchanged.
  if (!record.Open(TablePath(folder, kMiscTable), kCompanyRecord)) return info;
  info.name = record.GetText(kCompanyNameKey);
  info.number = record.GetText(kCompanyNumberKey);
  info.address = record.GetText(kCompanyAddressKey);
  info.contact = record.GetText(kCompanyContactKey);
  info.logo_jpeg = record.GetShortText(kCompanyLogoKey);
  return info;
}

double DrawCompanyBlock(Surface& surface, const PageBox& box, const CompanyInfo& company,
                        const CompanyBlockStyle& style, double y) {
  double text_left = box.left;
  double text_top = y;
  double logo_bottom = y;
  JpegInfo logo;
  if (!company.logo_jpeg.empty() && ReadJpegInfo(company.logo_jpeg, &logo)) {
    if (style.roll) {
      double width = box.Width();
      // The height keeps the aspect ratio: a 300×100 logo in a 3-inch box is 1 inch tall.
      double height = width * logo.height / logo.width;
      if (surface.DrawJpeg(company.logo_jpeg, box.left, y, width, height)) {
        logo_bottom = y + height;
        text_top = logo_bottom + box.Inches(0.1);
      }
    } else {
      double height = box.Inches(style.logo_height_inches);
      double width = height * logo.width / logo.height;
      if (surface.DrawJpeg(company.logo_jpeg, box.left, y, width, height)) {
        logo_bottom = y + height;
        // At a 1-inch height, a 1.5-inch-wide logo counts as narrow and the text goes below it. A
        // 2.5-inch-wide logo counts as wide, and the text starts 2.7 inches from the left.
        if (2 * height >= width) {
          text_top = logo_bottom + box.Inches(0.1);  // a narrow logo: lines below it
        } else {
          text_left = box.left + width + box.Inches(0.2);  // a wide one: lines beside it
        }
      }
    }
  }

  double area_left = style.roll ? box.left : text_left;
  // In page style the text area ends at half the box width but never left of text_left. The width
  // is kept at least 1 so that wrapping has room.
  double area_right = style.roll ? box.right : std::max(box.left + box.HalfWidth(), text_left);
  double area_width = std::max(1.0, area_right - area_left);
  double line_y = text_top;
  auto draw_lines = [&](const std::string& text, bool bold) {
    if (text.empty()) return;
    surface.SetFont(DocumentFont(11, bold));
    double height = LineHeight(box.units_per_inch, 11);
    for (const std::string& line : WrapText(surface, text, area_width)) {
      double x = area_left;
      if (style.roll) x += std::max(0.0, (area_width - surface.MeasureText(line)) / 2);
      surface.DrawText(x, line_y, line);
      line_y += height;
    }
  };
  draw_lines(company.name, true);
  draw_lines(company.number, false);
  draw_lines(company.address, false);
  draw_lines(company.contact, false);
  // A tall logo beside short text still pushes the next content below the logo.
  return std::max(line_y, logo_bottom);
}

}  // namespace zentil
