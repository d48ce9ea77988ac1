/*
 * Runs a CSV import of items or staff from the command line. It parses FILE, the --map pairs and
 * --start, then builds the matching row importer. A CsvImportState is then driven through the
 * wizard's steps in order: choose the file, assign headers, check, run. Any refusal is printed as
 * "title: text" and stops the command before rows are read. After the run, the results page's
 * lines go to `out`.
 */
#include "import/csv_import_command.h"

#include <cstdlib>
#include <memory>

#include "catalogue/item_record.h"
#include "import/csv_import.h"
#include "import/csv_import_items.h"
#include "import/csv_import_staff.h"
#include "money/tax_settings.h"
#include "platform/text.h"
#include "store/settings_store.h"

namespace zentil {
namespace {

int Usage(std::FILE* err, const char* message) {
  std::fprintf(err, "zentilctl: %s\n", message);
  return 2;
}

int Refused(std::FILE* err, const CsvRefusal& refusal) {
  std::fprintf(err, "zentilctl: %s: %s\n", refusal.title.c_str(), refusal.text.c_str());
  return 1;
}

int FieldIndex(const CsvImporterInfo& info, const std::string& name) {
  for (size_t i = 0; i < info.fields.size(); ++i) {
    if (EqualsIgnoringCase(info.fields[i].name, name)) return static_cast<int>(i);
  }
  return -1;
}

// "#N" with only digits after '#' picks the N-th column counting from 1, so "#3" gives index 2.
// Out of range gives -1. A lone "#" or any other text is matched against the header names,
// ignoring case.
int HeaderIndex(const std::vector<std::string>& headers, const std::string& column) {
  if (column.size() > 1 && column[0] == '#' &&
      column.find_first_not_of("0123456789", 1) == std::string::npos) {
    long number = std::strtol(column.c_str() + 1, nullptr, 10);
    return number >= 1 && number <= static_cast<long>(headers.size()) ? static_cast<int>(number - 1)
                                                                      : -1;
  }
  for (size_t i = 0; i < headers.size(); ++i) {
    if (EqualsIgnoringCase(headers[i], column)) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

int RunCsvImportCommand(CsvImportKind kind, const Business& folder,
                        const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  std::string path;
  // Row 1 is taken to be the header line, so data starts at row 2 unless --start says otherwise.
  std::string start_text = "2";
  std::vector<std::string> maps;
  bool in_maps = false;
  // After --map, each word holding '=' is a map until --start or a path word ends the run. A
  // second path, a stray option or an '='-less word when a path is already set is a usage error
  // (exit 2).
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--map") {
      in_maps = true;
    } else if (arg == "--start") {
      if (i + 1 >= args.size()) return Usage(err, "--start needs ROW");
      start_text = args[++i];
      in_maps = false;
    } else if (in_maps && arg.find('=') != std::string::npos) {
      maps.push_back(arg);
    } else if (path.empty() && arg.rfind("--", 0) != 0) {
      path = arg;
      in_maps = false;
    } else {
      return Usage(err, "the CSV import takes FILE [--map FIELD=COLUMN...] [--start ROW]");
    }
  }
  if (path.empty()) return Usage(err, "the CSV import needs FILE");

  std::unique_ptr<CsvRowImporter> importer;
  if (kind == CsvImportKind::kItems) {
    importer = std::make_unique<ItemCsvImporter>(folder.path(), LoadTaxSettings(folder.path()),
                                                 folder.currency());
  } else {
    importer = std::make_unique<StaffCsvImporter>(folder.path());
  }
  const CsvImporterInfo& info = importer->info();
  CsvImportState state(info);
  if (auto refusal = state.ChooseFile(path)) return Refused(err, *refusal);

  // The remembered assignment is tried first. Only when it assigns nothing does each field get the
  // header named like it. There, an unmatched name passes -1 and leaves the field clear, and a
  // duplicate refusal is dropped, so that field stays unassigned.
  if (maps.empty()) {
    state.RecallAssignment(UserSettings());
    bool any = false;
    for (size_t i = 0; i < info.fields.size(); ++i) any = any || state.AssignedHeader(i) >= 0;
    if (!any) {
      for (size_t i = 0; i < info.fields.size(); ++i) {
        state.Assign(static_cast<int>(i), HeaderIndex(state.headers(), info.fields[i].name));
      }
    }
  }
  // With --map nothing is recalled, so unmapped fields stay unassigned. A later map for the same
  // field replaces the earlier one, because the duplicate check skips the field being set.
  for (const std::string& map : maps) {
    size_t eq = map.find('=');
    int field = FieldIndex(info, map.substr(0, eq));
    if (field < 0) {
      std::fprintf(err, "zentilctl: no data field \"%s\"\n", map.substr(0, eq).c_str());
      return 2;
    }
    int header = HeaderIndex(state.headers(), map.substr(eq + 1));
    if (header < 0) {
      std::fprintf(err, "zentilctl: the file has no column \"%s\"\n", map.substr(eq + 1).c_str());
      return 1;
    }
    if (auto refusal = state.Assign(field, header)) return Refused(err, *refusal);
  }
  if (auto refusal = state.CheckForImport(start_text)) return Refused(err, *refusal);

  // Runs on this thread with no cancel flag and no progress callback.
  state.Run(*importer);
  std::fprintf(out, "The CSV import operation has completed with the following results:\n");
  for (const std::string& line : state.ResultLines()) std::fprintf(out, "%s\n", line.c_str());
  return state.failed() == 0 ? 0 : 1;
}

}  // namespace zentil
