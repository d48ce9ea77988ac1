/*
 * Parses every journal line first, so the walk knows which sequence numbers exist anywhere in the
 * file. It then follows the lines in file order and checks each entry's hash, its link to the hash
 * before it and its number. Only entries dated within from/to are reported, but every line moves
 * the chain forward. During the walk it remembers, for each Transactions or Refunds code, the
 * latest entry that touched it. A second pass compares each record file with that entry, and a
 * third reports remembered records that have no file. Chain findings stay in file order; the
 * record findings after them are sorted by subject.
 */
#include "journal/journal_verify.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

#include "journal/journal.h"
#include "platform/clock.h"
#include "platform/shared_file.h"
#include "store/table.h"

namespace zentil {
namespace {

constexpr std::string_view kRecordSuffix = ".dat";

// Plain string comparison orders these dates correctly because they are fixed-width, zero-padded
// "YYYY-MM-DD". An empty bound leaves that side open.
bool InRange(const std::string& date, const std::string& from, const std::string& to) {
  return (from.empty() || date >= from) && (to.empty() || date <= to);
}

// The hash is the last tab-separated field, or the whole line when there is no tab. For a line
// that does not parse, this still lets the next entry's previous hash be checked against what that
// line claims.
std::string HashField(std::string_view line) {
  size_t tab = line.rfind('\t');
  return std::string(tab == std::string_view::npos ? line : line.substr(tab + 1));
}

bool IsDeleteEvent(const std::string& event) {
  return event == kEventSaleDelete || event == kEventRefundDelete;
}

// Gives a file time as a local day in the same form as JournalEntry::Date, so InRange can test the
// files of records that have no entry.
std::string DayOfTime(std::time_t t) {
  std::tm tm = LocalTime(t);
  char text[48];
  std::snprintf(text, sizeof text, "%.4d-%.2d-%.2d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  return text;
}

// The latest entry for one "table/code" subject. The record pass sets seen, and the last pass
// reads it.
struct Latest {
  long long sequence = 0;
  std::string event;
  std::string date;
  std::string file_sha256;
  bool seen = false;  // a record file of it was found
};

}  // namespace

bool VerifyJournal(const std::string& folder, const std::string& from, const std::string& to,
                   JournalCheck* check) {
  *check = JournalCheck();
  std::vector<std::string> lines;
  if (!ReadJournalLines(folder, &lines)) return false;
  auto find = [check](const char* code, std::string subject, std::string text) {
    check->findings.push_back({code, std::move(subject), std::move(text)});
  };

  std::vector<std::optional<JournalEntry>> entries;
  entries.reserve(lines.size());
  // Kept apart from entries so that the gap check can skip a number that appears elsewhere in the
  // file, even out of order.
  std::unordered_set<long long> numbers;
  for (const std::string& line : lines) {
    entries.push_back(ParseJournalLine(line));
    if (entries.back()) numbers.insert(entries.back()->sequence);
  }
  // Counts every line, including ones that do not parse.
  check->entries = static_cast<long long>(lines.size());

  // The chain, in file order.
  std::unordered_map<std::string, Latest> latest;
  std::string previous_hash;
  long long previous_number = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::optional<JournalEntry>& entry = entries[i];
    const std::string line_name = "line " + std::to_string(i + 1);
    if (!entry) {
      find(kFindingChainBroken, line_name, "the line is not a whole journal entry");
      // Carries the chain on from the broken line's own hash field, so the following entry is not
      // also reported as unlinked.
      previous_hash = HashField(lines[i]);
      continue;
    }
    const std::string name = "entry " + std::to_string(entry->sequence);
    // Out-of-range entries are not reported, but previous_hash and previous_number still advance.
    // This way the first entry in range is checked against its real predecessor.
    const bool reported = InRange(entry->Date(), from, to);
    if (reported && !HashMatches(lines[i])) {
      find(kFindingChainBroken, name,
           "the entry was changed after it was written (" + line_name + ")");
    }
    if (reported && entry->previous != previous_hash) {
      find(kFindingChainBroken, name,
           "the entry does not follow the one before it (" + line_name + ")");
    }
    const long long expected = previous_number + 1;
    if (reported && entry->sequence > expected) {
      // Example: previous 10, this entry 15, and 12 exists elsewhere. Then 11 is reported alone,
      // 12 is skipped, and 13 runs on to 14 for a single "13 to 14" finding; n = last jumps past
      // the reported run.
      for (long long n = expected; n < entry->sequence; ++n) {
        if (numbers.count(n) != 0) continue;
        long long last = n;
        while (last + 1 < entry->sequence && numbers.count(last + 1) == 0) ++last;
        find(kFindingSequenceMissing, "entry " + std::to_string(n),
             last == n
                 ? "no entry has this number"
                 : "no entries numbered " + std::to_string(n) + " to " + std::to_string(last));
        n = last;
      }
    } else if (reported && entry->sequence < expected) {
      // A number at or below the highest seen so far, such as a duplicate or a step backwards.
      find(kFindingChainBroken, name,
           "the entry is out of order after entry " + std::to_string(previous_number));
    }
    previous_hash = entry->hash;
    // Uses the maximum, so after an out-of-order entry the numbering is expected to continue from
    // the highest number.
    previous_number = std::max(previous_number, entry->sequence);
    const std::string table = TableOfEvent(entry->event);
    // A later entry overwrites an earlier one, so the map ends with the last entry in file order
    // for each code. The key has the same form as the subject built from file names below.
    if (!entry->code.empty() && (table == kTransactionsTable || table == kRefundsTable)) {
      latest[table + "/" + entry->code] = {entry->sequence, entry->event, entry->Date(),
                                           entry->file_sha256, false};
    }
  }

  // Every record file against its latest entry, reported in code order.
  const size_t chain_findings = check->findings.size();
  for (const char* table : {kTransactionsTable, kRefundsTable}) {
    const std::string path = folder + "/" + table;
    int dir_fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0) continue;
    // Once fdopendir succeeds, closedir also closes dir_fd, so dir_fd is closed by hand only when
    // fdopendir fails. dir_fd stays in use for openat.
    DIR* dir = fdopendir(dir_fd);
    if (dir == nullptr) {
      close(dir_fd);
      continue;
    }
    while (struct dirent* item = readdir(dir)) {
      std::string_view file = item->d_name;
      if (file.size() <= kRecordSuffix.size() ||
          file.substr(file.size() - kRecordSuffix.size()) != kRecordSuffix) {
        continue;
      }
      const std::string code(file.substr(0, file.size() - kRecordSuffix.size()));
      const std::string subject = std::string(table) + "/" + code;
      int fd = openat(dir_fd, item->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
      if (fd < 0) continue;  // removed meanwhile
      // Closes fd on every continue path below.
      FileHandle handle(fd);
      std::string bytes;
      struct stat st;
      // Files that are not regular, or are empty, are neither counted nor checked.
      if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) continue;
      ++check->records;
      auto found = latest.find(subject);
      // The record should not exist. It has no entry date to go by, so its range is judged by the
      // file's modification day.
      if (found == latest.end() || IsDeleteEvent(found->second.event)) {
        if (InRange(DayOfTime(st.st_mtime), from, to)) {
          find(kFindingRecordUnjournaled, subject,
               found == latest.end() ? "the record has no journal entry"
                                     : "the record is there after its deletion in entry " +
                                           std::to_string(found->second.sequence));
        }
        continue;
      }
      // Marked seen before the range test, so a record outside the range is never reported as
      // gone.
      found->second.seen = true;
      if (!InRange(found->second.date, from, to)) continue;
      // The bytes are read only for records in range. A failed read is reported the same way as a
      // changed file.
      if (!ReadAll(fd, &bytes) || Sha256Hex(bytes) != found->second.file_sha256) {
        find(kFindingRecordChanged, subject,
             "the record differs from journal entry " + std::to_string(found->second.sequence) +
                 " (" + found->second.event + "): it was changed outside the program");
      }
    }
    closedir(dir);
  }
  for (const auto& [subject, last] : latest) {
    if (last.seen || IsDeleteEvent(last.event) || !InRange(last.date, from, to)) continue;
    find(kFindingRecordGone, subject,
         "the record is gone without a delete in the journal (last entry " +
             std::to_string(last.sequence) + ", " + last.event + ")");
  }
  // Sorts only the findings after the chain findings, leaving the chain findings in file order.
  std::sort(check->findings.begin() + static_cast<std::ptrdiff_t>(chain_findings),
            check->findings.end(),
            [](const JournalFinding& a, const JournalFinding& b) { return a.subject < b.subject; });
  // True even when there are findings; false only when the journal cannot be read.
  return true;
}

}  // namespace zentil
