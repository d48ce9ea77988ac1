// The change log of a transactions table: every save, creation, key change
// and removal of one of its records adds a line naming the key, after the
// change, so a reader that meets the line finds the change made. Readers keep
// the offset they read up to and read on from there (see store/append_log.h),
// so other tills' changes are found without looking at every record. Any
// thread, any number of processes.
#ifndef ZENTIL_STORE_CHANGE_LOG_H_
#define ZENTIL_STORE_CHANGE_LOG_H_

#include <string>

namespace zentil {

// <table>/.changes: beside the records, so it moves with the table (a
// restore or backup brings the log of the records it brings).
std::string ChangeLogPath(const std::string& table);

// Whether the table directory keeps a change log: the three transactions
// tables (the tables whose history grows without end).
bool KeepsChangeLog(const std::string& table);

// Notes that the record `key` of `table` changed; nothing for other tables.
// Durable when saves are: a change that lasts a power cut keeps its line
// (under a SyncBatch the log is synced with the batch). A line that cannot be
// written makes the log unreadable past it, so readers check the whole table.
void NoteRecordChanged(const std::string& table, const std::string& key);

// Moves the log of `table` aside, so every reader checks the whole table
// once and a new log begins: for a change whose line may be missing.
void DistrustChangeLog(const std::string& table);

// While one lives on this thread, lines are written without a sync of their
// own: for a new sale, whose follow-up batch (SyncBatch::Defer of
// ChangeLogPath) or checkpoint syncs the log, and whose marker or journal
// entry stands for the line until then (the start that completes an
// interrupted sale notes its line again).
class DeferChangeLogSync {
 public:
  DeferChangeLogSync();
  ~DeferChangeLogSync();
  DeferChangeLogSync(const DeferChangeLogSync&) = delete;
  DeferChangeLogSync& operator=(const DeferChangeLogSync&) = delete;

 private:
  bool outer_;
};

}  // namespace zentil

#endif  // ZENTIL_STORE_CHANGE_LOG_H_
