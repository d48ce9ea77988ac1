// What follows a paid sale once its record is stored: the stock queue of what
// it sold and the usage dates of its items, written in one batch that waits
// for the disk once. A new sale's follow-up runs on a thread of its own (the
// cashier waits only for the sale record) and is covered by a marker,
// "<code>.stock" in Transactions/.followups, so a kill meanwhile is completed
// at the next start. Any thread.
#ifndef ZENTIL_SALES_SALE_FOLLOW_UP_H_
#define ZENTIL_SALES_SALE_FOLLOW_UP_H_

#include <string>

#include "money/business.h"
#include "platform/shared_file.h"
#include "sales/stock_queue.h"

namespace zentil {

// Creates the marker of the new sale `code`, held locked (so a start meanwhile
// leaves it be) until its follow-up is written. An invalid handle when it
// cannot be made; *path is then "".
FileHandle CreateFollowUpMarker(const Business& folder, const std::string& code, std::string* path);

// The follow-up of the paid sale `code`: `sold` and what the stored record
// held `before` (a payment completed in place). A new sale's goes to the
// follow-up thread and drops its marker (when it has one) once written; a
// payment completed in place is written at once. (A new sale whose
// follow-up rests on its journal entry has none: see
// sales/follow_up_checkpoint.h.)
void FollowUpPaidSale(const Business& folder, bool new_sale, CodeQuantities sold,
                      CodeQuantities before, const std::string& code, const std::string& date,
                      FileHandle marker, std::string marker_path);

// Sets the usage date (LastUsed) of the catalogue items of `codes` to `date`,
// in one batch with at most one sync.
void MarkItemsUsed(const Business& folder, const CodeQuantities& codes, const std::string& date);

// Waits until the stock queue and usage dates of every sale this process
// paid are written (not all synced yet): for whoever reads them right after
// a sale, and between sales where a till would be idle.
void WaitForSaleFollowUps();

// As WaitForSaleFollowUps, and all of it synced, with this process's
// checkpoint files dropped: before the program ends, and before a backup or
// restore copies the folder.
void FinishSaleFollowUps();

// Completes the stock queue and usage dates of sales a kill interrupted after
// they were stored, and writes again what checkpoint files left by a kill or
// a power cut do not cover (at start-up and in zentilctl, after the journal
// is recovered). Returns how many markers and checkpoint files it settled.
int CompleteInterruptedSales(const Business& folder);

}  // namespace zentil

#endif  // ZENTIL_SALES_SALE_FOLLOW_UP_H_
