/*
 * Converts text between UTF-8 and UTF-16 little-endian held in byte strings, and cuts UTF-16 to a
 * unit count without splitting a surrogate pair. Bad input never stops a conversion: malformed
 * sequences, overlong forms, surrogate code points and values above 0x10FFFF become U+FFFD and
 * decoding goes on. PutUnit writes one 16-bit unit low byte first. PutUtf8 writes one code point
 * in one to four bytes.
 */
#include "app/utf16_bytes.h"

#include <cstdint>

namespace zentil {
namespace {

void PutUnit(std::string& out, uint32_t unit) {
  out.push_back(static_cast<char>(unit & 0xFF));
  out.push_back(static_cast<char>((unit >> 8) & 0xFF));
}

void PutUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

constexpr uint32_t kReplacement = 0xFFFD;

}  // namespace

std::string Utf8ToUtf16Le(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size() * 2);
  size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    uint32_t cp = kReplacement;
    size_t extra = 0;
    uint32_t min = 0;
    if (lead < 0x80) {
      cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      cp = lead & 0x1F, extra = 1, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      cp = lead & 0x0F, extra = 2, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      cp = lead & 0x07, extra = 3, min = 0x10000;
    } else {
      cp = kReplacement;
    }
    ++i;
    // A stray continuation byte or a lead of 0xF8 to 0xFF has extra 0 and is not ASCII. It fails
    // here and becomes one U+FFFD, consuming just that byte.
    bool ok = lead < 0x80 || extra > 0;
    for (size_t k = 0; ok && k < extra; ++k) {
      // A missing or wrong continuation byte is not consumed, so it starts the next sequence.
      if (i >= utf8.size() || (static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
      ++i;
    }
    // Example: C0 80 decodes to 0, below min 0x80, so the overlong form yields U+FFFD.
    if (!ok || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
    // Example: U+1F600 minus 0x10000 is 0xF600, giving the units D83D and DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      PutUnit(out, 0xD800 | (cp >> 10));
      PutUnit(out, 0xDC00 | (cp & 0x3FF));
    } else {
      PutUnit(out, cp);
    }
  }
  return out;
}

std::string CutUtf16Le(std::string_view bytes, size_t units) {
  // When the text already fits, only an odd trailing byte is dropped.
  if (bytes.size() / 2 <= units) return std::string(bytes.substr(0, bytes.size() / 2 * 2));
  size_t keep = units;
  if (keep > 0) {
    const auto last = static_cast<uint32_t>(static_cast<unsigned char>(bytes[2 * keep - 2])) |
                      (static_cast<uint32_t>(static_cast<unsigned char>(bytes[2 * keep - 1])) << 8);
    if (last >= 0xD800 && last <= 0xDBFF) --keep;  // a high surrogate without its pair
  }
  return std::string(bytes.substr(0, 2 * keep));
}

std::string Utf16LeToUtf8(std::string_view bytes, bool stop_at_zero) {
  std::string out;
  // An odd final byte is ignored.
  const size_t units = bytes.size() / 2;
  auto unit_at = [&](size_t k) {
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[2 * k])) |
           (static_cast<uint32_t>(static_cast<unsigned char>(bytes[2 * k + 1])) << 8);
  };
  for (size_t k = 0; k < units; ++k) {
    uint32_t unit = unit_at(k);
    // With stop_at_zero the input is read as zero-terminated. Without it, a zero unit is written
    // as a NUL byte.
    if (unit == 0 && stop_at_zero) break;
    // A high surrogate joins only with a directly following low surrogate. An unpaired half of
    // either kind falls through to U+FFFD.
    if (unit >= 0xD800 && unit <= 0xDBFF && k + 1 < units) {
      uint32_t low = unit_at(k + 1);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        PutUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        ++k;
        continue;
      }
    }
    if (unit >= 0xD800 && unit <= 0xDFFF) unit = kReplacement;
    PutUtf8(out, unit);
  }
  return out;
}

}  // namespace zentil
