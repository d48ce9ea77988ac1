// UTF-8 text to and from the single-byte Windows Latin 1 code page used by PDF
// text and its font metrics, and by older spreadsheet exports. Pure functions; any thread.
#ifndef ZENTIL_PLATFORM_WIN_ANSI_H_
#define ZENTIL_PLATFORM_WIN_ANSI_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace zentil {

// One byte per character; characters the code page lacks become '?', and a
// malformed UTF-8 byte counts as Latin 1.
std::string ToWinAnsi(std::string_view utf8);

// Single-byte Windows Latin 1 text to UTF-8. The five bytes the code page
// leaves undefined become the control characters of the same value.
std::string FromWinAnsi(std::string_view bytes);

// The byte length of the UTF-8 character that starts at `text[0]` (1 for an
// empty or malformed start).
size_t Utf8CharLength(std::string_view text);

// The code point of the UTF-8 character that starts `text`, with its byte
// length in `*length` (a malformed byte is taken as Latin 1, length 1).
uint32_t Utf8CodePointAt(std::string_view text, size_t* length);

}  // namespace zentil

#endif  // ZENTIL_PLATFORM_WIN_ANSI_H_
