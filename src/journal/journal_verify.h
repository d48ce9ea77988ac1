// Checking the journal of a data folder: the chain of entries (each whole,
// its hash matching, following the one before, numbered without a gap) and
// every stored sale and refund against its latest entry. Any thread; reads
// only.
#ifndef ZENTIL_JOURNAL_JOURNAL_VERIFY_H_
#define ZENTIL_JOURNAL_JOURNAL_VERIFY_H_

#include <string>
#include <vector>

namespace zentil {

// Finding codes.
inline constexpr char kFindingRecordChanged[] = "record-changed";          // outside the program
inline constexpr char kFindingRecordGone[] = "record-gone";                // without a delete
inline constexpr char kFindingRecordUnjournaled[] = "record-unjournaled";  // no entry
inline constexpr char kFindingChainBroken[] = "chain-broken";              // edited or reordered
inline constexpr char kFindingSequenceMissing[] = "sequence-missing";

struct JournalFinding {
  std::string code;     // one of the codes above
  std::string subject;  // "Transactions/10003", "entry 17", "line 40"
  std::string text;
};

struct JournalCheck {
  long long entries = 0;
  long long records = 0;
  std::vector<JournalFinding> findings;
};

// Checks the journal and the records of Transactions and TransactionsRefunds.
// With `from`/`to` (dates "YYYY-MM-DD", "" for open) only entries of those
// days, and records whose latest entry (or, without one, whose file) is of
// those days, are reported; the chain is followed from the start either way.
// False when the journal cannot be read.
bool VerifyJournal(const std::string& folder, const std::string& from, const std::string& to,
                   JournalCheck* check);

}  // namespace zentil

#endif  // ZENTIL_JOURNAL_JOURNAL_VERIFY_H_
