/*
 * Client side of the request and instance sockets: SendRequest encodes the arguments, sends them
 * to the request socket, waits for the fixed-size response block and decodes it, turning each
 * failure into kRequestNotDelivered with a reason.
 */
#include "shell/request_client.h"

#include <unistd.h>

#include "shell/command_line.h"
#include "shell/local_socket.h"
#include "shell/request_block.h"

namespace zentil {

int SendRequest(const std::vector<std::string>& args, std::string* response, int timeout_ms) {
  Request request;
  request.number = static_cast<int32_t>(getpid());
  request.args = args;
  std::string block = EncodeRequest(request);
  std::string reply;
  const std::string path = RequestSocketPath();
  // Checked before connecting, because DecodeRequest on the server rejects a larger block anyway.
  if (block.size() > kMaxRequestBytes) {
    if (response != nullptr) *response = "The request is too long.";
    return kRequestNotDelivered;
  }
  if (path.empty() || !SendMessage(path, block, &reply, kResponseBlockBytes, timeout_ms)) {
    if (response != nullptr) *response = "Zentil is not running or did not answer the request.";
    return kRequestNotDelivered;
  }
  std::optional<Response> decoded = DecodeResponse(reply);
  if (!decoded) {
    if (response != nullptr) *response = "Zentil sent a malformed response.";
    return kRequestNotDelivered;
  }
  if (response != nullptr) *response = decoded->text;
  return decoded->result;
}

bool ForwardCommandLine(const std::vector<std::string>& args) {
  const std::string path = InstanceSocketPath();
  // With no reply pointer, SendMessage does not wait for an answer.
  return !path.empty() && SendMessage(path, EncodeForwardedCommandLine(args), nullptr, 0, 0);
}

}  // namespace zentil
