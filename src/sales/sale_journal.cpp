/*
 * Turns stored sale and refund records into journal entries. TakingsOf reads a record's total and
 * the money kept per payment method. BeginTransactionEntry takes the difference between the record
 * after a change and before it, and begins the pending entry under the folder's path.
 */
#include "sales/sale_journal.h"

#include "money/rounding.h"
#include "sales/transaction_record.h"
#include "store/table.h"

namespace zentil {

StoredTakings TakingsOf(const Record& record) {
  StoredTakings takings;
  takings.total = GetTotal(record);
  const int count = GetPayCount(record);
  for (int i = 0; i < count; ++i) {
    AddNamed(takings.methods, GetPaymentMethod(record, i), GetAmountTendered(record, i));
  }
  const Money change = record.GetInt64(kChangeGivenField);
  // Change comes out of cash: 5000 tendered in cash with 350 change keeps 4650 under cash.
  if (change != 0) AddNamed(takings.methods, kCashMethodName, -change);
  return takings;
}

PendingJournalEntry BeginTransactionEntry(const Business& folder, const char* event,
                                          const std::string& code, const std::string& salesperson,
                                          const Record* before, const Record* after) {
  JournalEntry entry;
  entry.event = event;
  entry.code = code;
  entry.salesperson = salesperson;
  const std::string table = TableOfEvent(event);
  // Draft events add no amount and no methods to the entry.
  if (table != kDraftsTable) {
    // Only the per-method amounts take the refund sign; entry.amount stays the plain difference of
    // the two totals.
    const Money sign = table == kRefundsTable ? -1 : 1;
    if (after != nullptr) {
      StoredTakings now = TakingsOf(*after);
      entry.amount += now.total;
      for (const auto& [method, amount] : now.methods)
        AddNamed(entry.methods, method, sign * amount);
    }
    if (before != nullptr) {
      StoredTakings was = TakingsOf(*before);
      entry.amount -= was.total;
      for (const auto& [method, amount] : was.methods) {
        AddNamed(entry.methods, method, -sign * amount);
      }
    }
    // Methods that cancel out are dropped, so a payment stored again unchanged leaves no line.
    std::erase_if(entry.methods, [](const auto& named) { return named.second == 0; });
  }
  PendingJournalEntry pending;
  pending.Begin(folder.path(), table, std::move(entry));
  return pending;
}

}  // namespace zentil
