// Advance widths of the four standard Helvetica faces (regular, bold,
// oblique, bold oblique) for the Windows Latin 1 codes, used to measure text
// the way a PDF viewer will draw it. Any thread.
#ifndef ZENTIL_PDF_HELVETICA_METRICS_H_
#define ZENTIL_PDF_HELVETICA_METRICS_H_

#include <cstdint>
#include <string_view>

namespace zentil {

// The face's 256 widths in thousandths of an em.
const uint16_t* HelveticaWidths(bool bold, bool italic);
// The summed widths of single-byte text, in thousandths of an em.
double HelveticaWidth(std::string_view win_ansi, bool bold, bool italic);

}  // namespace zentil

#endif  // ZENTIL_PDF_HELVETICA_METRICS_H_
