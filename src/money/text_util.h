// Small UTF-8 helpers shared by the money code. Internal to src/money.
#ifndef ZENTIL_MONEY_TEXT_UTIL_H_
#define ZENTIL_MONEY_TEXT_UTIL_H_

#include <string>
#include <string_view>

#include "platform/utf16.h"

namespace zentil::money_internal {

// The first character (one UTF-8 sequence) of `text`, "" when empty.
inline std::string_view FirstChar(std::string_view text) {
  if (text.empty()) return text;
  unsigned char lead = static_cast<unsigned char>(text[0]);
  size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (length > text.size()) length = text.size();
  return text.substr(0, length);
}

// The first `count` characters of `text`, never splitting one.
inline std::string CutToChars(std::string_view text, size_t count) {
  return std::string(CutToUtf16Units(text, count));
}

inline size_t CharCount(std::string_view text) { return Utf16Length(text); }

}  // namespace zentil::money_internal

#endif  // ZENTIL_MONEY_TEXT_UTIL_H_
