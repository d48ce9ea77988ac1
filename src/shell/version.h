// The program's version, the project version the build was made with.
#ifndef ZENTIL_SHELL_VERSION_H_
#define ZENTIL_SHELL_VERSION_H_

namespace zentil {

// "1.0.0": what `zentil --version`, `zentilctl --version` and the "-version"
// request report.
const char* ProgramVersion();

}  // namespace zentil

#endif  // ZENTIL_SHELL_VERSION_H_
