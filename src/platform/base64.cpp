/*
 * Standard Base64 encoding packs each three input bytes into 24 bits and writes four alphabet
 * characters, using '=' for the positions a short final group lacks. Decoding keeps a running bit
 * buffer, adds six bits per alphabet character and emits a byte whenever eight are available.
 */
#include "platform/base64.h"

#include <cstdint>
#include <cstring>

namespace zentil {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

std::string EncodeBase64(std::string_view bytes, bool wrap) {
  std::string out;
  // Four characters per started group of three, two per CR LF (one for every 57 input bytes, which
  // make 76 characters), plus slack: 58 bytes reserve 80 + 2 + 2 = 84.
  out.reserve((bytes.size() + 2) / 3 * 4 + bytes.size() / 57 * 2 + 2);
  size_t line = 0;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    // Bytes missing from a final group stay zero; one leftover byte gives two characters then
    // "==".
    uint32_t v = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
    if (i + 1 < bytes.size()) {
      v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    }
    if (i + 2 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 2]);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kAlphabet[v & 63] : '=';
    line += 4;
    // Lines stay within the 76 characters mail servers accept.
    if (wrap && line == 76 && i + 3 < bytes.size()) {
      out += "\r\n";
      line = 0;
    }
  }
  return out;
}

std::string DecodeBase64(std::string_view text) {
  std::string out;
  uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    // Everything from the first '=' onward is ignored.
    if (c == '=') break;
    // strchr would find the terminating NUL of the alphabet, so '\0' is excluded explicitly.
    const char* hit = c != '\0' ? std::strchr(kAlphabet, c) : nullptr;
    if (hit == nullptr) continue;
    bits = bits << 6 | static_cast<uint32_t>(hit - kAlphabet);
    count += 6;
    // Four characters give 24 bits and three bytes; two characters give 12 bits, one byte, and the
    // last 4 bits are dropped.
    if (count >= 8) {
      count -= 8;
      out.push_back(static_cast<char>((bits >> count) & 0xFF));
    }
  }
  return out;
}

}  // namespace zentil
