#include "shell/version.h"

namespace zentil {

// ZENTIL_VERSION is set on this file alone by the build, from the project.
const char* ProgramVersion() { return ZENTIL_VERSION; }

}  // namespace zentil
