/*
 * Turns passwords into salted PBKDF2-HMAC-SHA256 texts and checks typed passwords against them,
 * using base64 for salt and hash and constant-time comparisons. SetStaffPassword and
 * CheckStaffPassword apply these to a Staff record's two password fields. The hash field wins
 * whenever it is non-empty; the older enciphered field is read only as a fallback and is deleted
 * whenever a hash is written. New hashes take their count from PasswordHashIterations, while a
 * check takes it from the stored text, and both are bounded by kMaxVerifyIterations.
 */
#include "people/password.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <charconv>
#include <vector>

#include "people/staff.h"
#include "store/record.h"
#include "store/table.h"

namespace zentil {

namespace {

constexpr char kScheme[] = "pbkdf2-sha256";
constexpr size_t kSaltBytes = 16;
constexpr size_t kHashBytes = 32;
// A hand-edited record must not make a logon spin for minutes.
constexpr long kMaxVerifyIterations = 10000000;

std::string Base64Encode(const unsigned char* data, size_t size) {
  // Each started group of three bytes becomes four characters, padding included: the 16-byte salt
  // gives 4 * 6 = 24 characters and the 32-byte hash gives 4 * 11 = 44.
  std::string out(4 * ((size + 2) / 3), '\0');
  const int n =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, static_cast<int>(size));
  out.resize(n < 0 ? 0 : static_cast<size_t>(n));
  return out;
}

// Strict base64 with padding; false on anything else.
bool Base64Decode(std::string_view text, std::vector<unsigned char>* out) {
  if (text.empty() || text.size() % 4 != 0) return false;
  for (char c : text) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '+' || c == '/' || c == '=';
    if (!ok) return false;
  }
  out->assign(3 * text.size() / 4, 0);
  const int n = EVP_DecodeBlock(out->data(), reinterpret_cast<const unsigned char*>(text.data()),
                                static_cast<int>(text.size()));
  if (n < 0) return false;
  // EVP_DecodeBlock reports three bytes for every four characters, with padding counted, so one
  // byte is dropped per trailing '='. A 24-character salt ending in "==" yields 18 - 2 = 16 bytes.
  size_t size = static_cast<size_t>(n);
  if (text.back() == '=') --size;
  if (text.size() >= 2 && text[text.size() - 2] == '=') --size;
  out->resize(size);
  return true;
}

bool Derive(std::string_view password, const unsigned char* salt, size_t salt_size, int iterations,
            unsigned char* out, size_t out_size) {
  return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt,
                           static_cast<int>(salt_size), iterations, EVP_sha256(),
                           static_cast<int>(out_size), out) == 1;
}

// Equal-length digests so the comparison does not depend on where texts differ.
bool SameTextConstantTime(std::string_view a, std::string_view b) {
  unsigned char da[SHA256_DIGEST_LENGTH];
  unsigned char db[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(a.data()), a.size(), da);
  SHA256(reinterpret_cast<const unsigned char*>(b.data()), b.size(), db);
  return CRYPTO_memcmp(da, db, sizeof(da)) == 0;
}

}  // namespace

int PasswordHashIterations(const std::string& folder) {
  Record security;
  if (!security.Open(TablePath(folder, kMiscTable), "Security")) return kPasswordHashIterations;
  const long long count = security.GetInt64("PasswordHashIterations");
  security.Close();
  // Out-of-range counts fall back to the default rather than being clamped: 500 gives 600000, and
  // so does 20000000, because a check would refuse a hash above kMaxVerifyIterations.
  if (count < kMinPasswordHashIterations || count > kMaxVerifyIterations) {
    return kPasswordHashIterations;
  }
  return static_cast<int>(count);
}

std::string HashPassword(std::string_view password, int iterations) {
  // Every failure here, including a count below 1, yields "", which SetStaffPassword reports as
  // not stored.
  if (iterations < 1) return "";
  unsigned char salt[kSaltBytes];
  if (RAND_bytes(salt, sizeof(salt)) != 1) return "";
  unsigned char hash[kHashBytes];
  if (!Derive(password, salt, sizeof(salt), iterations, hash, sizeof(hash))) return "";
  std::string out = kScheme;
  out += '$';
  out += std::to_string(iterations);
  out += '$';
  out += Base64Encode(salt, sizeof(salt));
  out += '$';
  out += Base64Encode(hash, sizeof(hash));
  OPENSSL_cleanse(hash, sizeof(hash));
  return out;
}

bool VerifyPasswordHash(std::string_view stored, std::string_view password) {
  // scheme $ iterations $ salt $ hash
  std::string_view parts[4];
  size_t count = 0;
  size_t start = 0;
  // Splits on '$' into at most four parts. A fifth separator rejects the text, and fewer than four
  // parts leaves count below 4.
  while (count < 4) {
    const size_t end = stored.find('$', start);
    parts[count++] = stored.substr(start, end == std::string_view::npos ? end : end - start);
    if (end == std::string_view::npos) break;
    start = end + 1;
    if (count == 4) return false;  // more than four parts
  }
  if (count != 4 || parts[0] != kScheme) return false;
  long iterations = 0;
  const auto [ptr, ec] =
      std::from_chars(parts[1].data(), parts[1].data() + parts[1].size(), iterations);
  // from_chars rejects a leading '+' or space, and the end check refuses trailing text such as
  // "600000x". Counts from 1 are accepted here, below the least a business may set for new hashes.
  if (ec != std::errc() || ptr != parts[1].data() + parts[1].size() || iterations < 1 ||
      iterations > kMaxVerifyIterations) {
    return false;
  }
  std::vector<unsigned char> salt;
  std::vector<unsigned char> expected;
  // The salt may have any non-zero length, but the hash must decode to exactly 32 bytes, the size
  // Derive recomputes.
  if (!Base64Decode(parts[2], &salt) || !Base64Decode(parts[3], &expected) || salt.empty() ||
      expected.size() != kHashBytes) {
    return false;
  }
  std::vector<unsigned char> actual(expected.size());
  if (!Derive(password, salt.data(), salt.size(), static_cast<int>(iterations), actual.data(),
              actual.size())) {
    return false;
  }
  const bool same = CRYPTO_memcmp(actual.data(), expected.data(), expected.size()) == 0;
  OPENSSL_cleanse(actual.data(), actual.size());
  return same;
}

bool StaffHasPassword(const Record& staff) {
  if (!staff.GetText(kStaffPasswordHashField).empty()) return true;
  return !staff.GetSecureText(kStaffLegacyPasswordField).empty();
}

bool SetStaffPassword(Record& staff, std::string_view password, int iterations) {
  if (password.empty()) {
    staff.Delete(kStaffPasswordHashField);
    staff.Delete(kStaffLegacyPasswordField);
    return true;
  }
  // The hash is made before the record is touched, so a failed hash leaves both fields as they
  // were.
  const std::string hash = HashPassword(password, iterations);
  if (hash.empty()) return false;
  staff.SetText(kStaffPasswordHashField, hash);
  staff.Delete(kStaffLegacyPasswordField);
  return true;
}

bool CheckStaffPassword(Record& staff, std::string_view typed, int iterations, bool* upgraded) {
  if (upgraded != nullptr) *upgraded = false;
  const std::string hash = staff.GetText(kStaffPasswordHashField);
  // With a hash present the older field is never consulted, even when the hash check fails.
  if (!hash.empty()) return VerifyPasswordHash(hash, typed);
  // The older enciphered field, accepted once and then replaced by a hash.
  std::string legacy = staff.GetSecureText(kStaffLegacyPasswordField);
  // An empty older field matches an empty typed text, which is how a record with no password
  // accepts only an empty entry. No upgrade follows, because nothing was stored.
  const bool match = SameTextConstantTime(legacy, typed);
  OPENSSL_cleanse(legacy.data(), legacy.size());
  // If writing the hash fails, the match still counts, but *upgraded stays false and the older
  // field remains.
  if (match && !legacy.empty() && SetStaffPassword(staff, typed, iterations) &&
      upgraded != nullptr) {
    *upgraded = true;
  }
  return match;
}

std::string MakeTemporaryPassword() {
  // Bytes of 234 and above are drawn again: 234 = 9 * 26 keeps every letter
  // equally likely.
  constexpr unsigned kLimit = 26 * (256 / 26);
  std::string out;
  unsigned char buffer[32];
  while (out.size() < 8) {
    if (RAND_bytes(buffer, sizeof(buffer)) != 1) return "";
    for (unsigned char b : buffer) {
      // Byte 233 gives 233 % 26 = 25, 'z', and byte 30 gives 4, 'e'. Rejected bytes only shorten
      // the batch, and another 32 bytes are drawn while fewer than eight letters are collected.
      if (b >= kLimit) continue;
      out += static_cast<char>('a' + b % 26);
      if (out.size() == 8) break;
    }
  }
  OPENSSL_cleanse(buffer, sizeof(buffer));
  return out;
}

}  // namespace zentil
