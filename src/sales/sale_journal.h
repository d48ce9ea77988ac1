// The journal entries of stored transactions: what a sale or refund record
// did to the takings and to the drawer per payment method, and the entry of a
// change to it begun before the record file changes (see journal/journal.h).
// One thread at a time per call.
#ifndef ZENTIL_SALES_SALE_JOURNAL_H_
#define ZENTIL_SALES_SALE_JOURNAL_H_

#include <string>

#include "journal/journal.h"
#include "money/business.h"
#include "store/record.h"

namespace zentil {

// What a stored sale or refund record holds: its total, and the money kept
// per payment method (tendered; the change given comes out of cash).
struct StoredTakings {
  Money total = 0;
  NamedAmounts methods;
};
StoredTakings TakingsOf(const Record& record);

// Begins the entry of `event` for transaction `code`, from the record as it
// was (`before`, null for a new one) to what it becomes (`after`, null when
// it goes). A refund's money leaves the drawer.
PendingJournalEntry BeginTransactionEntry(const Business& folder, const char* event,
                                          const std::string& code, const std::string& salesperson,
                                          const Record* before, const Record* after);

}  // namespace zentil

#endif  // ZENTIL_SALES_SALE_JOURNAL_H_
