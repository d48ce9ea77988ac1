/*
 * Serializes requests and responses to and from the little-endian byte layouts the request socket
 * carries. Requests are magic, number, count and length-prefixed UTF-16LE arguments, and
 * DecodeRequest bounds-checks every read; responses are a fixed-size block with a zero-padded text
 * area.
 */
#include "shell/request_block.h"

#include <algorithm>
#include <cstring>

#include "platform/utf16_bytes.h"

namespace zentil {
namespace {

void AppendUint32(std::string& out, uint32_t value) {
  // Writes the low byte first, so 0x01020304 becomes the bytes 04 03 02 01.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The caller must keep offset + 4 within data; the cast through unsigned char stops a byte such as
// 0xFF from sign-extending into the upper bits.
uint32_t ReadUint32(std::string_view data, size_t offset) {
  uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) {
    bits |= static_cast<uint32_t>(static_cast<unsigned char>(data[offset + i])) << (8 * i);
  }
  return bits;
}

}  // namespace

std::string EncodeRequest(const Request& request) {
  std::string out;
  AppendUint32(out, kRequestMagic);
  AppendUint32(out, static_cast<uint32_t>(request.number));
  AppendUint32(out, static_cast<uint32_t>(request.args.size()));
  for (const std::string& arg : request.args) {
    std::string units = Utf8ToUtf16Le(arg);
    AppendUint32(out, static_cast<uint32_t>(units.size()));
    out += units;
  }
  return out;
}

std::optional<Request> DecodeRequest(std::string_view data) {
  if (data.size() < 12 || data.size() > kMaxRequestBytes) return std::nullopt;
  if (ReadUint32(data, 0) != kRequestMagic) return std::nullopt;
  Request request;
  request.number = static_cast<int32_t>(ReadUint32(data, 4));
  const auto count = static_cast<int32_t>(ReadUint32(data, 8));
  if (count < 0) return std::nullopt;
  size_t offset = 12;
  for (int32_t i = 0; i < count; ++i) {
    // Every length is checked against what is left before it is used.
    if (data.size() - offset < 4) return std::nullopt;
    const uint32_t length = ReadUint32(data, offset);
    offset += 4;
    // Odd lengths cannot hold whole UTF-16 units. Example: one argument "ab" is 4 bytes, so the
    // whole request is 12 + 4 + 4 = 20 bytes.
    if (length % 2 != 0 || length > data.size() - offset) return std::nullopt;
    request.args.push_back(Utf16LeToUtf8(data.substr(offset, length)));
    offset += length;
  }
  return request;
}

std::string EncodeResponse(const Response& response) {
  std::string block;
  AppendUint32(block, static_cast<uint32_t>(response.result));
  std::string units = CutUtf16Le(Utf8ToUtf16Le(response.text), kMaxResponseChars);
  AppendUint32(block, static_cast<uint32_t>(units.size() / 2));
  block += units;
  // Zero-padding to 16392 bytes also supplies the terminator, since at most 8191 characters fill
  // 16382 of the 16384 text bytes.
  block.resize(kResponseBlockBytes, '\0');
  return block;
}

std::optional<Response> DecodeResponse(std::string_view data) {
  if (data.size() != kResponseBlockBytes) return std::nullopt;
  Response response;
  response.result = static_cast<int32_t>(ReadUint32(data, 0));
  // Clamping keeps substr inside the text area even when the stated length is garbage.
  const size_t chars = std::min<size_t>(ReadUint32(data, 4), kMaxResponseChars);
  response.text = Utf16LeToUtf8(data.substr(8, chars * 2), true);
  return response;
}

}  // namespace zentil
