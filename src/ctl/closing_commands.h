// zentilctl's journal and drawer commands: `journal verify|show`, `paid-in`,
// `paid-out`, `no-sale`, `x-report` and `close-day`. Runs on the calling
// thread.
#ifndef ZENTIL_CTL_CLOSING_COMMANDS_H_
#define ZENTIL_CTL_CLOSING_COMMANDS_H_

#include <cstdio>
#include <string>
#include <vector>

namespace zentil {

// `command` is one of the names above and `args` the words after it. Returns
// 0 on success (for `journal verify`: no finding), 1 when it failed or found
// something, 2 for bad arguments.
int RunClosingCommand(const std::string& command, const std::string& folder,
                      const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

}  // namespace zentil

#endif  // ZENTIL_CTL_CLOSING_COMMANDS_H_
