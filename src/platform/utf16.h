// Measuring and converting UTF-8 text in UTF-16 code units, the unit in which
// the record format limits names, keys and paths. Pure functions; any thread.
#ifndef ZENTIL_PLATFORM_UTF16_H_
#define ZENTIL_PLATFORM_UTF16_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace zentil {

// Length of UTF-8 text in UTF-16 code units (a four-byte sequence counts 2).
size_t Utf16Length(std::string_view utf8);

// The longest prefix of valid UTF-8 text that fits in `units` UTF-16 code
// units; a character that would not fit whole is left out.
std::string_view CutToUtf16Units(std::string_view utf8, size_t units);

// Replaces every invalid UTF-8 sequence with U+FFFD, as the platform's
// converter does. Valid text is returned unchanged.
std::string RepairUtf8(std::string_view bytes);
bool IsValidUtf8(std::string_view bytes);

// Decodes the character at `pos` of UTF-8 text into `*code_point`: its length
// in bytes, or 0 when the bytes there are not a valid sequence (overlong,
// surrogate, cut short or past U+10FFFF).
size_t DecodeUtf8(std::string_view utf8, size_t pos, char32_t* code_point);
// Appends one code point as UTF-8.
void AppendUtf8(char32_t code_point, std::string* out);

// UTF-8 <-> UTF-16 (host order code units). Invalid input becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

}  // namespace zentil

#endif  // ZENTIL_PLATFORM_UTF16_H_
