// `zentilctl report`: a period report written as CSV or PDF, or e-mailed as
// a PDF, for scheduled runs. Runs on the calling thread.
#ifndef ZENTIL_CTL_REPORT_COMMAND_H_
#define ZENTIL_CTL_REPORT_COMMAND_H_

#include <cstdio>
#include <string>
#include <vector>

namespace zentil {

// `args` are the words after "report": KIND --from YYYY-MM-DD --to YYYY-MM-DD
// [--refunds] (--csv FILE | --pdf FILE | --email ADDRESSES). Returns 0 on
// success, 1 when the output failed, 2 for bad arguments.
int RunReportCommand(const std::vector<std::string>& args, const std::string& folder,
                     std::FILE* out, std::FILE* err);

// `args` are the words after "summary": [--date YYYY-MM-DD] (today when not
// given) [--staff KEY]. Prints the day's figures; 2 for bad arguments.
int RunSummaryCommand(const std::vector<std::string>& args, const std::string& folder,
                      std::FILE* out, std::FILE* err);

}  // namespace zentil

#endif  // ZENTIL_CTL_REPORT_COMMAND_H_
