// The journal of a business: every event that changes stored money (a sale
// stored, edited or deleted, a refund, a voided draft, money paid in or out,
// the drawer opened, an X report, a day closed) is one entry appended to
// <folder>/Journal/journal.log, chained by SHA-256 so that a record or an
// entry changed outside the program shows. Every till sharing the folder
// appends under the file's lock; an append is synced before it returns.
// Any thread.
#ifndef ZENTIL_JOURNAL_JOURNAL_H_
#define ZENTIL_JOURNAL_JOURNAL_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "journal/journal_entry.h"
#include "platform/shared_file.h"

namespace zentil {

inline constexpr char kJournalFolder[] = "Journal";

// <folder>/Journal/journal.log (the folder is created).
std::string JournalPath(const std::string& folder);

// Whether entries are written (on by default). Off only for the benchmark
// that measures what the journal adds to a sale.
void SetJournalWrites(bool on);
bool JournalWrites();

// The salesperson logged on in this process; entries made without one name
// this key.
void SetJournalSalesperson(const std::string& key);

// Appends `entry` after the last whole entry: the sequence number, the
// previous hash, the time and (when empty) computer and salesperson are
// filled in under the lock. True once it is written and synced; `written`
// then holds it as written.
bool AppendJournalEntry(const std::string& folder, JournalEntry entry,
                        JournalEntry* written = nullptr);
// As AppendJournalEntry, only when the last entry is still number
// `last_sequence` (0: none), for an entry whose figures were read from the
// journal; `*moved_on` tells that another entry came first (nothing written).
bool AppendJournalEntryAfter(const std::string& folder, JournalEntry entry, long long last_sequence,
                             JournalEntry* written, bool* moved_on);

// Lower-case hex SHA-256 of the record file <folder>/<table>/<code>.dat as it
// is now; "" when it cannot be read.
std::string RecordFileSha256(const std::string& folder, const std::string& table,
                             const std::string& code);

// An entry whose record change is under way. Begin leaves a marker naming
// the entry before the record file changes; Commit appends the entry with the
// file's hash as stored and drops the marker. A process killed between the
// two leaves the marker, and RecoverJournal writes the entry at the next
// start when the change did happen.
class PendingJournalEntry {
 public:
  PendingJournalEntry() = default;
  PendingJournalEntry(PendingJournalEntry&&) = default;
  PendingJournalEntry& operator=(PendingJournalEntry&&) = default;
  // Leaves a marker behind when neither Commit nor Abandon was called, so
  // the next start decides from the record file.
  ~PendingJournalEntry() = default;

  // `table` is the record's table name (Transactions, ...); entry.code set.
  // False when no marker could be left; Commit still appends the entry.
  bool Begin(const std::string& folder, const std::string& table, JournalEntry entry);
  // The record change is done: appends the entry. False when the append
  // failed (the marker stays for the next start). `stored` is the record
  // file's bytes when the caller wrote them whole itself, so they need not
  // be read back; otherwise the file is read.
  bool Commit(std::optional<std::string_view> stored = std::nullopt);
  // The record change did not happen: the marker goes.
  void Abandon();

 private:
  bool begun_ = false;
  std::string folder_;
  std::string table_;
  JournalEntry entry_;
  std::string marker_path_;
  FileHandle marker_;
};

// Begins the journal of a folder that has none yet with an adopted entry per
// stored sale and refund; then writes the entries of record changes a kill
// interrupted (marked "recovered"), dropping markers of changes that never
// happened. Markers a live till holds are left. Returns how many entries of
// interrupted changes were written.
int RecoverJournal(const std::string& folder);

// Every whole line of the journal; false when it cannot be read.
bool ReadJournalLines(const std::string& folder, std::vector<std::string>* lines);

// The entries after the last close of the day (read from the end of the
// file, so a long journal costs only the days since), and that close.
struct JournalSinceClose {
  long long last_sequence = 0;  // of the newest entry; 0 for an empty journal
  std::optional<JournalEntry> last_close;
  std::vector<JournalEntry> entries;
};
bool ReadJournalSinceLastClose(const std::string& folder, JournalSinceClose* since);

// The table a transaction event's record lives in ("" for other events).
std::string TableOfEvent(const std::string& event);

}  // namespace zentil

#endif  // ZENTIL_JOURNAL_JOURNAL_H_
