// The sending side of inter-process requests (zentilctl request ARG...): hands
// the arguments to the running desktop program over its request socket and
// waits for the response. Any thread.
#ifndef ZENTIL_SHELL_REQUEST_CLIENT_H_
#define ZENTIL_SHELL_REQUEST_CLIENT_H_

#include <string>
#include <vector>

namespace zentil {

// Result when no running program answered (none runs, it belongs to another
// user, or it ignored the request).
inline constexpr int kRequestNotDelivered = -100;

// Sends `args` as one request and returns the result code (0 success, -1
// failure, -2 no command); `response` gets the response text. On
// kRequestNotDelivered, `response` says why.
int SendRequest(const std::vector<std::string>& args, std::string* response,
                int timeout_ms = 60000);

// Hands a second start's command line to the running instance; false when no
// instance listens.
bool ForwardCommandLine(const std::vector<std::string>& args);

}  // namespace zentil

#endif  // ZENTIL_SHELL_REQUEST_CLIENT_H_
