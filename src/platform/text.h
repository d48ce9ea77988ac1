// Plain-text helpers every layer shares. Any thread.
#ifndef ZENTIL_PLATFORM_TEXT_H_
#define ZENTIL_PLATFORM_TEXT_H_

#include <string>
#include <string_view>

namespace zentil {

// `text` without the spaces, tabs, line and page breaks at either end.
std::string_view Trim(std::string_view text);
std::string Trim(const std::string& text);

// A to Z lowered, every other byte kept (UTF-8 sequences pass through): the one
// letter-case folding of codes, names and settings.
std::string LowerAscii(std::string_view text);
// Equal when only the letter case of A to Z differs.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);
// A three-way comparison ignoring the letter case of A to Z.
int CompareIgnoringCase(std::string_view a, std::string_view b);

}  // namespace zentil

#endif  // ZENTIL_PLATFORM_TEXT_H_
