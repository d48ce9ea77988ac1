#include "sales/transaction_summaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <ctime>
#include <functional>
#include <random>
#include <unordered_map>

#include "platform/paths.h"
#include "platform/shared_file.h"
#include "sales/transaction_record.h"
#include "store/record.h"

namespace zentil {
namespace {

// Bump when the line layout changes: an older cache is then rebuilt.
constexpr char kCacheHeader[] = "zentil-transaction-summaries 2";
constexpr int kFieldCount = 13;

struct FileStamp {
  unsigned long long inode = 0;
  long long mtime_ns = 0;
  long long size = 0;
  bool operator==(const FileStamp&) const = default;
};

struct Entry {
  FileStamp stamp;
  TransactionSummary summary;
};

// The table folder as a scan found it: every save renames a file into the
// folder and every delete unlinks one, and both move the folder's change time.
// A folder whose time is the one a scan saw, when that scan began well after
// the time (so no change within the same clock tick can hide behind it),
// holds exactly the files that scan read.
constexpr long long kTrustMarginNs = 3'000'000'000LL;

struct CacheFile {
  FileStamp folder;
  long long scanned_at_ns = 0;
  std::vector<Entry> entries;
};

FileStamp FolderStamp(const struct stat& st) {
  return {static_cast<unsigned long long>(st.st_ino),
          static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec, 0};
}

long long NowNs() {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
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

std::string CachePath(const std::string& table) {
  char name[64];
  std::snprintf(name, sizeof name, "/%016zx.idx", std::hash<std::string>{}(table));
  return SummaryCacheFolder() + name;
}

CacheFile LoadCache(const std::string& path, const std::string& table) {
  CacheFile cache;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return cache;
  std::string text;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  std::fclose(file);
  std::string_view rest(text);
  auto next_line = [&rest]() {
    size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return line;
  };
  // The header names the layout and the table, so a hash collision or an
  // older layout reads as no cache at all.
  if (next_line() != kCacheHeader || Unescaped(next_line()) != table) return cache;
  {
    std::string_view line = next_line();
    std::string_view parts[3];
    for (std::string_view& part : parts) {
      size_t tab = line.find('\t');
      part = line.substr(0, tab);
      line = tab == std::string_view::npos ? std::string_view() : line.substr(tab + 1);
    }
    cache.folder = {Number<unsigned long long>(parts[0]), Number<long long>(parts[1]), 0};
    cache.scanned_at_ns = Number<long long>(parts[2]);
  }
  while (!rest.empty()) {
    std::string_view line = next_line();
    std::string_view fields[kFieldCount];
    int count = 0;
    size_t start = 0;
    while (count < kFieldCount) {
      size_t tab = line.find('\t', start);
      fields[count++] = line.substr(start, tab == std::string_view::npos ? tab : tab - start);
      if (tab == std::string_view::npos) break;
      start = tab + 1;
    }
    if (count != kFieldCount) continue;  // a damaged line is read again from its record
    Entry entry;
    entry.stamp = {Number<unsigned long long>(fields[1]), Number<long long>(fields[2]),
                   Number<long long>(fields[3])};
    TransactionSummary& s = entry.summary;
    s.code = Unescaped(fields[0]);
    s.date = Unescaped(fields[4]);
    s.time = Unescaped(fields[5]);
    s.salesperson_key = Unescaped(fields[6]);
    s.salesperson = Unescaped(fields[7]);
    s.payment_methods = Unescaped(fields[8]);
    s.original_key = Unescaped(fields[9]);
    s.status = Number<int>(fields[10]);
    s.total = Number<long long>(fields[11]);
    cache.entries.push_back(std::move(entry));
  }
  return cache;
}

void SaveCache(const std::string& path, const std::string& table, const FileStamp& folder,
               long long scanned_at_ns, const std::vector<Entry>& entries) {
  if (!MakeSharedDirs(SummaryCacheFolder())) return;
  std::string text = std::string(kCacheHeader) + "\n";
  AppendEscaped(text, table);
  text += "\n" + std::to_string(folder.inode) + "\t" + std::to_string(folder.mtime_ns) + "\t" +
          std::to_string(scanned_at_ns) + "\n";
  for (const Entry& entry : entries) {
    const TransactionSummary& s = entry.summary;
    AppendEscaped(text, s.code);
    text += "\t" + std::to_string(entry.stamp.inode) + "\t" + std::to_string(entry.stamp.mtime_ns) +
            "\t" + std::to_string(entry.stamp.size) + "\t";
    for (const std::string* value : {&s.date, &s.time, &s.salesperson_key, &s.salesperson,
                                     &s.payment_methods, &s.original_key}) {
      AppendEscaped(text, *value);
      text += "\t";
    }
    text += std::to_string(s.status) + "\t" + std::to_string(s.total) + "\t\n";
  }
  // Written beside the cache under a name of its own, then renamed over it,
  // so a reader sees the old cache or the new one, never a mix.
  static thread_local std::mt19937_64 random{std::random_device{}()};
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", static_cast<unsigned long long>(random()));
  std::string temp = path + suffix;
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0660);
  if (fd < 0) return;
  bool ok = WriteAll(fd, text);
  close(fd);
  if (!ok || rename(temp.c_str(), path.c_str()) != 0) unlink(temp.c_str());
}

bool ReadSummary(int dir_fd, const std::string& table, const std::string& key,
                 TransactionSummary* summary) {
  (void)dir_fd;
  Record record;
  if (!record.Open(table, key)) return false;
  summary->code = key;
  summary->date = record.GetShortText(kDateField);
  summary->time = record.GetShortText(kTimeField);
  summary->salesperson_key = record.GetShortText(kSalesPersonKeyField);
  summary->salesperson = record.GetShortText(kSalesPersonField);
  summary->payment_methods = PaymentMethodsSummary(record);
  summary->original_key = record.GetShortText(kOriginalTranKeyField);
  summary->status = GetStatus(record);
  summary->total = GetTotal(record);
  return true;
}

}  // namespace

std::string SummaryCacheFolder() { return CommonAppDataDir() + "/Talvo Software/ZentilCache"; }

std::vector<TransactionSummary> ReadTransactionSummaries(const std::string& table) {
  std::vector<TransactionSummary> result;
  const std::string cache_path = CachePath(table);
  // The folder is looked at before the scan: a change during the scan moves
  // its time past the one stored, so the next read scans again.
  const long long scanned_at_ns = NowNs();
  struct stat folder_st;
  if (stat(table.c_str(), &folder_st) != 0) return result;
  const FileStamp folder = FolderStamp(folder_st);
  CacheFile cache = LoadCache(cache_path, table);
  if (cache.folder == folder && cache.scanned_at_ns - folder.mtime_ns > kTrustMarginNs) {
    result.reserve(cache.entries.size());
    for (Entry& entry : cache.entries) result.push_back(std::move(entry.summary));
    return result;
  }
  std::unordered_map<std::string, Entry> cached;
  cached.reserve(cache.entries.size());
  for (Entry& entry : cache.entries) {
    std::string code = entry.summary.code;
    cached.emplace(std::move(code), std::move(entry));
  }
  const bool folder_moved = !(cache.folder == folder);
  DIR* dir = opendir(table.c_str());
  if (dir == nullptr) return result;
  const int dir_fd = dirfd(dir);
  std::vector<Entry> fresh;
  fresh.reserve(cached.size() + 16);
  bool changed = false;
  while (dirent* item = readdir(dir)) {
    std::string_view name(item->d_name);
    if (name.size() <= 4 || name[0] == '.' || name.substr(name.size() - 4) != ".dat") continue;
    std::string key(name.substr(0, name.size() - 4));
    struct stat st;
    if (fstatat(dir_fd, item->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) {
      continue;
    }
    // A claimed code whose record is not written yet holds nothing to list.
    if (st.st_size == 0) continue;
    FileStamp stamp{static_cast<unsigned long long>(st.st_ino),
                    static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec,
                    static_cast<long long>(st.st_size)};
    auto found = cached.find(key);
    if (found != cached.end() && found->second.stamp == stamp) {
      fresh.push_back(std::move(found->second));
      cached.erase(found);
      continue;
    }
    // Stamped before it is read: a change made meanwhile leaves a stamp that
    // no longer matches, so the next read takes the record again.
    Entry entry;
    entry.stamp = stamp;
    if (!ReadSummary(dir_fd, table, key, &entry.summary)) continue;
    fresh.push_back(std::move(entry));
    changed = true;
  }
  closedir(dir);
  // A scan that found nothing new still stores the folder's time when it was
  // not yet trusted, so the next read can skip the scan.
  if (changed || !cached.empty() || folder_moved ||
      cache.scanned_at_ns - folder.mtime_ns <= kTrustMarginNs) {
    SaveCache(cache_path, table, folder, scanned_at_ns, fresh);
  }
  result.reserve(fresh.size());
  for (Entry& entry : fresh) result.push_back(std::move(entry.summary));
  return result;
}

}  // namespace zentil
