// The CSV import shared by every target: what an importer offers, the state
// the import wizard keeps (file, headers, assignment of headers to data
// fields, start row, results), the checks of its pages with their exact
// messages, the remembered assignment, and the row loop. The row loop may run
// on a worker thread; everything else belongs to the thread owning the state.
#ifndef ZENTIL_IMPORT_CSV_IMPORT_H_
#define ZENTIL_IMPORT_CSV_IMPORT_H_

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "store/settings_store.h"

namespace zentil {

struct CsvDataField {
  std::string name;
  bool required = false;
};

// What one import target shows and where it remembers its assignment.
struct CsvImporterInfo {
  std::vector<CsvDataField> fields;
  std::string setting_name;   // per-user settings key
  std::string title;          // wizard title
  std::string field_heading;  // heading of the data field list
};

enum class CsvRowResult { kSuccess = 0, kCancelled = 1, kFailed = 2 };

// A row's outcome: on kFailed, `message` says why.
struct CsvRowOutcome {
  CsvRowResult result = CsvRowResult::kSuccess;
  std::string message;

  static CsvRowOutcome Ok() { return {}; }
  static CsvRowOutcome Failed(std::string text) { return {CsvRowResult::kFailed, std::move(text)}; }
};

// Turns rows into records of one kind. The row loop calls BeginRow, then
// SetField for the row's values, then CommitRow.
class CsvRowImporter {
 public:
  virtual ~CsvRowImporter() = default;
  virtual const CsvImporterInfo& info() const = 0;
  virtual void BeginRow() = 0;
  virtual CsvRowOutcome SetField(int field, const std::string& text) = 0;
  virtual CsvRowOutcome CommitRow() = 0;
  // The field that names the record a row writes, and that record's file
  // for a given value of it: rows ahead have their files read in while
  // earlier rows are written. -1 and "" when there is none to name.
  virtual int KeyField() const { return -1; }
  virtual std::string FileOfKey(const std::string& /*key*/) const { return ""; }
};

// A refusal shown in a message box.
struct CsvRefusal {
  std::string title;
  std::string text;
};

// Per-user value keeping the last file chosen, under the importer's key.
inline constexpr char kCsvLastFileValue[] = "LastFile";
inline constexpr char kCsvProgressTitle[] = "Importing data from CSV...";
inline constexpr char kCsvImportComplete[] = "Import Complete";

// "Reading row %d of %d."
std::string CsvProgressText(long long row, long long rows);

// Called from the row loop after each row (row number, last row number).
using CsvProgress = std::function<void(long long row, long long rows)>;

class CsvImportState {
 public:
  explicit CsvImportState(const CsvImporterInfo& info);

  // "Next" on the file page: refuses a path that is not an existing file,
  // else reads the headers and clears the assignment.
  std::optional<CsvRefusal> ChooseFile(const std::string& path);

  // Assigns header `header` to data field `field`; -1 clears the field. A
  // header already held by another field is refused ("Duplicate Assignment").
  std::optional<CsvRefusal> Assign(int field, int header);
  void ClearAssignment();
  // The header index assigned to `field`, -1 when none.
  int AssignedHeader(int field) const { return assignment_[field]; }
  // The text a field's row shows: its header, or "Click to assign".
  std::string AssignedText(int field) const;

  // "Import" on the field page: the checks in order (required fields, at
  // least one field, a start row of 1 or more, read from `start_row_text`).
  // On success the start row is taken.
  std::optional<CsvRefusal> CheckForImport(const std::string& start_row_text);

  // The remembered assignment: written when the field page is accepted,
  // applied when it opens (only column indexes the new file has).
  void RememberAssignment(SettingsStore& settings) const;
  void RecallAssignment(const SettingsStore& settings);
  std::string LastFile(const SettingsStore& settings) const;
  void RememberFile(SettingsStore& settings) const;

  // Imports the rows from the start row on, one record each; stops after the
  // current row once `cancel` is set. Results are counted into this state.
  void Run(CsvRowImporter& importer, const std::atomic<bool>* cancel = nullptr,
           const CsvProgress& progress = nullptr);

  const CsvImporterInfo& info() const { return info_; }
  const std::string& path() const { return path_; }
  const std::vector<std::string>& headers() const { return headers_; }
  int start_row() const { return start_row_; }
  void set_start_row(int row) { start_row_ = row; }
  void set_path(const std::string& path) { path_ = path; }
  long long succeeded() const { return succeeded_; }
  long long failed() const { return failed_; }
  const std::vector<std::string>& messages() const { return messages_; }
  // The lines of the results page after its heading.
  std::vector<std::string> ResultLines() const;

 private:
  CsvImporterInfo info_;
  std::string path_;
  std::vector<std::string> headers_;
  std::vector<int> assignment_;
  int start_row_ = 2;
  long long succeeded_ = 0;
  long long failed_ = 0;
  std::vector<std::string> messages_;
};

}  // namespace zentil

#endif  // ZENTIL_IMPORT_CSV_IMPORT_H_
