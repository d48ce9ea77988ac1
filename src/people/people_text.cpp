/*
 * Folds only A-Z to lower case, so UTF-8 sequences and every other byte must match exactly. Both
 * comparisons go through CompareIgnoringCase.
 */
#include "people/people_text.h"

#include <algorithm>

#include "platform/text.h"

namespace zentil::people_internal {

namespace {
char LowerChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LowerChar(c);
  return out;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return CompareIgnoringCase(a, b) == 0;
}

int CompareIgnoringCase(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = static_cast<unsigned char>(LowerChar(a[i]));
    const unsigned char y = static_cast<unsigned char>(LowerChar(b[i]));
    // Folded bytes compare as unsigned, so bytes from 0x80 sort after ASCII letters. When one text
    // is a prefix of the other, the shorter sorts first: "ab" before "abc".
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace zentil::people_internal
