// `zentilctl serve`: the background service mode. Serves the inventory link's
// web requests with no window until SIGTERM or SIGINT.
#ifndef ZENTIL_CTL_SERVE_COMMAND_H_
#define ZENTIL_CTL_SERVE_COMMAND_H_

#include <cstdio>
#include <string>
#include <vector>

namespace zentil {

// Arguments after "serve": [--manual] [--port N] [--address A]. `primary` is
// the data folder whose businesses are served. Prints "listening on port N"
// once it serves. Returns the exit code.
int RunServe(const std::vector<std::string>& args, const std::string& primary, std::FILE* out,
             std::FILE* err);

}  // namespace zentil

#endif  // ZENTIL_CTL_SERVE_COMMAND_H_
