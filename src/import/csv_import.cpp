#include "import/csv_import.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <optional>

#include "import/csv_import_file.h"
#include "platform/read_ahead.h"
#include "platform/shared_file.h"

namespace zentil {
namespace {

constexpr char kClickToAssign[] = "Click to assign";
constexpr char kCountValue[] = "Count";
// An import's records are synced to the disk in groups: the rows written
// within a second. A row is one record written whole by a rename, so a crash
// loses at most the unsynced rows of the last second, never tears one, and
// running the import again redoes them.
constexpr auto kSyncInterval = std::chrono::seconds(1);
// How far ahead of the row being written its files are read in.
constexpr long long kReadAheadRows = 1024;

std::string RowMessage(long long row, const std::string& text) {
  char number[32];
  std::snprintf(number, sizeof number, "Row #%04lld: ", row);
  return number + text;
}

// Leading digits after optional blanks and sign, as the program reads a
// typed whole number; 0 when there are none.
long long LeadingNumber(const std::string& text) {
  size_t pos = 0;
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) negative = text[pos++] == '-';
  long long value = 0;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
    if (value < 1000000000) value = value * 10 + (text[pos] - '0');
    ++pos;
  }
  return negative ? -value : value;
}

}  // namespace

std::string CsvProgressText(long long row, long long rows) {
  char text[96];
  std::snprintf(text, sizeof text, "Reading row %lld of %lld.", row, rows);
  return text;
}

CsvImportState::CsvImportState(const CsvImporterInfo& info)
    : info_(info), assignment_(info.fields.size(), -1) {}

std::optional<CsvRefusal> CsvImportState::ChooseFile(const std::string& path) {
  struct stat st;
  if (path.empty() || stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
    return CsvRefusal{"Invalid File",
                      "The file could not be found. Please select a different file."};
  }
  path_ = path;
  headers_ = ReadCsvHeaders(path);
  ClearAssignment();
  return std::nullopt;
}

std::optional<CsvRefusal> CsvImportState::Assign(int field, int header) {
  if (field < 0 || static_cast<size_t>(field) >= assignment_.size()) return std::nullopt;
  if (header < 0 || static_cast<size_t>(header) >= headers_.size()) {
    assignment_[field] = -1;
    return std::nullopt;
  }
  for (size_t i = 0; i < assignment_.size(); ++i) {
    if (static_cast<int>(i) != field && assignment_[i] == header) {
      return CsvRefusal{"Duplicate Assignment",
                        "Please select other field as it is already assigned."};
    }
  }
  assignment_[field] = header;
  return std::nullopt;
}

void CsvImportState::ClearAssignment() { assignment_.assign(info_.fields.size(), -1); }

std::string CsvImportState::AssignedText(int field) const {
  int header = assignment_[field];
  return header < 0 ? kClickToAssign : headers_[header];
}

std::optional<CsvRefusal> CsvImportState::CheckForImport(const std::string& start_row_text) {
  bool any = false;
  for (size_t i = 0; i < info_.fields.size(); ++i) {
    if (assignment_[i] >= 0) {
      any = true;
    } else if (info_.fields[i].required) {
      return CsvRefusal{"Required Field Unassigned",
                        "Field \"" + info_.fields[i].name + "\" must be assigned a header."};
    }
  }
  if (!any) {
    return CsvRefusal{"No CSV Field Entries",
                      "No selection has been made. Please assign at least one file header to an "
                      "input field."};
  }
  long long row = LeadingNumber(start_row_text);
  if (row < 1) {
    return CsvRefusal{"Invalid Start Row", "Please enter a positive number for the starting row."};
  }
  start_row_ = static_cast<int>(row);
  return std::nullopt;
}

void CsvImportState::RememberAssignment(SettingsStore& settings) const {
  settings.SetInt(info_.setting_name, kCountValue, static_cast<int>(assignment_.size()));
  for (size_t i = 0; i < assignment_.size(); ++i) {
    settings.SetInt(info_.setting_name, std::to_string(i), assignment_[i]);
  }
}

void CsvImportState::RecallAssignment(const SettingsStore& settings) {
  int count = settings.GetInt(info_.setting_name, kCountValue, 0);
  ClearAssignment();
  for (int i = 0; i < count && static_cast<size_t>(i) < assignment_.size(); ++i) {
    int header = settings.GetInt(info_.setting_name, std::to_string(i), -1);
    // A column the new file lacks, or one an earlier field took, stays unassigned.
    if (header >= 0 && static_cast<size_t>(header) < headers_.size()) Assign(i, header);
  }
}

std::string CsvImportState::LastFile(const SettingsStore& settings) const {
  return settings.GetText(info_.setting_name, kCsvLastFileValue);
}

void CsvImportState::RememberFile(SettingsStore& settings) const {
  settings.SetText(info_.setting_name, kCsvLastFileValue, path_);
}

void CsvImportState::Run(CsvRowImporter& importer, const std::atomic<bool>* cancel,
                         const CsvProgress& progress) {
  succeeded_ = 0;
  failed_ = 0;
  messages_.clear();
  CsvFile file;
  if (!file.Open(path_)) return;
  const long long rows = file.CountLines();
  // Columns to data fields, for walking a line's fields in column order.
  std::vector<int> field_of_column(headers_.size(), -1);
  for (size_t i = 0; i < assignment_.size(); ++i) {
    if (assignment_[i] >= 0) field_of_column[assignment_[i]] = static_cast<int>(i);
  }
  const auto& fields = info_.fields;
  std::string line;
  std::vector<bool> given(fields.size());
  std::optional<SyncBatch> batch;
  auto batch_start = std::chrono::steady_clock::now();
  // A second reader of the file runs kReadAheadRows rows ahead and hands the
  // files those rows will write to a ReadAhead, so rows whose records are
  // not in memory do not wait for the disk one by one.
  const int key_field = importer.KeyField();
  const int key_column = key_field >= 0 && static_cast<size_t>(key_field) < assignment_.size()
                             ? assignment_[key_field]
                             : -1;
  std::optional<ReadAhead> read_ahead;
  CsvFile scout;
  long long scouted = 0;
  std::string scout_line;
  // Only a file can be read twice at once (not a pipe).
  struct stat st;
  bool scouting =
      key_column >= 0 && stat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode) && scout.Open(path_);
  if (scouting) read_ahead.emplace();
  for (long long row = 1; file.NextLine(&line); ++row) {
    if (row < start_row_) continue;
    while (scouting && scouted < row + kReadAheadRows) {
      if (!scout.NextLine(&scout_line)) {
        scouting = false;  // the hints given are still read in
        break;
      }
      if (++scouted <= row) continue;
      std::vector<std::string> values = SplitCsvLine(scout_line, scout.separator());
      if (static_cast<size_t>(key_column) < values.size()) {
        std::string ahead = importer.FileOfKey(values[key_column]);
        if (!ahead.empty()) read_ahead->Hint(std::move(ahead));
      }
    }
    if (!batch) batch.emplace();
    if ((row & 63) == 0 && std::chrono::steady_clock::now() - batch_start >= kSyncInterval) {
      batch.reset();
      batch.emplace();
      batch_start = std::chrono::steady_clock::now();
    }
    if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) {
      messages_.push_back(RowMessage(row, "User cancelled import process"));
      break;
    }
    if (progress) progress(row, rows);
    importer.BeginRow();
    std::vector<std::string> values = SplitCsvLine(line, file.separator());
    CsvRowOutcome outcome;
    given.assign(fields.size(), false);
    for (size_t column = 0; column < values.size() && column < field_of_column.size(); ++column) {
      int field = field_of_column[column];
      if (field < 0) continue;
      if (!fields[field].required && values[column].empty()) continue;
      given[field] = true;
      outcome = importer.SetField(field, values[column]);
      if (outcome.result != CsvRowResult::kSuccess) break;
    }
    // A short line lacks some columns: its required fields are still passed, empty.
    for (size_t field = 0; field < fields.size() && outcome.result == CsvRowResult::kSuccess;
         ++field) {
      if (fields[field].required && assignment_[field] >= 0 && !given[field]) {
        outcome = importer.SetField(static_cast<int>(field), "");
      }
    }
    if (outcome.result == CsvRowResult::kSuccess) outcome = importer.CommitRow();
    if (outcome.result == CsvRowResult::kSuccess) {
      ++succeeded_;
    } else if (outcome.result == CsvRowResult::kCancelled) {
      messages_.push_back(RowMessage(row, "User cancelled import process"));
      break;
    } else {
      messages_.push_back(RowMessage(row, outcome.message));
      ++failed_;
    }
  }
}

std::vector<std::string> CsvImportState::ResultLines() const {
  std::vector<std::string> lines;
  lines.push_back(std::to_string(succeeded_) + " successful imports");
  lines.push_back(std::to_string(failed_) + " failed imports");
  lines.insert(lines.end(), messages_.begin(), messages_.end());
  return lines;
}

}  // namespace zentil
