// Blocks from the request and instance sockets: any bytes decode or are
// refused, and what decodes encodes back to a block that decodes the same.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "shell/command_line.h"
#include "shell/request_block.h"

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "request block fuzz: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zentil;
  const std::string_view block(reinterpret_cast<const char*>(data), size);
  if (std::optional<Request> request = DecodeRequest(block)) {
    std::optional<Request> again = DecodeRequest(EncodeRequest(*request));
    Check(again.has_value(), "a re-encoded request is refused");
    Check(again->number == request->number && again->args == request->args,
          "a re-encoded request reads differently");
  }
  if (std::optional<Response> response = DecodeResponse(block)) {
    Check(DecodeResponse(EncodeResponse(*response)).has_value(),
          "a re-encoded response is refused");
  }
  if (auto args = DecodeForwardedCommandLine(block)) {
    Check(DecodeForwardedCommandLine(EncodeForwardedCommandLine(*args)).has_value(),
          "a re-encoded command line is refused");
  }
  return 0;
}
