#include "platform/utf.h"

namespace zentil {
namespace {

// Length in bytes of the UTF-8 sequence that starts with `lead` (1 for a stray
// continuation byte, which then counts as one unit of its own).
size_t SequenceLength(unsigned char lead) {
  if (lead < 0xC0) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return 4;
}

}  // namespace

size_t Utf16Length(std::string_view utf8) {
  size_t units = 0;
  for (size_t i = 0; i < utf8.size();) {
    size_t len = SequenceLength(static_cast<unsigned char>(utf8[i]));
    units += len == 4 ? 2 : 1;
    i += len;
  }
  return units;
}

std::string CutToUtf16Units(std::string_view utf8, size_t units) {
  size_t used = 0;
  size_t i = 0;
  while (i < utf8.size()) {
    size_t len = SequenceLength(static_cast<unsigned char>(utf8[i]));
    size_t cost = len == 4 ? 2 : 1;
    if (used + cost > units || i + len > utf8.size()) break;
    used += cost;
    i += len;
  }
  return std::string(utf8.substr(0, i));
}

}  // namespace zentil
