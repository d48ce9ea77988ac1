// Answers inter-process requests: the request socket's own commands
// ("-testapi", "-version") and the main window's command handler that walks
// the remaining arguments. Runs on the user-interface thread.
#ifndef ZENTIL_SHELL_REQUEST_HANDLER_H_
#define ZENTIL_SHELL_REQUEST_HANDLER_H_

#include <functional>
#include <string>
#include <vector>

#include "shell/request_block.h"

namespace zentil {

// The answer to "-version".
std::string VersionText();

inline constexpr char kCreateTransactionSwitch[] = "--createtransaction";

// Imports one transaction file (the sales import); the main window refreshes
// its lists afterwards.
using TransactionImporter = std::function<void(const std::string& path)>;

// The main window's command handler: the text starts as "OK" and the result as
// 0; "--createtransaction PATH" imports PATH and consumes both arguments;
// "--createtransaction" with no path after it answers "Missing file path after
// --createtransaction." (-1); any other argument sets the text to "Unknown
// Command: %s" and the result to -1, and the walk goes on, so the last unknown
// argument is the one reported. Without an importer the
// switch answers "Transaction import is not available." (-1).
Response RunMainWindowCommands(const std::vector<std::string>& args,
                               const TransactionImporter& import);

// The request window: no argument -> "Command Not Specified." (-2);
// "-testapi s" -> "API Test OK [s]." (0); "-testapi" alone -> "API Test Fail
// (No data)." (-1); "-version" -> VersionText() (0); anything else goes to
// `main_window_commands`.
Response HandleRequest(
    const std::vector<std::string>& args,
    const std::function<Response(const std::vector<std::string>&)>& main_window_commands);

}  // namespace zentil

#endif  // ZENTIL_SHELL_REQUEST_HANDLER_H_
