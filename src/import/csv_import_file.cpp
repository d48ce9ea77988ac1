#include "import/csv_import_file.h"

#include <algorithm>
#include <cstring>

#include "platform/utf16.h"
#include "platform/utf16_bytes.h"
#include "platform/win_ansi.h"

namespace zentil {
namespace {

constexpr size_t kReadBlock = 1 << 16;
// The characters looked at for a tab when deciding that a UTF-16 file is
// tab-separated.
constexpr size_t kTabProbeChars = 1024;

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

// Splits `line` at `separator` into `fields` (when given); true when the line
// ends inside a quoted field.
bool ScanCsvLine(std::string_view line, char separator, std::vector<std::string>* fields) {
  size_t pos = 0;
  const size_t n = line.size();
  bool open_quote = false;
  while (pos < n) {
    while (pos < n && IsBlank(line[pos]) && line[pos] != separator) ++pos;
    if (pos >= n) break;
    std::string field;
    if (line[pos] == '"') {
      ++pos;
      open_quote = true;
      while (pos < n) {
        if (line[pos] == '"') {
          if (pos + 1 < n && line[pos + 1] == '"') {
            field += '"';
            pos += 2;
            continue;
          }
          ++pos;
          open_quote = false;
          break;
        }
        field += line[pos++];
      }
      size_t end = line.find(separator, pos);
      pos = end == std::string_view::npos ? n : end + 1;
    } else {
      open_quote = false;
      size_t end = line.find(separator, pos);
      size_t stop = end == std::string_view::npos ? n : end;
      size_t last = stop;
      while (last > pos && IsBlank(line[last - 1])) --last;
      field.assign(line.substr(pos, last - pos));
      pos = end == std::string_view::npos ? n : end + 1;
    }
    if (fields != nullptr) fields->push_back(std::move(field));
  }
  return open_quote;
}

bool IsHighSurrogate(const std::string& bytes, size_t at) {
  unsigned unit = static_cast<unsigned char>(bytes[at]) |
                  (static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8);
  return unit >= 0xD800 && unit <= 0xDBFF;
}

// Writes the UTF-16LE text of `in` (after its byte-order mark) as UTF-8 to a
// working copy that disappears when closed; nullptr when that cannot be made.
// `*tabs` tells whether the first characters hold a tab.
std::FILE* Utf16WorkingCopy(std::FILE* in, bool* tabs) {
  std::FILE* out = std::tmpfile();
  if (out == nullptr) return nullptr;
  std::string block(kReadBlock, '\0');
  std::string pending;  // an odd byte or a high surrogate waiting for its pair
  bool first = true;
  *tabs = false;
  for (;;) {
    size_t got = std::fread(block.data(), 1, first ? 2 * kTabProbeChars : block.size(), in);
    if (got == 0) break;
    pending.append(block.data(), got);
    size_t usable = pending.size() & ~size_t{1};
    if (usable >= 2 && IsHighSurrogate(pending, usable - 2)) usable -= 2;
    if (first) {
      for (size_t i = 0; i + 1 < pending.size(); i += 2) {
        if (pending[i] == '\t' && pending[i + 1] == '\0') *tabs = true;
      }
      first = false;
    }
    std::string text = Utf16LeToUtf8(std::string_view(pending).substr(0, usable));
    std::fwrite(text.data(), 1, text.size(), out);
    pending.erase(0, usable);
  }
  if (!pending.empty()) {
    std::string text = Utf16LeToUtf8(pending);
    std::fwrite(text.data(), 1, text.size(), out);
  }
  if (std::fflush(out) != 0 || std::ferror(out)) {
    std::fclose(out);
    return nullptr;
  }
  std::rewind(out);
  return out;
}

// Whether a line that starts inside a quoted field still is inside one at
// its end: the field closes at a lone double quote, and the rest of the line
// is fields as usual.
bool EndsInsideQuotes(std::string_view line, char separator) {
  for (size_t pos = 0; pos < line.size(); ++pos) {
    if (line[pos] != '"') continue;
    if (pos + 1 < line.size() && line[pos + 1] == '"') {
      ++pos;
      continue;
    }
    const size_t end = line.find(separator, pos + 1);
    return end != std::string_view::npos && ScanCsvLine(line.substr(end + 1), separator, nullptr);
  }
  return true;
}

}  // namespace

std::vector<std::string> SplitCsvLine(std::string_view line, char separator) {
  std::vector<std::string> fields;
  ScanCsvLine(line, separator, &fields);
  return fields;
}

CsvFile::~CsvFile() {
  if (file_ != nullptr) std::fclose(file_);
}

bool CsvFile::Open(const std::string& path) {
  if (file_ != nullptr) std::fclose(file_);
  file_ = std::fopen(path.c_str(), "rb");
  separator_ = ',';
  if (file_ == nullptr) return false;
  unsigned char mark[2] = {0, 0};
  if (std::fread(mark, 1, 2, file_) == 2 && mark[0] == 0xFF && mark[1] == 0xFE) {
    bool tabs = false;
    std::FILE* copy = Utf16WorkingCopy(file_, &tabs);
    if (tabs) separator_ = '\t';
    std::fclose(file_);
    file_ = copy;
    if (file_ == nullptr) return false;
  }
  Rewind();
  return true;
}

void CsvFile::Rewind() {
  buffer_.clear();
  buffer_pos_ = 0;
  eof_ = file_ == nullptr;
  lines_read_ = 0;
  single_byte_ = false;
  if (file_ == nullptr) return;
  std::rewind(file_);
  char mark[3];
  size_t got = std::fread(mark, 1, 3, file_);
  if (got == 3 && std::memcmp(mark, "\xEF\xBB\xBF", 3) == 0) return;
  std::rewind(file_);
}

bool CsvFile::ReadRaw(std::string* line) {
  for (;;) {
    const size_t available = buffer_.size() - buffer_pos_;
    const size_t look = std::min(available, kMaxCsvLineBytes + 1);
    const char* start = buffer_.data() + buffer_pos_;
    const void* found = std::memchr(start, '\n', look);
    size_t length = 0;
    size_t consumed = 0;
    if (found != nullptr) {
      length = static_cast<const char*>(found) - start;
      consumed = length + 1;
    } else if (available > kMaxCsvLineBytes || (eof_ && available > 0)) {
      length = std::min(available, kMaxCsvLineBytes);
      consumed = length;
    } else if (eof_) {
      return false;
    } else {
      Fill(available + 1);
      continue;
    }
    line->assign(start, length);
    buffer_pos_ += consumed;
    if (!line->empty() && line->back() == '\r') line->pop_back();
    return true;
  }
}

void CsvFile::Fill(size_t bytes) {
  while (!eof_ && buffer_.size() - buffer_pos_ < bytes) {
    // Keep the unread rest and fill up behind it.
    buffer_.erase(0, buffer_pos_);
    buffer_pos_ = 0;
    size_t old = buffer_.size();
    buffer_.resize(old + kReadBlock);
    size_t got = std::fread(buffer_.data() + old, 1, kReadBlock, file_);
    buffer_.resize(old + got);
    if (got == 0) eof_ = true;
  }
}

bool CsvFile::ReadRow(std::string* row) {
  do {
    if (!ReadRaw(row)) return false;
  } while (row->empty());
  if (row->find('"') == std::string::npos || !ScanCsvLine(*row, separator_, nullptr)) return true;
  // A cell with line breaks: the lines it runs over belong to this row, as
  // long as the row stays within kMaxCsvLineBytes. They are looked at in the
  // buffer before anything is taken, so a quote that never closes leaves the
  // lines after it to be rows of their own.
  Fill(kMaxCsvLineBytes + 1);
  const std::string_view ahead(
      buffer_.data() + buffer_pos_,
      std::min(buffer_.size() - buffer_pos_,
               kMaxCsvLineBytes - std::min(row->size(), kMaxCsvLineBytes)));
  const bool all_left = eof_ && ahead.size() == buffer_.size() - buffer_pos_;
  size_t used = 0;
  bool in_quote = true;
  while (in_quote) {
    size_t end = ahead.find('\n', used);
    if (end == std::string_view::npos) {
      if (!all_left || used >= ahead.size()) return true;
      end = ahead.size();  // the file's last line, without a line break
    }
    in_quote = EndsInsideQuotes(ahead.substr(used, end - used), separator_);
    used = std::min(end + 1, ahead.size());
  }
  for (size_t pos = 0; pos < used;) {
    size_t end = std::min(ahead.find('\n', pos), used);
    std::string_view line = ahead.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    *row += '\n';
    row->append(line);
    pos = end + 1;
  }
  buffer_pos_ += used;
  return true;
}

bool CsvFile::NextLine(std::string* line) {
  std::string raw;
  if (!ReadRow(&raw)) return false;
  if (lines_read_++ == 0) {
    *line = RepairUtf8(raw);
  } else if (!single_byte_ && IsValidUtf8(raw)) {
    *line = std::move(raw);
  } else {
    single_byte_ = true;
    *line = FromWinAnsi(raw);
  }
  return true;
}

long long CsvFile::CountLines() {
  long long count = 0;
  std::string raw;
  while (ReadRow(&raw)) ++count;
  Rewind();
  return count;
}

std::vector<std::string> ReadCsvHeaders(const std::string& path) {
  CsvFile file;
  std::string line;
  std::vector<std::string> headers;
  if (!file.Open(path) || !file.NextLine(&line)) return headers;
  headers = SplitCsvLine(line, file.separator());
  for (std::string& header : headers) {
    header = std::string(CutToUtf16Units(header, kMaxCsvHeaderLength));
  }
  return headers;
}

}  // namespace zentil
