// `zentilctl import-transactions FILE`: records the sales of a transaction
// XML file headless (no windows), prints each new sale code on its own line
// and reports the import's error on stderr. One thread.
#ifndef ZENTIL_IMPORT_IMPORT_COMMAND_H_
#define ZENTIL_IMPORT_IMPORT_COMMAND_H_

#include <cstdio>
#include <string>
#include <vector>

#include "money/business.h"

namespace zentil {

// Exit status 0 when every transaction was recorded, 1 otherwise (the codes
// recorded before the error are still printed), 2 for a wrong command line.
int RunImportTransactions(const Business& folder, const std::vector<std::string>& args,
                          std::FILE* out, std::FILE* err);

}  // namespace zentil

#endif  // ZENTIL_IMPORT_IMPORT_COMMAND_H_
