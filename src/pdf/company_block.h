// The company block at the top of receipts and reports: the logo and the
// business's name, number, address and contact lines from Misc/Company.
// Layout code on one thread.
#ifndef ZENTIL_PDF_COMPANY_BLOCK_H_
#define ZENTIL_PDF_COMPANY_BLOCK_H_

#include <string>

#include "pdf/page_geometry.h"
#include "pdf/surface.h"

namespace zentil {

// Fields of the Misc/Company record.
inline constexpr char kCompanyNameKey[] = "Name";
inline constexpr char kCompanyNumberKey[] = "Number";
inline constexpr char kCompanyAddressKey[] = "Address";
inline constexpr char kCompanyContactKey[] = "Contact";
inline constexpr char kCompanyLogoKey[] = "LogoJpeg";  // path of a JPEG logo

struct CompanyInfo {
  std::string name;
  std::string number;
  std::string address;  // each of these may hold several lines
  std::string contact;
  std::string logo_jpeg;
};

CompanyInfo LoadCompanyInfo(const std::string& folder);

// How the block sits on the page.
struct CompanyBlockStyle {
  // A roll receipt: the logo spans the width between the margins and the
  // lines are centred. Otherwise the logo stands at the left margin,
  // `logo_height_inches` high, and the lines are left-aligned within the
  // left half of the page, beside a wide logo or below a narrow one.
  bool roll = false;
  double logo_height_inches = 0.75;
};

// Draws the block from `y` down within `box`; returns the y below its last
// line. A logo that cannot be read is skipped and the lines take its place.
double DrawCompanyBlock(Surface& surface, const PageBox& box, const CompanyInfo& company,
                        const CompanyBlockStyle& style, double y);

}  // namespace zentil

#endif  // ZENTIL_PDF_COMPANY_BLOCK_H_
