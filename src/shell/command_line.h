// The command line of a start: splitting a command-line text into arguments,
// and the forwarded-command-line block that a second start hands to the
// running instance. Pure functions; any thread.
#ifndef ZENTIL_SHELL_COMMAND_LINE_H_
#define ZENTIL_SHELL_COMMAND_LINE_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zentil {

// Splits a command-line text with the usual rules: white space separates
// arguments except inside double quotes; 2n backslashes before a quote give n
// backslashes and the quote opens or closes quoting; 2n+1 backslashes before a
// quote give n backslashes and a literal quote; other backslashes are literal;
// "" inside quotes is a literal quote.
std::vector<std::string> SplitCommandLine(std::string_view text);

// The forwarded command line: a 32-bit little-endian count (at most 128), then
// 128 slots of 520 bytes, each an argument of at most 259 UTF-16 characters
// with a terminating zero; unused slots are zero.
inline constexpr size_t kMaxForwardedArgs = 128;
inline constexpr size_t kForwardedSlotBytes = 520;
inline constexpr size_t kMaxForwardedArgChars = 259;
inline constexpr size_t kForwardedBlockBytes = 4 + kMaxForwardedArgs * kForwardedSlotBytes;

// Builds the block from the first 128 arguments, each cut to 259 characters.
std::string EncodeForwardedCommandLine(const std::vector<std::string>& args);

// Reads a block back; nullopt unless it is exactly 66564 bytes long and its
// count lies in 0..128. A slot without a terminating zero is read up to its end.
std::optional<std::vector<std::string>> DecodeForwardedCommandLine(std::string_view data);

}  // namespace zentil

#endif  // ZENTIL_SHELL_COMMAND_LINE_H_
