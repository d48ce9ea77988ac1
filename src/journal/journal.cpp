/*
 * Writes and reads the append-only journal of a business folder, and guards record changes that a
 * kill could leave without an entry. Appends go through AppendLog, whose callback gets the last
 * whole line under the file lock, so each entry takes the next sequence number and chains to that
 * line's hash there. PendingJournalEntry leaves a "<time>-<pid>-<counter>.pending" marker before a
 * record changes and drops it once the entry is appended. RecoverJournal runs at the next start:
 * it first adopts stored records into a missing journal, then turns leftover markers into entries
 * when the record file shows the change happened. Readers split and parse lines with
 * ParseJournalLine.
 */
#include "journal/journal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <map>
#include <mutex>

#include "log/activity_log.h"
#include "platform/clock.h"
#include "store/append_log.h"
#include "store/record_file.h"
#include "store/table.h"

namespace zentil {
namespace {

constexpr char kJournalFile[] = "journal.log";
constexpr char kMarkerSuffix[] = ".pending";
// How much of the end of the journal one backward read takes.
constexpr long long kBackwardChunk = 1 << 18;

// Read and written without a lock, and shared by every thread of the process.
std::atomic<bool> journal_writes{true};

// Function-local statics; the salesperson key is guarded by this mutex because entries may be
// appended from any thread.
std::mutex& SalespersonMutex() {
  static std::mutex mutex;
  return mutex;
}

std::string& Salesperson() {
  static std::string key;
  return key;
}

std::string ComputerName() {
  char name[256] = {};
  // Passing the size minus one into a zeroed buffer keeps a terminating NUL even when the name is
  // cut short; a failure gives an empty computer name.
  if (gethostname(name, sizeof name - 1) != 0) return "";
  return name;
}

std::string TimeText(std::time_t now) {
  std::tm t = LocalTime(now);
  char text[80];
  // "%.4d" and "%.2d" pad with zeros, so every time has the same fixed-width shape, in local time.
  std::snprintf(text, sizeof text, "%.4d-%.2d-%.2d %.2d:%.2d:%.2d", t.tm_year + 1900, t.tm_mon + 1,
                t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  return text;
}

std::string JournalFolderPath(const std::string& folder) {
  std::string path = folder + "/" + kJournalFolder;
  // The result of mkdir is ignored because an existing folder is the usual case. Mode 02770 gives
  // owner and group full access and sets setgid, so new files take the folder's group.
  mkdir(path.c_str(), 02770);
  return path;
}

// The last field of a line: the hash of an entry, also of one that no longer
// parses (the next entry chains to what is written).
std::string LastField(std::string_view line) {
  size_t tab = line.rfind('\t');
  // A line with no tab is returned whole.
  return std::string(tab == std::string_view::npos ? line : line.substr(tab + 1));
}

// The sequence number a line begins with (0 when none); a number too long
// for one (a damaged line) counts as none.
long long FirstNumber(std::string_view line) {
  long long n = 0;
  // At most 18 digits are read, so n stays below 10^18 and cannot overflow. "12\t..." gives 12,
  // and a line that starts with a tab gives 0.
  for (size_t i = 0; i < line.size() && i < 18; ++i) {
    if (line[i] < '0' || line[i] > '9') break;
    n = n * 10 + (line[i] - '0');
  }
  return n;
}

// A marker: the table on the first line, the entry (as a journal line) on
// the second.
std::string MarkerText(const std::string& table, JournalEntry entry) {
  // The entry is a copy, so the hash that FormatJournalLine sets does not reach the caller's
  // entry.
  return table + "\n" + FormatJournalLine(entry) + "\n";
}

std::string NewMarkerPath(const std::string& folder) {
  static std::atomic<unsigned long long> counter{0};
  char name[96];
  // Time, process id and a per-process counter keep marker names apart between tills and between
  // markers of one process.
  std::snprintf(name, sizeof name, "%lld-%d-%llu%s", static_cast<long long>(CurrentClock().Now()),
                static_cast<int>(getpid()), ++counter, kMarkerSuffix);
  return JournalFolderPath(folder) + "/" + name;
}

// The latest entry per "<table>/<code>" of the whole journal.
std::map<std::string, JournalEntry> LatestEntries(const std::string& folder) {
  std::map<std::string, JournalEntry> latest;
  std::vector<std::string> lines;
  if (!ReadJournalLines(folder, &lines)) return latest;
  for (const std::string& line : lines) {
    std::optional<JournalEntry> entry = ParseJournalLine(line);
    if (!entry || entry->code.empty()) continue;
    std::string table = TableOfEvent(entry->event);
    // Later lines overwrite earlier ones, so each key ends up with its newest entry. Unparsable
    // lines, entries without a code and events with no table are skipped.
    if (!table.empty()) latest[table + "/" + entry->code] = std::move(*entry);
  }
  return latest;
}

bool IsDeleteEvent(const std::string& event) {
  // After these events the record file is gone, so they carry no file hash.
  return event == kEventSaleDelete || event == kEventRefundDelete || event == kEventDraftVoid;
}

}  // namespace

std::string JournalPath(const std::string& folder) {
  return JournalFolderPath(folder) + "/" + kJournalFile;
}

void SetJournalWrites(bool on) { journal_writes = on; }
bool JournalWrites() { return journal_writes; }

void SetJournalSalesperson(const std::string& key) {
  std::lock_guard<std::mutex> lock(SalespersonMutex());
  Salesperson() = key;
}

bool AppendJournalEntry(const std::string& folder, JournalEntry entry, JournalEntry* written) {
  bool moved_on = false;
  // -1 turns off the sequence check in AppendJournalEntryAfter, so moved_on is never set here.
  return AppendJournalEntryAfter(folder, std::move(entry), -1, written, &moved_on);
}

bool AppendJournalEntryAfter(const std::string& folder, JournalEntry entry, long long last_sequence,
                             JournalEntry* written, bool* moved_on) {
  *moved_on = false;
  // With writes off, success is reported without writing and `written` is left as it was.
  if (!journal_writes) return true;
  if (entry.computer.empty()) entry.computer = ComputerName();
  if (entry.salesperson.empty()) {
    std::lock_guard<std::mutex> lock(SalespersonMutex());
    entry.salesperson = Salesperson();
  }
  AppendLog log(JournalPath(folder));
  AppendResult result = log.AppendAfter(
      [&entry, last_sequence, moved_on](std::string_view last) {
        // Runs under the journal lock with the last whole line ("" for an empty journal). A last
        // line "41\t...\t<hash>" gives sequence 42 and previous <hash>; with last_sequence 40
        // instead, nothing is written and moved_on is set.
        const long long last_number = last.empty() ? 0 : FirstNumber(last);
        if (last_sequence >= 0 && last_number != last_sequence) {
          *moved_on = true;
          return std::string();
        }
        entry.sequence = last_number + 1;
        entry.previous = last.empty() ? "" : LastField(last);
        // The time is taken under the lock, so times run with the sequence.
        entry.time = TimeText(CurrentClock().Now());
        return FormatJournalLine(entry) + "\n";
      },
      true);
  // Logged even when the append itself then fails.
  if (result.cut_torn_tail) {
    WriteLog(
        "Journal: a torn last entry left by an interruption was cut back to the last whole "
        "entry.",
        kLogError);
  }
  // Checked before result.ok, so an entry that lost the race returns false without an error line
  // in the log.
  if (*moved_on) return false;
  if (!result.ok) {
    WriteLog("Journal: the " + entry.event + " entry " + entry.code +
                 " could not be written: " + DiskWarningText(log.path(), result.error),
             kLogError);
    return false;
  }
  // The entry now holds the sequence, previous hash, time and own hash filled in under the lock.
  if (written != nullptr) *written = std::move(entry);
  return true;
}

std::string RecordFileSha256(const std::string& folder, const std::string& table,
                             const std::string& code) {
  std::string path = RecordPath(folder + "/" + table, code);
  // RecordPath gives "" for a code it refuses, and that counts as unreadable.
  if (path.empty()) return "";
  FileHandle file = OpenShared(path, FileAccess::kRead, kRecordBudgetMs);
  std::string bytes;
  if (!file.valid() || !ReadAll(file.fd(), &bytes)) return "";
  return Sha256Hex(bytes);
}

bool PendingJournalEntry::Begin(const std::string& folder, const std::string& table,
                                JournalEntry entry) {
  // Drops any marker that an earlier Begin of this object left.
  Abandon();
  // begun_ stays false, so Commit on this object then returns false without appending.
  if (!journal_writes) return false;
  begun_ = true;
  folder_ = folder;
  table_ = table;
  entry_ = std::move(entry);
  std::string path = NewMarkerPath(folder);
  // Held locked until the entry is written, so a start meanwhile leaves it be.
  // Not synced: a kill keeps what was written, and the marker only matters
  // after a kill.
  marker_ = OpenShared(path, FileAccess::kCreateNew, 0);
  // On a failed create or write, the partial file is removed and marker_path_ stays empty. begun_
  // stays true, so Commit still appends.
  if (!marker_.valid() || !WriteAll(marker_.fd(), MarkerText(table_, entry_))) {
    marker_.Close();
    unlink(path.c_str());
    return false;
  }
  marker_path_ = path;
  return true;
}

bool PendingJournalEntry::Commit(std::optional<std::string_view> stored) {
  if (!begun_) return false;
  begun_ = false;
  if (IsDeleteEvent(entry_.event)) {
    entry_.file_sha256.clear();
  } else {
    // `stored` saves reading the file back. The hash is "" when the file cannot be read.
    entry_.file_sha256 =
        stored ? Sha256Hex(*stored) : RecordFileSha256(folder_, table_, entry_.code);
  }
  if (!AppendJournalEntry(folder_, entry_)) {
    // The lock is released and the path forgotten without unlinking, so Abandon and the destructor
    // leave the marker for RecoverJournal.
    marker_.Close();
    marker_path_.clear();
    return false;
  }
  Abandon();
  return true;
}

void PendingJournalEntry::Abandon() {
  begun_ = false;
  // Unlinked before the handle closes, so the marker is removed while still locked.
  if (!marker_path_.empty()) unlink(marker_path_.c_str());
  marker_path_.clear();
  marker_.Close();
}

// The record keys of `table` ("<key>.dat" files with something in them).
std::vector<std::string> StoredKeys(const std::string& folder, const char* table) {
  std::vector<std::string> keys;
  const std::string path = folder + "/" + table;
  DIR* dir = opendir(path.c_str());
  if (dir == nullptr) return keys;
  constexpr std::string_view kSuffix = ".dat";
  while (struct dirent* item = readdir(dir)) {
    std::string_view name = item->d_name;
    // A name must be longer than ".dat", so ".", ".." and a bare ".dat" are skipped.
    if (name.size() > kSuffix.size() && name.substr(name.size() - kSuffix.size()) == kSuffix) {
      keys.emplace_back(name.substr(0, name.size() - kSuffix.size()));
    }
  }
  closedir(dir);
  // Sorted, so adopted entries come in key order rather than directory order.
  std::sort(keys.begin(), keys.end());
  return keys;
}

// A folder used before it had a journal: its stored sales and refunds are
// adopted as they are, in one append, so the journal vouches for them from
// here on. Only a folder without a journal file gets this.
void AdoptStoredRecords(const std::string& folder) {
  struct stat st;
  // Any stat result other than a missing file, including other errors, leaves the folder alone.
  if (stat(JournalPath(folder).c_str(), &st) == 0 || errno != ENOENT) return;
  std::vector<JournalEntry> adopted;
  for (const auto& [table, event] : {std::pair{kTransactionsTable, kEventSaleAdopted},
                                     std::pair{kRefundsTable, kEventRefundAdopted}}) {
    for (const std::string& code : StoredKeys(folder, table)) {
      JournalEntry entry;
      entry.event = event;
      entry.code = code;
      entry.file_sha256 = RecordFileSha256(folder, table, code);
      // Records whose file cannot be read are not adopted.
      if (!entry.file_sha256.empty()) adopted.push_back(std::move(entry));
    }
  }
  const std::string computer = ComputerName();
  AppendResult result = AppendLog(JournalPath(folder))
                            .AppendAfter(
                                [&](std::string_view last) {
                                  // Another till starting at the same moment began it first.
                                  if (!last.empty()) return std::string();
                                  std::string lines;
                                  // Reached only with an empty journal, so numbering starts at 1
                                  // and the first entry has no previous hash.
                                  long long sequence = last.empty() ? 0 : FirstNumber(last);
                                  std::string previous = last.empty() ? "" : LastField(last);
                                  const std::string time = TimeText(CurrentClock().Now());
                                  for (JournalEntry& entry : adopted) {
                                    entry.sequence = ++sequence;
                                    entry.time = time;
                                    entry.computer = computer;
                                    entry.previous = previous;
                                    lines += FormatJournalLine(entry) + "\n";
                                    // FormatJournalLine has just set entry.hash, so each adopted
                                    // entry chains to the one before it; all of them share one
                                    // time and computer.
                                    previous = entry.hash;
                                  }
                                  return lines;
                                },
                                true);
  if (result.ok && !adopted.empty()) {
    WriteLog("Journal: begun with the " + std::to_string(adopted.size()) +
             " sales and refunds already stored.");
  }
}

int RecoverJournal(const std::string& folder) {
  // Adoption comes first, so the latest-entry map below also sees adopted entries.
  AdoptStoredRecords(folder);
  std::string markers = JournalFolderPath(folder);
  std::vector<std::string> names;
  if (DIR* dir = opendir(markers.c_str())) {
    while (struct dirent* item = readdir(dir)) {
      std::string_view name = item->d_name;
      constexpr std::string_view kSuffix = kMarkerSuffix;
      if (name.size() > kSuffix.size() && name.substr(name.size() - kSuffix.size()) == kSuffix) {
        names.emplace_back(name);
      }
    }
    closedir(dir);
  }
  if (names.empty()) return 0;
  std::optional<std::map<std::string, JournalEntry>> latest;
  int written = 0;
  for (const std::string& name : names) {
    std::string path = markers + "/" + name;
    // With a zero wait budget, a marker still held by its own till fails to open and is kept.
    FileHandle marker = OpenShared(path, FileAccess::kUpdate, 0);
    if (!marker.valid()) continue;  // a live till is writing its entry
    std::string text;
    if (!ReadAll(marker.fd(), &text)) continue;
    size_t newline = text.find('\n');
    std::optional<JournalEntry> entry;
    std::string table;
    // A marker must read "<table>\n<line>\n". The substr drops the final newline, so "T\nL\n"
    // gives table "T" and line "L".
    if (newline != std::string::npos && text.size() > newline + 1 && text.back() == '\n') {
      table = text.substr(0, newline);
      entry =
          ParseJournalLine(std::string_view(text).substr(newline + 1, text.size() - newline - 2));
    }
    if (entry && IsValidKey(entry->code) && IsValidKey(table)) {
      // The whole journal is read at most once, and only when a usable marker exists.
      if (!latest) latest = LatestEntries(folder);
      auto found = latest->find(table + "/" + entry->code);
      const JournalEntry* last = found == latest->end() ? nullptr : &found->second;
      bool happened;
      if (IsDeleteEvent(entry->event)) {
        std::string record = RecordPath(folder + "/" + table, entry->code);
        // A delete happened when the record file is missing and the record's newest entry is not
        // already a delete.
        happened = access(record.c_str(), F_OK) != 0 && errno == ENOENT &&
                   (last == nullptr || !IsDeleteEvent(last->event));
        entry->file_sha256.clear();
      } else {
        entry->file_sha256 = RecordFileSha256(folder, table, entry->code);
        // Any other change happened when the file reads and its hash differs from the newest
        // entry's, or when there is no entry. An equal hash means the change never took place or
        // was already journaled, so the marker is only dropped.
        happened = !entry->file_sha256.empty() &&
                   (last == nullptr || last->file_sha256 != entry->file_sha256);
      }
      if (happened) {
        entry->detail.emplace_back(kDetailRecovered, "1");
        // Cleared because the append fills it from the current last line.
        entry->previous.clear();
        if (!AppendJournalEntry(folder, *entry)) continue;  // the next start tries again
        (*latest)[table + "/" + entry->code] = *entry;
        WriteLog("Journal: the " + entry->event + " entry of " + entry->code +
                 " was written on recovery after an interruption.");
        ++written;
      }
    }
    // Reached for written entries, for changes judged not to have happened, and for markers that
    // do not parse or name an invalid key.
    unlink(path.c_str());
  }
  return written;
}

bool ReadJournalLines(const std::string& folder, std::vector<std::string>* lines) {
  long long next = 0;
  // Reads from offset 0; the end offset it reports is not used.
  return AppendLog(JournalPath(folder)).ReadFrom(0, lines, &next);
}

bool ReadJournalSinceLastClose(const std::string& folder, JournalSinceClose* since) {
  *since = JournalSinceClose();
  int error = 0;
  FileHandle file = OpenShared(JournalPath(folder), FileAccess::kRead, kRecordBudgetMs, &error);
  // A missing journal counts as an empty one: the result is true with nothing found.
  if (!file.valid()) return error == ENOENT;
  struct stat st;
  if (fstat(file.fd(), &st) != 0) return false;
  // Reads backwards chunk by chunk until a close is found; `tail` holds the
  // whole lines seen so far (a torn last line is left out).
  long long end = st.st_size;
  std::string tail;
  std::vector<JournalEntry> newest_first;
  std::string carry;  // the start of a line whose beginning is in an earlier chunk
  bool found = false;
  bool first_chunk = true;
  bool newest = true;
  while (end > 0 && !found) {
    // Chunks of 256 KiB are read from the end; the last chunk read starts at offset 0.
    long long start = end > kBackwardChunk ? end - kBackwardChunk : 0;
    std::string chunk(static_cast<size_t>(end - start), '\0');
    if (pread(file.fd(), chunk.data(), chunk.size(), start) != static_cast<ssize_t>(chunk.size())) {
      return false;
    }
    // carry is the head of a line cut by the later chunk, so appending it rejoins that line.
    chunk += carry;
    if (first_chunk) {
      size_t last_newline = chunk.rfind('\n');
      // Trimming the newest chunk to its last newline drops a torn final line.
      chunk.resize(last_newline == std::string::npos ? 0 : last_newline + 1);
      first_chunk = false;
    }
    // Lines wholly inside the chunk, newest first; the part before the first
    // newline carries over unless the file starts here.
    size_t line_end = chunk.size();
    while (line_end > 0 && !found) {
      // line_end sits just past a newline, so searching from line_end - 2 skips that newline and
      // finds the one ending the previous line.
      size_t newline = line_end >= 2 ? chunk.rfind('\n', line_end - 2) : std::string::npos;
      // A line with no newline before it may begin in the earlier chunk, so it waits in carry.
      if (newline == std::string::npos && start > 0) break;
      size_t line_start = newline == std::string::npos ? 0 : newline + 1;
      std::string_view line(chunk.data() + line_start, line_end - 1 - line_start);
      // The newest whole line sets last_sequence even when it does not parse.
      if (newest) since->last_sequence = FirstNumber(line);
      newest = false;
      if (std::optional<JournalEntry> entry = ParseJournalLine(line)) {
        // The close ends the search and is kept apart from the entries.
        if (entry->event == kEventCloseDay) {
          since->last_close = std::move(*entry);
          found = true;
        } else {
          newest_first.push_back(std::move(*entry));
        }
      }
      line_end = line_start;
    }
    carry = chunk.substr(0, line_end);
    end = start;
  }
  // Reversed, so the entries run oldest first, starting just after the close.
  since->entries.assign(newest_first.rbegin(), newest_first.rend());
  return true;
}

std::string TableOfEvent(const std::string& event) {
  if (event == kEventSale || event == kEventSaleEdit || event == kEventSaleDelete ||
      event == kEventSaleAdopted) {
    return kTransactionsTable;
  }
  if (event == kEventRefund || event == kEventRefundDelete || event == kEventRefundAdopted) {
    return kRefundsTable;
  }
  if (event == kEventDraftVoid) return kDraftsTable;
  return "";
}

}  // namespace zentil
