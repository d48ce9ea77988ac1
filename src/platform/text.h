// Plain-text helpers every layer shares. Any thread.
#ifndef ZENTIL_PLATFORM_TEXT_H_
#define ZENTIL_PLATFORM_TEXT_H_

#include <string>
#include <string_view>

namespace zentil {

// `text` without the spaces, tabs, line and page breaks at either end.
std::string_view Trim(std::string_view text);
std::string Trim(const std::string& text);

}  // namespace zentil

#endif  // ZENTIL_PLATFORM_TEXT_H_
