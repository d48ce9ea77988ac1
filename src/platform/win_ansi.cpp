/*
 * Converts between UTF-8 and a single-byte code page in which bytes below 0x80 and from 0xA0 stand
 * for the code point of the same value, and bytes 0x80 to 0x9F go through kHighControls. UTF-8 is
 * read with DecodeUtf8; a byte it rejects becomes the code point of its own value.
 */
#include "platform/win_ansi.h"

#include <cstdint>

#include "platform/utf16.h"

namespace zentil {
namespace {

// Unicode code points of the bytes 0x80..0x9F; 0 where the code page has none.
constexpr uint16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char ByteFor(uint32_t code_point) {
  if (code_point < 0x80 || (code_point >= 0xA0 && code_point <= 0xFF)) {
    return static_cast<char>(code_point);
  }
  for (int i = 0; i < 32; ++i) {
    // A linear search over 32 entries. Zero entries mark bytes with no character and are never
    // matched, so a code point found nowhere falls to '?'.
    if (kHighControls[i] != 0 && kHighControls[i] == code_point) return static_cast<char>(0x80 + i);
  }
  return '?';
}

}  // namespace

size_t Utf8CharLength(std::string_view text) {
  size_t length;
  Utf8CodePointAt(text, &length);
  return length;
}

uint32_t Utf8CodePointAt(std::string_view text, size_t* length) {
  *length = 1;
  if (text.empty()) return 0;
  char32_t code_point;
  const size_t decoded = DecodeUtf8(text, 0, &code_point);
  if (decoded == 0) return static_cast<unsigned char>(text[0]);  // a stray byte taken as Latin 1
  *length = decoded;
  return code_point;
}

std::string ToWinAnsi(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  size_t pos = 0;
  while (pos < utf8.size()) {
    size_t length;
    // Utf8CodePointAt always reports a length of at least 1, so the loop moves forward on every
    // byte, malformed ones included.
    out.push_back(ByteFor(Utf8CodePointAt(utf8.substr(pos), &length)));
    pos += length;
  }
  return out;
}

std::string FromWinAnsi(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  for (char c : bytes) {
    uint32_t code_point = static_cast<unsigned char>(c);
    // A byte from 0x80 to 0x9F with a zero entry keeps its own value and comes out as the C1
    // control of that number.
    if (code_point >= 0x80 && code_point < 0xA0 && kHighControls[code_point - 0x80] != 0) {
      code_point = kHighControls[code_point - 0x80];
    }
    AppendUtf8(code_point, &out);
  }
  return out;
}

}  // namespace zentil
