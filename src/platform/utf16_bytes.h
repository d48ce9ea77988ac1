// UTF-16LE byte text as the inter-process blocks carry it, to and from the
// program's UTF-8 strings. Pure functions; any thread.
#ifndef ZENTIL_PLATFORM_UTF16_BYTES_H_
#define ZENTIL_PLATFORM_UTF16_BYTES_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace zentil {

// UTF-8 to UTF-16LE bytes (no terminator). Malformed UTF-8 becomes U+FFFD.
std::string Utf8ToUtf16Le(std::string_view utf8);

// The first `units` UTF-16 code units of UTF-16LE bytes, never splitting a
// surrogate pair.
std::string CutUtf16Le(std::string_view bytes, size_t units);

// UTF-16LE bytes to UTF-8. An odd trailing byte is dropped; an unpaired
// surrogate becomes U+FFFD. Stops at the first zero unit when `stop_at_zero`.
std::string Utf16LeToUtf8(std::string_view bytes, bool stop_at_zero = false);

}  // namespace zentil

#endif  // ZENTIL_PLATFORM_UTF16_BYTES_H_
