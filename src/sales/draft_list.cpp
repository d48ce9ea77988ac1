/*
 * Builds the "Open Draft" list: each record of the drafts table becomes a summary with its total
 * formatted in the folder's currency, then the list is sorted newest first.
 */
#include "sales/draft_list.h"

#include <algorithm>

#include "money/number_format.h"
#include "sales/transaction_record.h"
#include "store/record.h"
#include "store/record_enumerator.h"
#include "store/table.h"

namespace zentil {

std::vector<DraftSummary> ListDrafts(const DataFolder& folder) {
  std::vector<DraftSummary> drafts;
  Record record;
  RecordEnumerator walk(TablePath(folder.path(), kDraftsTable), record);
  while (walk.Next()) {
    DraftSummary draft;
    draft.code = record.key();
    draft.date = record.GetText(kDateField);
    draft.time = record.GetText(kTimeField);
    draft.total_text = FormatMoney(folder.currency(), record.GetInt64(kTotalField));
    draft.salesperson = record.GetText(kSalesPersonField);
    drafts.push_back(std::move(draft));
  }
  // The comparisons are on the stored strings, which sort in time order for these date and time
  // formats. Ties in date and time are broken by code length and then by text.
  std::sort(drafts.begin(), drafts.end(), [](const DraftSummary& a, const DraftSummary& b) {
    if (a.date != b.date) return a.date > b.date;
    if (a.time != b.time) return a.time > b.time;
    // Later drafts carry higher numbers: DFT10 comes before DFT9.
    if (a.code.size() != b.code.size()) return a.code.size() > b.code.size();
    return a.code > b.code;
  });
  return drafts;
}

}  // namespace zentil
