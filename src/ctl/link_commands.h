// `zentilctl link-update`, `link-test` and `link-locations`: the inventory
// link option page's "Update Now", connection tests and "Request Locations"
// without a window, with the business's stored settings.
#ifndef ZENTIL_CTL_LINK_COMMANDS_H_
#define ZENTIL_CTL_LINK_COMMANDS_H_

#include <cstdio>
#include <string>
#include <vector>

namespace zentil {

// `command` is one of the three names; `folder` the business. What was done
// goes to `out`, errors to `err`. Returns the exit code: 0 when all went well.
int RunLinkCommand(const std::string& command, const std::string& folder,
                   const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

}  // namespace zentil

#endif  // ZENTIL_CTL_LINK_COMMANDS_H_
