// Logon passwords: salted slow hashes, the check of a typed password against a
// Staff record (accepting the older enciphered form once and then replacing
// it), and temporary passwords for the reset. No function here returns a
// stored password. Thread-safe; the records passed in belong to the caller.
#ifndef ZENTIL_PEOPLE_PASSWORD_H_
#define ZENTIL_PEOPLE_PASSWORD_H_

#include <string>
#include <string_view>

namespace zentil {

class Record;

// Iterations written into new hashes. Stored hashes carry their own count, so
// raising it later only affects passwords set afterwards.
inline constexpr int kPasswordHashIterations = 600000;
// The least count a business may set for its new hashes (see below).
inline constexpr int kMinPasswordHashIterations = 1000;

// The iterations new hashes of the business at `folder` get: the count in the
// Misc/Security record's PasswordHashIterations field when it lies from
// kMinPasswordHashIterations up to the most a check accepts (test and
// demonstration businesses lower it), otherwise kPasswordHashIterations.
int PasswordHashIterations(const std::string& folder);

// "pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>": PBKDF2-HMAC-SHA256
// over the UTF-8 password with a fresh 16-byte random salt and a 32-byte result.
// Returns "" only when the random source fails.
std::string HashPassword(std::string_view password, int iterations);
// Whether `password` matches `stored` (a text from HashPassword); a malformed
// text matches nothing. The comparison takes constant time.
bool VerifyPasswordHash(std::string_view stored, std::string_view password);

// Whether the Staff record holds a password (hashed or in the older form).
bool StaffHasPassword(const Record& staff);
// Sets the Staff record's password: an empty one removes both password fields,
// any other is stored as a hash and the older field is deleted. The caller
// saves the record. New hashes get `iterations` (PasswordHashIterations).
bool SetStaffPassword(Record& staff, std::string_view password, int iterations);
// Checks a typed password against the Staff record. Letter case counts; no
// password stored matches only an empty text. A match against the older
// enciphered field replaces it by a hash in `staff` (the caller saves) and sets
// `*upgraded`; the hash gets `iterations`.
bool CheckStaffPassword(Record& staff, std::string_view typed, int iterations,
                        bool* upgraded = nullptr);

// A temporary password of 8 lower-case letters a-z drawn from the system's
// cryptographic random source without modulo bias. "" when the source fails.
std::string MakeTemporaryPassword();

}  // namespace zentil

#endif  // ZENTIL_PEOPLE_PASSWORD_H_
