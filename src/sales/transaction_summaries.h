// The few header fields the lists, reports and the day summary look at, for
// the records of a transactions table, kept in a cache split by month so that
// a question about a period reads only that period's part. Derived data only:
//  - other tills' changes are found from the table's change log (see
//    store/change_log.h), read on from the offset the cache last saw;
//  - a missing, cut, replaced or unreadable log, or a missing or damaged
//    cache, makes one full check of the table (every file's stamp), which
//    keeps the entries that still match their files and reads the rest;
//  - an entry handed out as checked is compared with its file (inode,
//    modification time, size) first; a changed or removed file is read again
//    or dropped, so an entry left in a month its record moved out of goes.
// Any thread; processes and tills share the cache under its lock file.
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

// Days as numbers, year * 10000 + month * 100 + day, dates read as the
// lists read them ("Y-M-D" numbers).
struct SummaryDays {
  long long first = 0;
  long long last = 0;
};

// Every record of the table directory `table`, in no particular order.
std::vector<TransactionSummary> ReadTransactionSummaries(const std::string& table);
// The records whose date lies in `days`, in no particular order.
std::vector<TransactionSummary> ReadTransactionSummaries(const std::string& table,
                                                         SummaryDays days);
// The keys of the records whose date the cache holds in `days`, each once,
// without comparing entries with their files: for callers that read every
// record anyway and apply their own date rule to what they read (a key whose
// record moved out of the period or is gone may be among them).
std::vector<std::string> TransactionKeysInDays(const std::string& table, SummaryDays days);

// Makes a cache that read the change log past byte `log_size` read it on
// from there again: after a power cut the log may have lost lines past that
// size that the cache had read, and lines written since stand where they were.
void RewindSummaries(const std::string& table, long long log_size);

// Where the cache of a table lives: <table>/.summaries, in the data folder,
// so every till and every machine sharing the folder shares one cache that
// each brings up to date from the change log, and a till's first question
// costs no more than its next.
std::string SummaryCacheFolder(const std::string& table);

}  // namespace zentil

#endif  // ZENTIL_SALES_TRANSACTION_SUMMARIES_H_
