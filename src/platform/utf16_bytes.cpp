/*
 * Converts between UTF-8 strings and UTF-16LE byte strings by way of the u16string converters in
 * utf16.h. Each code unit is packed or unpacked as low byte then high byte. CutUtf16Le cuts such
 * bytes to a count of code units.
 */
#include "platform/utf16_bytes.h"

#include <cstdint>

#include "platform/utf16.h"

namespace zentil {
namespace {

void PutUnit(std::string& out, uint32_t unit) {
  out.push_back(static_cast<char>(unit & 0xFF));
  out.push_back(static_cast<char>((unit >> 8) & 0xFF));
}

}  // namespace

std::string Utf8ToUtf16Le(std::string_view utf8) {
  const std::u16string units = Utf8ToUtf16(utf8);
  std::string out;
  out.reserve(units.size() * 2);
  for (char16_t unit : units) PutUnit(out, unit);
  return out;
}

std::string CutUtf16Le(std::string_view bytes, size_t units) {
  // Already within the limit: the text is returned whole, trimmed to an even length so that an odd
  // last byte is dropped.
  if (bytes.size() / 2 <= units) return std::string(bytes.substr(0, bytes.size() / 2 * 2));
  size_t keep = units;
  if (keep > 0) {
    // Reads the last kept unit from bytes 2*keep-2 (low) and 2*keep-1 (high). With units 0 nothing
    // is read and the result is empty.
    const auto last = static_cast<uint32_t>(static_cast<unsigned char>(bytes[2 * keep - 2])) |
                      (static_cast<uint32_t>(static_cast<unsigned char>(bytes[2 * keep - 1])) << 8);
    if (last >= 0xD800 && last <= 0xDBFF) --keep;  // a high surrogate without its pair
  }
  return std::string(bytes.substr(0, 2 * keep));
}

std::string Utf16LeToUtf8(std::string_view bytes, bool stop_at_zero) {
  std::u16string units;
  units.reserve(bytes.size() / 2);
  for (size_t k = 0; k + 1 < bytes.size(); k += 2) {
    const auto unit = static_cast<char16_t>(static_cast<unsigned char>(bytes[k]) |
                                            (static_cast<unsigned char>(bytes[k + 1]) << 8));
    if (unit == 0 && stop_at_zero) break;
    units.push_back(unit);
  }
  return Utf16ToUtf8(units);
}

}  // namespace zentil
