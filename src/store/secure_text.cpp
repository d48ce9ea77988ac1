/*
 * Converts text fields to and from an enciphered Base64 form. EncipherText writes the UTF-16 units
 * low byte first, adds a two-byte terminator, pads with zeros to whole eight-byte blocks and
 * enciphers each block as two little-endian 32-bit halves; DecipherText reverses those steps.
 * CipherFor keeps one key schedule per key text behind a mutex, and the key getters let
 * environment variables replace the built-in texts.
 */
#include "store/secure_text.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/base64.h"
#include "platform/utf16.h"

namespace zentil {
namespace {

std::string EnvOr(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  // An unset and an empty variable both give the fallback.
  return value != nullptr && *value != '\0' ? value : fallback;
}

uint32_t LoadLe32(const char* p) {
  auto b = [&](int i) { return static_cast<uint32_t>(static_cast<uint8_t>(p[i])); };
  // Byte 0 is the low byte: bytes 01 02 03 04 load as 0x04030201.
  return b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24;
}

void StoreLe32(uint32_t v, char* p) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

std::string DefaultRecordCipherKey() { return EnvOr("ZENTIL_RECORD_CIPHER_KEY", "PLAINWrapCode"); }

std::string OptionsRecordCipherKey() {
  return EnvOr("ZENTIL_OPTIONS_CIPHER_KEY", "SettingsFieldCipherWord");
}

// Key schedules are made once per key text and shared.
std::shared_ptr<const Blowfish> CipherFor(const std::string& key_text) {
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<const Blowfish>> cache;
  std::lock_guard<std::mutex> lock(mutex);
  // A new text gets an empty slot that is filled before the lock is dropped, so one schedule is
  // built per text.
  auto& slot = cache[key_text];
  if (!slot) {
    auto cipher = std::make_shared<Blowfish>();
    // The schedule takes as many bytes of the UTF-8 text as the key has characters.
    size_t length = std::min(Utf16Length(key_text), key_text.size());
    cipher->SetKey(std::string_view(key_text).substr(0, length));
    slot = std::move(cipher);
  }
  return slot;
}

std::string DecipherText(const Blowfish& cipher, std::string_view stored) {
  std::string bytes = DecodeBase64(stored);
  if (bytes.size() < 2) return "";
  // A tail shorter than eight bytes stays as decoded.
  for (size_t i = 0; i + 8 <= bytes.size(); i += 8) {
    uint32_t left = LoadLe32(&bytes[i]);
    uint32_t right = LoadLe32(&bytes[i + 4]);
    cipher.Decrypt(left, right);
    StoreLe32(left, &bytes[i]);
    StoreLe32(right, &bytes[i + 4]);
  }
  std::u16string units(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i) {
    units[i] = static_cast<char16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                     static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
  }
  // Zeroing the last unit ends the text even if no terminator came through; c_str then stops at
  // the first zero unit, so the padding is dropped.
  units.back() = u'\0';
  return Utf16ToUtf8(std::u16string_view(units.c_str()));
}

std::string EncipherText(const Blowfish& cipher, std::string_view text) {
  std::u16string units = Utf8ToUtf16(text);
  std::string bytes;
  bytes.reserve((units.size() + 1) * 2 + 8);
  for (char16_t unit : units) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  bytes.append(2, '\0');
  // Example: "ab" is 4 bytes, 6 with the terminator, padded to 8, which is one block.
  bytes.resize((bytes.size() + 7) / 8 * 8, '\0');
  for (size_t i = 0; i < bytes.size(); i += 8) {
    uint32_t left = LoadLe32(&bytes[i]);
    uint32_t right = LoadLe32(&bytes[i + 4]);
    cipher.Encrypt(left, right);
    StoreLe32(left, &bytes[i]);
    StoreLe32(right, &bytes[i + 4]);
  }
  return EncodeBase64(bytes);
}

}  // namespace zentil
