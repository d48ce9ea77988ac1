// The drafts the sales screen's "Open Draft" offers: one line per record of
// TransactionsDrafts with its code, date, time and total, newest first.
// Re-read on every call; user-interface thread.
#ifndef ZENTIL_SALES_DRAFT_LIST_H_
#define ZENTIL_SALES_DRAFT_LIST_H_

#include <string>
#include <vector>

#include "money/data_folder.h"

namespace zentil {

struct DraftSummary {
  std::string code;
  std::string date;        // "YYYY-MM-DD" as stored
  std::string time;        // "HH:MM:SS" as stored
  std::string total_text;  // Total as money
  std::string salesperson;
};

// Every stored draft, newest first: by date and time, then by draft number.
std::vector<DraftSummary> ListDrafts(const DataFolder& folder);

}  // namespace zentil

#endif  // ZENTIL_SALES_DRAFT_LIST_H_
