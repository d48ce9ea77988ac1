/*
 * Decodes and encodes single UTF-8 code points, and on that measures, cuts, checks, repairs and
 * converts text to and from UTF-16. DecodeUtf8 is the one validator: CutToUtf16Units, RepairUtf8
 * and Utf8ToUtf16 step past a 0 from it as one bad byte, and IsValidUtf8 stops at it. AppendUtf8
 * writes code points back out; Utf16Length counts bytes without decoding.
 */
#include "platform/utf16.h"

#include <cstdint>

namespace zentil {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

size_t DecodeUtf8(std::string_view s, size_t pos, char32_t* out) {
  auto byte = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
  uint8_t b0 = byte(pos);
  if (b0 < 0x80) {
    *out = b0;
    return 1;
  }
  size_t length;
  char32_t cp;
  char32_t min;
  // 0xC0 and 0xC1 are refused because they could only start overlong two-byte forms. Lone
  // continuation bytes and 0xF5 and up also fall to the failure branch.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2, cp = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3, cp = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (pos + length > s.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    uint8_t b = byte(pos + i);
    if ((b & 0xC0) != 0x80) return 0;
    // Example: E2 82 AC gives 0x2, then 0x82, then 0x20AC, which is at least 0x800, so the length
    // is 3.
    cp = (cp << 6) | (b & 0x3F);
  }
  // The min test rejects overlong forms such as E0 80 80, which would give 0 in three bytes;
  // surrogate values have no UTF-8 form.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  *out = cp;
  return length;
}

void AppendUtf8(char32_t cp, std::string* out) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

size_t Utf16Length(std::string_view utf8) {
  size_t units = 0;
  for (char c : utf8) {
    uint8_t b = static_cast<uint8_t>(c);
    if ((b & 0xC0) != 0x80) ++units;  // a lead or ASCII byte starts a character
    if (b >= 0xF0) ++units;           // four-byte sequences are surrogate pairs
  }
  return units;
}

std::string_view CutToUtf16Units(std::string_view utf8, size_t units) {
  if (utf8.size() <= units) return utf8;  // every unit is at least one byte
  size_t pos = 0;
  size_t used = 0;
  while (pos < utf8.size()) {
    char32_t cp;
    size_t length = DecodeUtf8(utf8, pos, &cp);
    // A character beyond the basic plane costs 2 units. A byte that does not decode costs 1 and is
    // stepped over alone, like the single U+FFFD that Utf8ToUtf16 makes of it.
    size_t need = cp >= 0x10000 && length != 0 ? 2 : 1;
    if (length == 0) length = 1;
    // With units 3, 'a' followed by a four-byte character uses 1 + 2 = 3 and fits, but a further
    // 'b' would need 4 and the loop stops there.
    if (used + need > units) break;
    used += need;
    pos += length;
  }
  return utf8.substr(0, pos);
}

bool IsValidUtf8(std::string_view bytes) {
  size_t pos = 0;
  while (pos < bytes.size()) {
    if (static_cast<uint8_t>(bytes[pos]) < 0x80) {
      ++pos;
      continue;
    }
    char32_t cp;
    size_t length = DecodeUtf8(bytes, pos, &cp);
    if (length == 0) return false;
    pos += length;
  }
  return true;
}

std::string RepairUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  size_t pos = 0;
  while (pos < bytes.size()) {
    char32_t cp;
    size_t length = DecodeUtf8(bytes, pos, &cp);
    // Each undecodable byte is replaced on its own. A three-byte sequence cut to two bytes at the
    // end therefore yields two U+FFFD.
    if (length == 0) {
      AppendUtf8(kReplacement, &out);
      ++pos;
    } else {
      out.append(bytes.substr(pos, length));
      pos += length;
    }
  }
  return out;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  size_t pos = 0;
  while (pos < utf8.size()) {
    char32_t cp;
    size_t length = DecodeUtf8(utf8, pos, &cp);
    if (length == 0) {
      cp = kReplacement;
      length = 1;
    }
    pos += length;
    // Example: U+1F600 less 0x10000 is 0xF600, which gives 0xD800 + 0x3D = 0xD83D, then 0xDC00 +
    // 0x200 = 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (size_t i = 0; i < utf16.size(); ++i) {
    char32_t cp = utf16[i];
    // A high surrogate is joined only with a low one right after it. Any other surrogate unit,
    // alone or out of order, becomes U+FFFD.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = kReplacement;
    }
    AppendUtf8(cp, &out);
  }
  return out;
}

}  // namespace zentil
