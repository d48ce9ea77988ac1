// `zentilctl till`: a text front end to the sales screen and the payment
// dialog for scripts, kiosks and tests. It reads one command a line and
// prints questions, message boxes and field messages as the desktop words
// them. Runs on the calling thread.
#ifndef ZENTIL_CTL_TILL_COMMAND_H_
#define ZENTIL_CTL_TILL_COMMAND_H_

#include <cstdio>
#include <string>
#include <vector>

namespace zentil {

// `args` are the words after "till" (--staff KEY [--password-fd N]);
// `folder_path` is the --folder value or "" for the active business.
// Returns the exit status: 0 when every line was understood, 1 when one was
// not (or the logon failed), 2 for bad arguments.
int RunTill(const std::vector<std::string>& args, const std::string& folder_path, std::FILE* in,
            std::FILE* out, std::FILE* err);

}  // namespace zentil

#endif  // ZENTIL_CTL_TILL_COMMAND_H_
