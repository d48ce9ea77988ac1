// Text for a receipt printer's character tables: UTF-8 turned into the bytes
// of the single-byte code pages the printer holds, switched with ESC t where
// a line needs another page. Pure functions; any thread.
#ifndef ZENTIL_PRINTERS_ESCPOS_CODE_PAGE_H_
#define ZENTIL_PRINTERS_ESCPOS_CODE_PAGE_H_

#include <string>
#include <string_view>

namespace zentil {

// The ESC t numbers of the pages used, in the order they are tried: Western
// European with the euro sign first, then Cyrillic and Central European.
inline constexpr int kCodePageWestern = 16;  // Windows Latin 1
inline constexpr int kCodePageCyrillic = 17;
inline constexpr int kCodePageCentral = 18;

// Appends `utf8` to `out` as printer bytes: every character in the first page
// that holds it, preferring the page already selected (`*page`, -1 when none
// is known yet), with ESC t before each change; `*page` follows. Control
// characters become spaces. False, with `out` and `*page` untouched, when
// some character is in none of the pages.
bool EncodeEscPosText(std::string_view utf8, int* page, std::string* out);

// The number of characters in `utf8`: the columns it takes on a printer line.
size_t CharCount(std::string_view utf8);

}  // namespace zentil

#endif  // ZENTIL_PRINTERS_ESCPOS_CODE_PAGE_H_
