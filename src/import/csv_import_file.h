// Reading a CSV file made by a spreadsheet: its lines as UTF-8 text and each
// line split into fields. Files are streamed, so memory does not grow with the
// file. One thread per CsvFile.
#ifndef ZENTIL_IMPORT_CSV_IMPORT_FILE_H_
#define ZENTIL_IMPORT_CSV_IMPORT_FILE_H_

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace zentil {

// The longest line read in one piece, in bytes; the rest of a longer line is
// read as the next line.
inline constexpr size_t kMaxCsvLineBytes = 8192;
// Header texts are cut to this many characters.
inline constexpr size_t kMaxCsvHeaderLength = 259;

// The fields of one line, numbered from 0, split at `separator` (a comma, or
// a tab for a tab-separated file). Blanks (codes up to 32, the separator
// aside) before a field are skipped; a field opening with a double quote runs
// to the next lone double quote ("" inside stands for one) and whatever
// follows up to the next separator is dropped; any other field runs to the
// next separator and loses its trailing blanks. A separator ending the line
// adds no empty field.
std::vector<std::string> SplitCsvLine(std::string_view line, char separator = ',');

// The rows of a CSV file, empty lines left out. A quoted field that is still
// open at the end of a line goes on over the next lines (spreadsheets write
// cells holding line breaks so), as long as the row stays within
// kMaxCsvLineBytes. A file starting with the UTF-16LE byte-order mark is
// first turned into UTF-8 in an unnamed working copy; it is tab-separated
// when its first 1024 characters hold a tab (the spreadsheets' "Unicode
// text"), so a comma inside a cell stays text. The first row is read as
// UTF-8; later rows as UTF-8 until the first one that is not valid UTF-8,
// which and every row after it are read as Windows Latin 1, the single-byte
// code page of the spreadsheets that write such files.
class CsvFile {
 public:
  CsvFile() = default;
  ~CsvFile();
  CsvFile(const CsvFile&) = delete;
  CsvFile& operator=(const CsvFile&) = delete;

  // False when the file cannot be read: it then has no lines.
  bool Open(const std::string& path);
  // The next row, without its final line break; false at the end.
  bool NextLine(std::string* line);
  // What the rows' fields are separated by: ',' or '\t'.
  char separator() const { return separator_; }
  // Back to the first line.
  void Rewind();
  // The rows from the current position to the end; rewinds.
  long long CountLines();

 private:
  // The next raw line (at most kMaxCsvLineBytes bytes), empty ones included.
  bool ReadRaw(std::string* line);
  // The next non-empty line with the lines its open quoted field runs over.
  bool ReadRow(std::string* row);
  // Reads until `bytes` unread bytes are in the buffer, or the file ends.
  void Fill(size_t bytes);

  std::FILE* file_ = nullptr;
  std::string buffer_;
  size_t buffer_pos_ = 0;
  bool eof_ = false;
  long long lines_read_ = 0;
  bool single_byte_ = false;
  char separator_ = ',';
};

// The header texts of the file's first line, each cut to kMaxCsvHeaderLength
// characters; empty when the file cannot be read or has no lines.
std::vector<std::string> ReadCsvHeaders(const std::string& path);

}  // namespace zentil

#endif  // ZENTIL_IMPORT_CSV_IMPORT_FILE_H_
