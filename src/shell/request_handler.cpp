/*
 * Answers decoded requests: HandleRequest handles the socket's own commands by the first argument
 * and passes everything else to a main-window callback, such as one built on
 * RunMainWindowCommands.
 */
#include "shell/request_handler.h"

#include "shell/version.h"

namespace zentil {

std::string VersionText() {
  return std::string("Zentil Point of Sale Software ") + ProgramVersion();
}

Response RunMainWindowCommands(const std::vector<std::string>& args,
                               const TransactionImporter& import) {
  Response response{kResultSuccess, "OK"};
  // Each failing argument overwrites text and result, and a later successful import does not
  // restore "OK": for {"x", "--createtransaction", "a.csv"} the answer stays "Unknown Command: x"
  // with -1.
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == kCreateTransactionSwitch && i + 1 < args.size()) {
      if (import) {
        import(args[i + 1]);
      } else {
        // This build has no transaction import; say so rather than answer "OK".
        response.text = "Transaction import is not available.";
        response.result = kResultFailure;
      }
      ++i;
      continue;
    }
    if (args[i] == kCreateTransactionSwitch) {
      // The switch is the last argument: there is no path to read.
      response.text = "Missing file path after --createtransaction.";
      response.result = kResultFailure;
      continue;
    }
    response.text = "Unknown Command: " + args[i];
    response.result = kResultFailure;
  }
  return response;
}

Response HandleRequest(
    const std::vector<std::string>& args,
    const std::function<Response(const std::vector<std::string>&)>& main_window_commands) {
  if (args.empty()) return {kResultNoCommand, "Command Not Specified."};
  // Only the first argument picks the command; arguments after "-testapi s" or after "-version"
  // are ignored.
  if (args[0] == "-testapi") {
    if (args.size() < 2) return {kResultFailure, "API Test Fail (No data)."};
    return {kResultSuccess, "API Test OK [" + args[1] + "]."};
  }
  if (args[0] == "-version") return {kResultSuccess, VersionText()};
  if (!main_window_commands) return {kResultFailure, "Unknown Command: " + args[0]};
  return main_window_commands(args);
}

}  // namespace zentil
