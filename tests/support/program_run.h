// Runs a program the way a script would and keeps what it printed, standard
// output and standard error apart. Test threads only.
#ifndef ZENTIL_TESTS_SUPPORT_PROGRAM_RUN_H_
#define ZENTIL_TESTS_SUPPORT_PROGRAM_RUN_H_

#include <string>

namespace zentil::testing {

struct ProgramRun {
  int status = -1;  // the exit code; -1 when the program did not exit by itself
  std::string out;
  std::string err;
};

// `command` is a shell command line (arguments already quoted); `input` is
// its standard input.
ProgramRun RunCommand(const std::string& command, const std::string& input = "");
// The zentilctl under test (named by ZENTILCTL) with `args`.
ProgramRun RunZentilctl(const std::string& args, const std::string& input = "");

}  // namespace zentil::testing

#endif  // ZENTIL_TESTS_SUPPORT_PROGRAM_RUN_H_
