// Enciphered text fields: the text as UTF-16LE with its terminator, padded
// to whole blocks, enciphered block by block and kept as Base64; and the key
// texts of the two kinds of records. Any thread.
#ifndef ZENTIL_STORE_SECURE_TEXT_H_
#define ZENTIL_STORE_SECURE_TEXT_H_

#include <memory>
#include <string>
#include <string_view>

#include "store/blowfish.h"

namespace zentil {

// The cipher key texts of SecureText fields. They are settings: the defaults
// are these texts, and ZENTIL_RECORD_CIPHER_KEY / ZENTIL_OPTIONS_CIPHER_KEY
// replace them for a shop that must.
std::string DefaultRecordCipherKey();  // "PLAINWrapCode" unless overridden
std::string OptionsRecordCipherKey();  // "SettingsFieldCipherWord" unless overridden

// The key schedule of a key text, made once per text and shared.
std::shared_ptr<const Blowfish> CipherFor(const std::string& key_text);

std::string EncipherText(const Blowfish& cipher, std::string_view text);
// "" for a stored value too short to hold a text.
std::string DecipherText(const Blowfish& cipher, std::string_view stored);

}  // namespace zentil

#endif  // ZENTIL_STORE_SECURE_TEXT_H_
