/*
 * Splits a command-line text into arguments under the quote and backslash rules, and packs
 * arguments into the fixed-size forwarded block or unpacks them from it. The block is a
 * little-endian 32-bit count followed by fixed UTF-16LE slots. Encoding clips both the count and
 * each argument; decoding rejects a block of the wrong size or count.
 */
#include "shell/command_line.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/utf16_bytes.h"

namespace zentil {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The low byte is written first, so the count has the same layout on any host byte order.
void PutInt32(std::string& out, size_t offset, int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) out[offset + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
}

int32_t GetInt32(std::string_view data, size_t offset) {
  uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) {
    bits |= static_cast<uint32_t>(static_cast<unsigned char>(data[offset + i])) << (8 * i);
  }
  return static_cast<int32_t>(bits);
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view text) {
  std::vector<std::string> args;
  size_t i = 0;
  const size_t n = text.size();
  while (true) {
    while (i < n && IsBlank(text[i])) ++i;
    if (i >= n) break;
    std::string arg;
    bool quoted = false;
    while (i < n && (quoted || !IsBlank(text[i]))) {
      // A run of backslashes is counted as a whole. Before a quote, 3 backslashes give one
      // backslash and a literal quote. 4 give two backslashes and leave the quote to toggle
      // quoting.
      if (text[i] == '\\') {
        size_t slashes = 0;
        while (i < n && text[i] == '\\') ++slashes, ++i;
        if (i < n && text[i] == '"') {
          arg.append(slashes / 2, '\\');
          if (slashes % 2 == 1) {
            arg.push_back('"');
            ++i;
          }
          // An even run leaves the quote to the quoting rule below.
        } else {
          arg.append(slashes, '\\');
        }
        continue;
      }
      if (text[i] == '"') {
        // Inside quotes, a doubled quote gives one literal quote and quoting stays on. The text
        // "a""b" yields a"b.
        if (quoted && i + 1 < n && text[i + 1] == '"') {
          arg.push_back('"');
          i += 2;
          continue;
        }
        quoted = !quoted;
        ++i;
        continue;
      }
      arg.push_back(text[i++]);
    }
    // An argument made only of quotes still counts. A lone pair of quotes gives an empty string.
    args.push_back(std::move(arg));
  }
  return args;
}

std::string EncodeForwardedCommandLine(const std::vector<std::string>& args) {
  std::string block(kForwardedBlockBytes, '\0');
  const size_t count = std::min(args.size(), kMaxForwardedArgs);
  PutInt32(block, 0, static_cast<int32_t>(count));
  for (size_t i = 0; i < count; ++i) {
    // Each argument is cut to 259 UTF-16 units, at most 518 bytes, so the slot's last two zero
    // bytes remain as its terminator.
    std::string units = CutUtf16Le(Utf8ToUtf16Le(args[i]), kMaxForwardedArgChars);
    std::memcpy(block.data() + 4 + i * kForwardedSlotBytes, units.data(), units.size());
  }
  return block;
}

std::optional<std::vector<std::string>> DecodeForwardedCommandLine(std::string_view data) {
  if (data.size() != kForwardedBlockBytes) return std::nullopt;
  const int32_t count = GetInt32(data, 0);
  // A negative count, or one over 128, rejects the block before any slot is read. This keeps the
  // reserve and every slot offset inside the block.
  if (count < 0 || static_cast<size_t>(count) > kMaxForwardedArgs) return std::nullopt;
  std::vector<std::string> args;
  args.reserve(count);
  for (int32_t i = 0; i < count; ++i) {
    args.push_back(
        Utf16LeToUtf8(data.substr(4 + i * kForwardedSlotBytes, kForwardedSlotBytes), true));
  }
  return args;
}

}  // namespace zentil
