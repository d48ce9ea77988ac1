// The commands of zentilctl, callable in-process so tests can drive them.
// One call runs one command line to completion on the calling thread.
#ifndef ZENTIL_CTL_CTL_COMMANDS_H_
#define ZENTIL_CTL_CTL_COMMANDS_H_

#include <cstdio>
#include <string>
#include <vector>

namespace zentil {

// Runs `zentilctl ARGS...`; returns the exit status.
int RunCtl(const std::vector<std::string>& args, std::FILE* in, std::FILE* out, std::FILE* err);

// The folder of the active business: the per-user WorkingFolder when it names
// an existing folder, else the primary data folder.
std::string ActiveBusinessFolder();

}  // namespace zentil

#endif  // ZENTIL_CTL_CTL_COMMANDS_H_
