#include "sales/transaction_summaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <functional>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "platform/paths.h"
#include "platform/shared_file.h"
#include "sales/transaction_list.h"
#include "sales/transaction_record.h"
#include "store/append_log.h"
#include "store/change_log.h"
#include "store/record.h"

namespace zentil {
namespace {

// Bump when a file layout changes: an older cache is then checked whole.
constexpr char kStateHeader[] = "zentil-transaction-summaries 4";
constexpr int kFieldCount = 13;
constexpr char kUndatedBucket[] = "undated";
// A full check writes what it read in steps of this many entries, so its
// memory stays flat however long the history is.
constexpr size_t kFlushEntries = 20000;

struct FileStamp {
  unsigned long long inode = 0;
  long long mtime_ns = 0;
  long long size = 0;
  bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const struct stat& st) {
  return {static_cast<unsigned long long>(st.st_ino),
          static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec,
          static_cast<long long>(st.st_size)};
}

struct Entry {
  FileStamp stamp;
  TransactionSummary summary;
};

// The month a date belongs to (year * 100 + month); 0 for no readable date.
long long MonthOf(const std::string& date) {
  const std::optional<Day> day = ParseDay(date);
  return day ? static_cast<long long>(day->year) * 100 + day->month : 0;
}

long long DayNumberOf(const std::string& date) {
  const std::optional<Day> day = ParseDay(date);
  return day ? static_cast<long long>(day->year) * 10000 + day->month * 100 + day->day : 0;
}

// One file per month ("m-202603"), and one for records without a date.
std::string BucketName(long long month) {
  return month == 0 ? std::string(kUndatedBucket) : "m-" + std::to_string(month);
}

// Values are kept on one line: tab, newline, CR and '%' are percent-escaped.
void AppendEscaped(std::string& out, const std::string& value) {
  for (char c : value) {
    if (c == '\t' || c == '\n' || c == '\r' || c == '%') {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
      out += hex;
    } else {
      out += c;
    }
  }
}

std::string Unescaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      int value = 0;
      std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
      out += static_cast<char>(value);
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

template <typename T>
T Number(std::string_view text) {
  T value{};
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

void AppendEntryLine(std::string& text, const Entry& entry) {
  const TransactionSummary& s = entry.summary;
  AppendEscaped(text, s.code);
  text += "\t" + std::to_string(entry.stamp.inode) + "\t" + std::to_string(entry.stamp.mtime_ns) +
          "\t" + std::to_string(entry.stamp.size) + "\t";
  for (const std::string* value : {&s.date, &s.time, &s.salesperson_key, &s.salesperson,
                                   &s.payment_methods, &s.original_key}) {
    AppendEscaped(text, *value);
    text += "\t";
  }
  // The empty last field tells a whole line from one cut short.
  text += std::to_string(s.status) + "\t" + std::to_string(s.total) + "\t\n";
}

bool ParseEntryLine(std::string_view line, Entry* entry) {
  std::string_view fields[kFieldCount];
  int count = 0;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    if (count == kFieldCount) return false;
    fields[count++] = line.substr(start, tab == std::string_view::npos ? tab : tab - start);
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  if (count != kFieldCount || !fields[kFieldCount - 1].empty() || fields[0].empty()) return false;
  entry->stamp = {Number<unsigned long long>(fields[1]), Number<long long>(fields[2]),
                  Number<long long>(fields[3])};
  TransactionSummary& s = entry->summary;
  s.code = Unescaped(fields[0]);
  s.date = Unescaped(fields[4]);
  s.time = Unescaped(fields[5]);
  s.salesperson_key = Unescaped(fields[6]);
  s.salesperson = Unescaped(fields[7]);
  s.payment_methods = Unescaped(fields[8]);
  s.original_key = Unescaped(fields[9]);
  s.status = Number<int>(fields[10]);
  s.total = Number<long long>(fields[11]);
  return true;
}

// Opens a file of the cache in the shared table folder: never through a link
// (another user of the folder could plant one pointing anywhere), and only a
// regular file (a pipe would stall). -1 otherwise.
int OpenCacheFile(const std::string& path, int flags) {
  int fd = open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0660);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

bool ReadWhole(const std::string& path, std::string* text) {
  int fd = OpenCacheFile(path, O_RDONLY);
  if (fd < 0) return false;
  bool ok = ReadAll(fd, text);
  close(fd);
  return ok;
}

// A reader sees the old file or the new one. Not synced: a file lost in a
// power cut is derived data and is made again.
bool ReplaceCacheFile(const std::string& path, const std::string& text) {
  return ReplaceFileContents(path, text, false).ok();
}

// The cache of one table: a folder holding the state (which log, up to which
// offset), a lock file and the month files. Every use holds the lock, so the
// state and the month files change together.
class TableCache {
 public:
  explicit TableCache(std::string table)
      : table_(std::move(table)), folder_(SummaryCacheFolder(table_)) {}
  ~TableCache() {
    if (lock_fd_ >= 0) close(lock_fd_);
    if (dir_fd_ >= 0) close(dir_fd_);
  }

  // Takes the lock and brings the month files up to the table. False when
  // the table cannot be read.
  bool Open() {
    if (!Lock()) return false;
    if (usable_) CatchUp();
    return true;
  }

  // Opens the table and takes the cache's lock, without catching up. False
  // when the table cannot be read.
  bool Lock() {
    dir_fd_ = open(table_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd_ < 0) return false;
    if (MakeSharedDirs(folder_)) {
      const std::string lock_path = folder_ + "/lock";
      lock_fd_ = OpenCacheFile(lock_path, O_RDWR | O_CREAT);
      if (lock_fd_ >= 0) fchmod(lock_fd_, 0660);
      struct flock lock = {};
      lock.l_type = F_WRLCK;
      lock.l_whence = SEEK_SET;
      while (lock_fd_ >= 0 && fcntl(lock_fd_, F_OFD_SETLKW, &lock) != 0 && errno == EINTR) {
      }
    }
    // Without a cache folder every question reads the table whole.
    usable_ = lock_fd_ >= 0;
    return true;
  }

  // A cache that read the change log past `log_size` reads on from the
  // start of the line that offset falls in.
  void Rewind(long long log_size) {
    State state;
    if (!usable_ || !LoadState(&state) || state.log_offset <= log_size) return;
    const std::string log_path = ChangeLogPath(table_);
    int fd = OpenCacheFile(log_path, O_RDONLY);
    if (fd < 0) return;
    constexpr long long kWindow = 4096;
    const long long start = log_size > kWindow ? log_size - kWindow : 0;
    std::string window(static_cast<size_t>(log_size - start), '\0');
    const bool read =
        pread(fd, window.data(), window.size(), start) == static_cast<ssize_t>(window.size());
    close(fd);
    const size_t newline = window.rfind('\n');
    if (!read || (newline == std::string::npos && start > 0)) {
      DistrustChangeLog(table_);
      return;
    }
    state.log_offset =
        newline == std::string::npos ? 0 : start + static_cast<long long>(newline) + 1;
    SaveState(state);
  }

  // Visits the entries of every month from `first_month` to `last_month`
  // (0 to 0 for the undated ones; `all` for every month file), each key once.
  // With `check`, only entries whose day lies in `days` are compared with
  // their files first and handed out.
  void Visit(bool all, SummaryDays days, bool check,
             const std::function<void(const Entry&)>& visit) {
    if (!usable_) {
      VisitTable(all, days, visit);
      return;
    }
    const long long first_month = days.first / 100, last_month = days.last / 100;
    std::vector<std::pair<long long, std::string>> buckets;
    for (const std::string& name : BucketFiles()) {
      long long month = name == kUndatedBucket ? 0 : Number<long long>(name.substr(2));
      if (all || (month != 0 && month >= first_month && month <= last_month)) {
        buckets.emplace_back(month, name);
      }
    }
    std::sort(buckets.begin(), buckets.end());
    std::unordered_set<std::string> seen;
    std::map<long long, std::vector<Entry>> moved;
    auto in_days = [&](const Entry& e) {
      if (all) return true;
      const long long day = DayNumberOf(e.summary.date);
      return day != 0 && day >= days.first && day <= days.last;
    };
    for (const auto& [month, name] : buckets) {
      bool rewrite = false;
      std::vector<Entry> entries = LoadBucket(name, &rewrite);
      std::vector<Entry> kept;
      kept.reserve(entries.size());
      for (Entry& entry : entries) {
        if (check && in_days(entry)) {
          struct stat st;
          const std::string file = entry.summary.code + ".dat";
          if (fstatat(dir_fd_, file.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
              !S_ISREG(st.st_mode) || StampOf(st) != entry.stamp) {
            // Changed or gone since: read again, and kept where its date is now.
            rewrite = true;
            Entry fresh;
            if (!ReadEntry(entry.summary.code, &fresh)) continue;
            const long long now_month = MonthOf(fresh.summary.date);
            if (now_month != month) {
              if (in_days(fresh) && seen.insert(fresh.summary.code).second) visit(fresh);
              moved[now_month].push_back(std::move(fresh));
              continue;
            }
            entry = std::move(fresh);
          }
        }
        if (in_days(entry) && seen.insert(entry.summary.code).second) visit(entry);
        kept.push_back(std::move(entry));
      }
      if (rewrite) WriteBucket(name, kept);
    }
    for (auto& [month, entries] : moved) AppendBucket(BucketName(month), entries);
  }

 private:
  std::string table_;
  std::string folder_;
  int dir_fd_ = -1;
  int lock_fd_ = -1;
  bool usable_ = false;

  struct State {
    unsigned long long log_inode = 0;
    long long log_offset = 0;
    unsigned long long table_inode = 0;
  };

  std::string Path(const std::string& name) const { return folder_ + "/" + name; }

  bool LoadState(State* state) const {
    std::string text;
    if (!ReadWhole(Path("state"), &text)) return false;
    std::string_view rest(text);
    auto next_line = [&rest]() {
      size_t end = rest.find('\n');
      std::string_view line = rest.substr(0, end);
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
      return line;
    };
    // An older layout reads as no cache at all.
    if (next_line() != kStateHeader) return false;
    std::string_view line = next_line();
    std::string_view parts[3];
    for (std::string_view& part : parts) {
      size_t tab = line.find('\t');
      part = line.substr(0, tab);
      line = tab == std::string_view::npos ? std::string_view() : line.substr(tab + 1);
    }
    if (next_line() != "end") return false;
    *state = {Number<unsigned long long>(parts[0]), Number<long long>(parts[1]),
              Number<unsigned long long>(parts[2])};
    return true;
  }

  void SaveState(const State& state) const {
    std::string text = std::string(kStateHeader) + "\n" + std::to_string(state.log_inode) + "\t" +
                       std::to_string(state.log_offset) + "\t" + std::to_string(state.table_inode) +
                       "\nend\n";
    ReplaceCacheFile(Path("state"), text);
  }

  std::vector<std::string> BucketFiles() const {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder_.c_str())) {
      while (dirent* item = readdir(dir)) {
        std::string_view name(item->d_name);
        if (name == kUndatedBucket ||
            (name.size() > 2 && name.substr(0, 2) == "m-" && name.find('.') == name.npos)) {
          names.emplace_back(name);
        }
      }
      closedir(dir);
    }
    return names;
  }

  // The entries of a month file, the last line of a key winning; `*rewrite`
  // is set when the file holds lines to drop (older lines of a key, damage).
  std::vector<Entry> LoadBucket(const std::string& name, bool* rewrite) const {
    std::vector<Entry> entries;
    std::string text;
    if (!ReadWhole(Path(name), &text)) return entries;
    std::unordered_map<std::string, size_t> index;
    std::string_view rest(text);
    while (!rest.empty()) {
      size_t end = rest.find('\n');
      std::string_view line = rest.substr(0, end);
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
      Entry entry;
      if (!ParseEntryLine(line, &entry)) {
        *rewrite = true;
        continue;
      }
      auto [it, added] = index.try_emplace(entry.summary.code, entries.size());
      if (added) {
        entries.push_back(std::move(entry));
      } else {
        entries[it->second] = std::move(entry);
        *rewrite = true;
      }
    }
    return entries;
  }

  void WriteBucket(const std::string& name, const std::vector<Entry>& entries) const {
    if (entries.empty()) {
      unlink(Path(name).c_str());
      return;
    }
    std::string text;
    for (const Entry& entry : entries) AppendEntryLine(text, entry);
    ReplaceCacheFile(Path(name), text);
  }

  // Adds lines to a month file; a later line of a key wins over an earlier.
  void AppendBucket(const std::string& name, const std::vector<Entry>& entries) const {
    if (entries.empty()) return;
    int fd = OpenCacheFile(Path(name), O_RDWR | O_APPEND | O_CREAT);
    if (fd < 0) return;
    fchmod(fd, 0660);
    std::string text;
    // A line a crash cut short is ended first, so it stays one damaged line
    // instead of swallowing the next one.
    struct stat st;
    char last = '\n';
    if (fstat(fd, &st) == 0 && st.st_size > 0 && pread(fd, &last, 1, st.st_size - 1) == 1 &&
        last != '\n') {
      text += '\n';
    }
    for (const Entry& entry : entries) AppendEntryLine(text, entry);
    WriteAll(fd, text);
    close(fd);
  }

  // Reads the record `key`; false when it is gone or holds nothing yet (a
  // claimed code whose record is not written). Stamped before it is read: a
  // change made meanwhile leaves a stamp that no longer matches.
  bool ReadEntry(const std::string& key, Entry* entry) const {
    struct stat st;
    const std::string file = key + ".dat";
    if (fstatat(dir_fd_, file.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        st.st_size == 0) {
      return false;
    }
    entry->stamp = StampOf(st);
    Record record;
    if (!record.Open(table_, key)) return false;
    TransactionSummary& s = entry->summary;
    s.code = key;
    s.date = record.GetShortText(kDateField);
    s.time = record.GetShortText(kTimeField);
    s.salesperson_key = record.GetShortText(kSalesPersonKeyField);
    s.salesperson = record.GetShortText(kSalesPersonField);
    s.payment_methods = PaymentMethodsSummary(record);
    s.original_key = record.GetShortText(kOriginalTranKeyField);
    s.status = GetStatus(record);
    s.total = GetTotal(record);
    return true;
  }

  // Entries read from records, written to their month files in steps.
  struct Pending {
    const TableCache& cache;
    std::map<long long, std::vector<Entry>> by_month;
    size_t count = 0;

    void Add(Entry entry) {
      by_month[MonthOf(entry.summary.date)].push_back(std::move(entry));
      if (++count >= kFlushEntries) Flush();
    }
    void Flush() {
      for (auto& [month, entries] : by_month) cache.AppendBucket(BucketName(month), entries);
      by_month.clear();
      count = 0;
    }
  };

  void CatchUp() {
    const std::string log_path = ChangeLogPath(table_);
    struct stat table_st, log_st;
    if (fstat(dir_fd_, &table_st) != 0) return;
    State state;
    if (LoadState(&state) && stat(log_path.c_str(), &log_st) == 0 &&
        state.log_inode == static_cast<unsigned long long>(log_st.st_ino) &&
        state.table_inode == static_cast<unsigned long long>(table_st.st_ino)) {
      std::vector<std::string> lines;
      long long next = 0;
      if (AppendLog(log_path).ReadFrom(state.log_offset, &lines, &next)) {
        if (next == state.log_offset) return;
        ApplyChangedKeys(std::move(lines));
        state.log_offset = next;
        SaveState(state);
        return;
      }
    }
    FullCheck(log_path, table_st);
  }

  // The records the log named since the last look, each read once and
  // written to the month of its date; an entry it leaves in another month
  // is dropped when that month is next checked.
  void ApplyChangedKeys(std::vector<std::string> keys) {
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    Pending pending{*this, {}, 0};
    for (const std::string& key : keys) {
      Entry entry;
      if (IsValidKey(key) && ReadEntry(key, &entry)) pending.Add(std::move(entry));
    }
    pending.Flush();
  }

  // The whole table against the month files: entries whose file still
  // matches are kept, every other record is read again.
  void FullCheck(const std::string& log_path, const struct stat& table_st) {
    // The log exists before the walk, so every change made after the walk
    // looked at a file has its line past the offset taken here.
    int log_fd = OpenCacheFile(log_path, O_RDWR | O_CREAT);
    if (log_fd < 0) return;
    fchmod(log_fd, 0660);
    struct stat log_st;
    bool ok = fstat(log_fd, &log_st) == 0;
    long long offset = log_st.st_size;
    char last = '\n';
    if (ok && offset > 0 && (pread(log_fd, &last, 1, offset - 1) != 1 || last != '\n')) {
      // A torn last line: the offset of the last whole one.
      std::vector<std::string> lines;
      ok = AppendLog(log_path).ReadFrom(0, &lines, &offset);
    }
    close(log_fd);
    if (!ok) return;
    std::vector<std::string> names;
    if (DIR* dir = fdopendir(dup(dir_fd_))) {
      while (dirent* item = readdir(dir)) {
        std::string_view name(item->d_name);
        if (name.size() <= 4 || name[0] == '.' || name.substr(name.size() - 4) != ".dat") continue;
        names.emplace_back(name.substr(0, name.size() - 4));
      }
      closedir(dir);
    } else {
      return;
    }
    std::sort(names.begin(), names.end());
    std::vector<char> covered(names.size(), 0);
    for (const std::string& bucket : BucketFiles()) {
      bool rewrite = false;
      std::vector<Entry> entries = LoadBucket(bucket, &rewrite);
      std::vector<Entry> kept;
      for (Entry& entry : entries) {
        auto found = std::lower_bound(names.begin(), names.end(), entry.summary.code);
        struct stat st;
        const std::string file = entry.summary.code + ".dat";
        if (found == names.end() || *found != entry.summary.code ||
            covered[static_cast<size_t>(found - names.begin())] ||
            BucketName(MonthOf(entry.summary.date)) != bucket ||
            fstatat(dir_fd_, file.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            StampOf(st) != entry.stamp) {
          rewrite = true;
          continue;
        }
        covered[static_cast<size_t>(found - names.begin())] = 1;
        kept.push_back(std::move(entry));
      }
      if (rewrite) WriteBucket(bucket, kept);
    }
    Pending pending{*this, {}, 0};
    for (size_t i = 0; i < names.size(); ++i) {
      if (covered[i]) continue;
      Entry entry;
      if (ReadEntry(names[i], &entry)) pending.Add(std::move(entry));
    }
    pending.Flush();
    SaveState({static_cast<unsigned long long>(log_st.st_ino), offset,
               static_cast<unsigned long long>(table_st.st_ino)});
  }

  // Without a cache: every record of the table, read for this question.
  void VisitTable(bool all, SummaryDays days,
                  const std::function<void(const Entry&)>& visit) const {
    DIR* dir = fdopendir(dup(dir_fd_));
    if (dir == nullptr) return;
    while (dirent* item = readdir(dir)) {
      std::string_view name(item->d_name);
      if (name.size() <= 4 || name[0] == '.' || name.substr(name.size() - 4) != ".dat") continue;
      Entry entry;
      if (!ReadEntry(std::string(name.substr(0, name.size() - 4)), &entry)) continue;
      const long long day = DayNumberOf(entry.summary.date);
      if (all || (day != 0 && day >= days.first && day <= days.last)) visit(entry);
    }
    closedir(dir);
  }
};

}  // namespace

std::string SummaryCacheFolder(const std::string& table) { return table + "/.summaries"; }

std::vector<TransactionSummary> ReadTransactionSummaries(const std::string& table) {
  std::vector<TransactionSummary> result;
  TableCache cache(table);
  if (!cache.Open()) return result;
  cache.Visit(true, {}, true, [&](const Entry& e) { result.push_back(e.summary); });
  return result;
}

std::vector<TransactionSummary> ReadTransactionSummaries(const std::string& table,
                                                         SummaryDays days) {
  std::vector<TransactionSummary> result;
  TableCache cache(table);
  if (!cache.Open()) return result;
  cache.Visit(false, days, true, [&](const Entry& e) { result.push_back(e.summary); });
  return result;
}

std::vector<std::string> TransactionKeysInDays(const std::string& table, SummaryDays days) {
  std::vector<std::string> keys;
  TableCache cache(table);
  if (!cache.Open()) return keys;
  cache.Visit(false, days, false, [&](const Entry& e) { keys.push_back(e.summary.code); });
  return keys;
}

void RewindSummaries(const std::string& table, long long log_size) {
  TableCache cache(table);
  if (cache.Lock()) cache.Rewind(log_size);
}

}  // namespace zentil
