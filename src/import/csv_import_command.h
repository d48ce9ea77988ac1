// `zentilctl import-items` and `zentilctl import-staff`: the CSV import
// without windows. Prints the results as the wizard's results page shows
// them. One thread.
#ifndef ZENTIL_IMPORT_CSV_IMPORT_COMMAND_H_
#define ZENTIL_IMPORT_CSV_IMPORT_COMMAND_H_

#include <cstdio>
#include <string>
#include <vector>

#include "money/business.h"

namespace zentil {

enum class CsvImportKind { kItems, kStaff };

// ARGS: FILE [--map FIELD=COLUMN...] [--start ROW]. FIELD is a data field's
// name, COLUMN a header of the file or "#N" for its N-th column (from 1).
// Without --map the assignment remembered by the wizard is used, or else the
// headers named like the data fields. Exit status 0 when every row was
// imported, 1 when a row failed or the import was refused, 2 for a wrong
// command line.
int RunCsvImportCommand(CsvImportKind kind, const Business& folder,
                        const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

}  // namespace zentil

#endif  // ZENTIL_IMPORT_CSV_IMPORT_COMMAND_H_
