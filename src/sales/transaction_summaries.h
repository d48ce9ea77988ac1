// The few header fields the lists and refunds look at, for every record of a
// transactions table, kept in a per-table cache file so that a list does not
// decode every record each time. The cache is derived data only: each entry
// is checked against its file (inode, modification time, size) on every
// read, entries of changed or new files are read from the records again,
// entries of removed files are dropped, and a missing or damaged cache is
// simply rebuilt. Any thread; several processes may share a cache file (it
// is replaced whole by rename).
#ifndef ZENTIL_SALES_TRANSACTION_SUMMARIES_H_
#define ZENTIL_SALES_TRANSACTION_SUMMARIES_H_

#include <string>
#include <vector>

#include "money/money.h"

namespace zentil {

struct TransactionSummary {
  std::string code;
  std::string date;
  std::string time;
  std::string salesperson_key;
  std::string salesperson;
  std::string payment_methods;
  std::string original_key;  // OriginalTranKey of refunds
  int status = 0;
  Money total = 0;
};

// Every record of the table directory `table`, in no particular order.
std::vector<TransactionSummary> ReadTransactionSummaries(const std::string& table);

// Where the cache files live (<common application data>/Talvo Software/
// ZentilCache); tests may point it elsewhere.
std::string SummaryCacheFolder();

}  // namespace zentil

#endif  // ZENTIL_SALES_TRANSACTION_SUMMARIES_H_
