// The stock queue of the inventory link: one SyncItems record per change of
// an item's stock (Name = code, Qty = change), created whole under a key no
// other till chooses, and the wake signal of the link worker that sends them.
// Changes are queued only while the link's client side is on. Any thread.
#ifndef ZENTIL_SALES_STOCK_QUEUE_H_
#define ZENTIL_SALES_STOCK_QUEUE_H_

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "money/business.h"
#include "sales/transaction.h"
#include "store/record.h"

namespace zentil {

// Quantities per item code in order of first appearance.
using CodeQuantities = std::vector<std::pair<std::string, double>>;

// What a sale on screen holds of each code (lines with a code only).
CodeQuantities QuantitiesOf(const Transaction& sale);
// What a stored sale holds of each code.
CodeQuantities QuantitiesOf(const Record& record);

// Queues what the stock lost between the stored quantities and the new ones:
// -(new - previous) per code, and the whole previous quantity back for a code
// no longer on the sale. With `keys_from` set the keys are "<keys_from>-<n>",
// so writing the same changes again (completing a queue a kill interrupted)
// skips those already written. Under a SyncBatch the files are synced
// together when it ends. Returns whether every change was written.
bool QueueStockDifference(const Business& folder, const CodeQuantities& now,
                          const CodeQuantities& before, const std::string& keys_from = "");

// One SyncItems record per line of `record` with the line's quantity (negated
// when asked). Wakes the link worker.
void QueueStockChanges(const Business& folder, const Record& record, bool negate);
// One SyncItems record: Name = code, Qty = change. Wakes the link worker.
bool QueueStockChange(const Business& folder, const std::string& code, double change);

// Called after stock changes were queued (the inventory link worker's wake
// signal). Set at start-up; nullptr removes it.
void SetStockQueueWaker(std::function<void()> waker);
void WakeStockQueue();

// The activity-log error of a sale whose stock changes were not all written;
// `retried_at_start` says the next start writes the rest.
void LogStockQueueFailure(const std::string& code, bool retried_at_start);

// The inventory link client is on (ClientEnabled in Misc/Options).
bool InventoryLinkEnabled(const std::string& folder);

}  // namespace zentil

#endif  // ZENTIL_SALES_STOCK_QUEUE_H_
