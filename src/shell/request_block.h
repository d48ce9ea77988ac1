// The byte layouts of an inter-process request and of its response, as the
// request socket carries them. Pure functions; any thread.
#ifndef ZENTIL_SHELL_REQUEST_BLOCK_H_
#define ZENTIL_SHELL_REQUEST_BLOCK_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zentil {

// Request: magic, request number, argument count, then per argument a 32-bit
// byte length and that many bytes of UTF-16LE text (no terminator). All
// integers are little-endian.
inline constexpr uint32_t kRequestMagic = 0x12345678;
// Largest request accepted; a longer one is malformed.
inline constexpr size_t kMaxRequestBytes = 256 * 1024;

struct Request {
  int32_t number = 0;
  std::vector<std::string> args;  // UTF-8
};

std::string EncodeRequest(const Request& request);
// nullopt (the request is ignored) when the magic differs, the data is shorter
// than 12 bytes or longer than kMaxRequestBytes, the count is negative, or a
// length is odd or runs past the end of the data.
std::optional<Request> DecodeRequest(std::string_view data);

// Response: result code, text length in characters, then 16384 bytes of
// UTF-16LE text with a terminating zero (at most 8191 characters).
inline constexpr int32_t kResultSuccess = 0;
inline constexpr int32_t kResultFailure = -1;
inline constexpr int32_t kResultNoCommand = -2;
inline constexpr size_t kResponseTextBytes = 16384;
inline constexpr size_t kMaxResponseChars = kResponseTextBytes / 2 - 1;
inline constexpr size_t kResponseBlockBytes = 8 + kResponseTextBytes;

struct Response {
  int32_t result = kResultSuccess;
  std::string text;  // UTF-8
};

// The text is cut to 8191 characters.
std::string EncodeResponse(const Response& response);
// nullopt unless the block is exactly 16392 bytes; the text is read up to the
// stated length, the terminating zero or the end of the text area, whichever
// comes first.
std::optional<Response> DecodeResponse(std::string_view data);

}  // namespace zentil

#endif  // ZENTIL_SHELL_REQUEST_BLOCK_H_
