// Blowfish block cipher (ECB on 8-byte blocks), keyed by a byte string as the
// standard key schedule does. Used by SecureText fields of records.
#ifndef ZENTIL_STORE_BLOWFISH_H_
#define ZENTIL_STORE_BLOWFISH_H_

#include <array>
#include <cstdint>
#include <string_view>

namespace zentil {

class Blowfish {
 public:
  Blowfish();  // keyed with nothing until SetKey
  void SetKey(std::string_view key_bytes);
  void Encrypt(uint32_t& left, uint32_t& right) const;
  void Decrypt(uint32_t& left, uint32_t& right) const;

 private:
  uint32_t F(uint32_t x) const;
  std::array<uint32_t, 18> p_;
  std::array<std::array<uint32_t, 256>, 4> s_;
};

}  // namespace zentil

#endif  // ZENTIL_STORE_BLOWFISH_H_
