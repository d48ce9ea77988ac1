// An append-only file of text lines that every process of a data folder adds
// to: the change log of a table (which keys changed, read from the last offset
// a reader saw) and the journal of money events build on it. A line is never
// rewritten; the only change to what is written is cutting a torn last line
// (a crash mid-append leaves one) back to the last whole line.
//
// Appends take the file's exclusive lock, so lines of two processes never
// interleave, and a writer can see the last whole line under the same lock
// (to chain a hash or number a sequence). Readers take the shared lock.
// Thread-safe: every call opens the file on its own.
#ifndef ZENTIL_STORE_APPEND_LOG_H_
#define ZENTIL_STORE_APPEND_LOG_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zentil {

struct AppendResult {
  bool ok = false;
  int error = 0;               // errno value when !ok
  bool cut_torn_tail = false;  // a torn last line was cut off first
  long long end_offset = 0;    // the file's size after the append
};

class AppendLog {
 public:
  explicit AppendLog(std::string path) : path_(std::move(path)) {}

  const std::string& path() const { return path_; }

  // Appends `lines` (whole lines, each ending in '\n'; nothing else is
  // accepted) under the exclusive lock. With `durable` the data is synced
  // before this returns (and the folder too when the file was created), so a
  // done append survives a power cut; a failed sync fails the append.
  AppendResult Append(std::string_view lines, bool durable) const;

  // As Append, with the lines made under the lock from the file's last whole
  // line (empty for an empty or missing file). `make` returning an empty
  // string appends nothing and succeeds.
  AppendResult AppendAfter(const std::function<std::string(std::string_view last_line)>& make,
                           bool durable) const;

  // The whole lines (without their '\n') from byte `offset` on, and the
  // offset just past the last whole line. False when the file cannot be read
  // or is shorter than `offset` (it was cut or replaced: a reader then starts
  // again from 0). A missing file reads as empty when `offset` is 0.
  bool ReadFrom(long long offset, std::vector<std::string>* lines, long long* next_offset) const;

 private:
  std::string path_;
};

}  // namespace zentil

#endif  // ZENTIL_STORE_APPEND_LOG_H_
