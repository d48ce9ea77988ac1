// Fitting text into a width and wrapping it into lines, measured on any
// Surface with its current font. Used by the receipt and report layouts.
#ifndef ZENTIL_PDF_TEXT_FIT_H_
#define ZENTIL_PDF_TEXT_FIT_H_

#include <string>
#include <string_view>
#include <vector>

#include "pdf/surface.h"

namespace zentil {

// How many bytes of UTF-8 `text` go on one line of `max_width`: the whole text
// when it fits, else the longest prefix that fits (whole characters), ended
// early after a CR or LF (and after a CR LF or LF CR pair), and shortened back
// to its last space when it would end inside a word. Without a space it is 0
// when `whole_words`, else the prefix. 0 also when not one character fits.
size_t FitText(Surface& surface, std::string_view text, double max_width, bool whole_words);

// `text` broken into lines of at most `max_width`: at line ends, then at
// spaces, and inside a word only when the word alone is wider than the line.
// Line ends and the spaces a break falls on are not kept. Empty text gives
// no lines.
std::vector<std::string> WrapText(Surface& surface, std::string_view text, double max_width);

}  // namespace zentil

#endif  // ZENTIL_PDF_TEXT_FIT_H_
