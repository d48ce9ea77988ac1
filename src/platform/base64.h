// Standard Base64 (the alphabet with '+' and '/', '=' padding), for the
// enciphered record fields and mail. Pure functions; any thread.
#ifndef ZENTIL_PLATFORM_BASE64_H_
#define ZENTIL_PLATFORM_BASE64_H_

#include <string>
#include <string_view>

namespace zentil {

// With `wrap`, a CR LF after every 76 characters, as mail lines need.
std::string EncodeBase64(std::string_view bytes, bool wrap = false);
// Decodes up to the first '='; characters outside the alphabet are skipped.
std::string DecodeBase64(std::string_view text);

}  // namespace zentil

#endif  // ZENTIL_PLATFORM_BASE64_H_
