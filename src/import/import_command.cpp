#include "import/import_command.h"

#include "import/transaction_import.h"

namespace zentil {

int RunImportTransactions(const Business& folder, const std::vector<std::string>& args,
                          std::FILE* out, std::FILE* err) {
  if (args.size() != 1) {
    std::fprintf(err, "zentilctl: import-transactions needs FILE\n");
    return 2;
  }
  ImportResult result = ImportTransactions(folder, args[0], nullptr);
  for (const std::string& code : result.recorded) std::fprintf(out, "%s\n", code.c_str());
  if (!result.failed) return 0;
  // The desktop's box puts the detail on a line of its own; here it follows
  // the message on one line.
  std::string text = result.error_text;
  for (size_t at = text.find("\n\r"); at != std::string::npos; at = text.find("\n\r", at)) {
    text.replace(at, 2, " ");
  }
  std::fprintf(err, "zentilctl: %s\n", text.c_str());
  for (const std::string& draft : result.drafts) {
    std::fprintf(err, "zentilctl: left as draft %s\n", draft.c_str());
  }
  return 1;
}

}  // namespace zentil
