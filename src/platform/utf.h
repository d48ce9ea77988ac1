// UTF-8 text measured and cut the way the program's limits count: in UTF-16
// code units (a character outside the basic plane counts two).
#ifndef ZENTIL_PLATFORM_UTF_H_
#define ZENTIL_PLATFORM_UTF_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace zentil {

// The number of UTF-16 code units of a UTF-8 text.
size_t Utf16Length(std::string_view utf8);

// The longest prefix of `utf8` that has at most `units` UTF-16 code units,
// never splitting a character.
std::string CutToUtf16Units(std::string_view utf8, size_t units);

}  // namespace zentil

#endif  // ZENTIL_PLATFORM_UTF_H_
