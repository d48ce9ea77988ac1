/*
 * Keeps the restaurant's tables: choosing the next free number, loading and saving the table
 * dialog, deleting, and building the table list rows. Deleting only sets the Deleted flag to "1".
 * Every query goes through ActiveTables, which drops flagged tables, so a deleted table disappears
 * from the list and frees its number. SaveTableForm checks the number against the active tables
 * before writing, so numbers stay unique among tables not deleted.
 */
#include "restaurant/tables.h"

#include <algorithm>

namespace zentil {
namespace {

// Builds an error for `field` with an empty second member and the given message.
FieldError Error(const char* field, std::string message) {
  return FieldError{field, "", std::move(message)};
}

// Whether a table not deleted other than `except_key` has `number`.
bool NumberInUse(const std::string& folder, int number, const std::string& except_key) {
  for (const TableInfo& table : ActiveTables(folder)) {
    if (table.number == number && table.key != except_key) return true;
  }
  return false;
}

}  // namespace

std::vector<TableInfo> ActiveTables(const std::string& folder) {
  std::vector<TableInfo> tables = LoadTables(folder);
  std::erase_if(tables, [](const TableInfo& table) { return table.deleted; });
  return tables;
}

// Returns the smallest positive number that no active table uses. For example, with numbers {1, 1,
// 2, 4}, the duplicate 1 is skipped, 2 moves next to 3, and 4 stops the scan, giving 3.
int NextTableNumber(const std::string& folder) {
  std::vector<int> numbers;
  for (const TableInfo& table : ActiveTables(folder)) numbers.push_back(table.number);
  std::sort(numbers.begin(), numbers.end());
  int next = 1;
  for (int number : numbers) {
    if (number < next) continue;  // duplicates and numbers below 1
    if (number != next) break;
    ++next;
  }
  return next;
}

std::string TableLabel(int number) { return "Table " + std::to_string(number); }

TableForm NewTableForm(const std::string& folder) {
  TableForm form;
  form.number = NextTableNumber(folder);
  return form;
}

TableForm LoadTableForm(const std::string& folder, const std::string& key) {
  TableForm form;
  Record record;
  // A key that cannot be opened yields the blank form rather than an error.
  if (!record.Open(TablesTablePath(folder), key)) return form;
  TableInfo table = ReadTable(record);
  form.number = table.number;
  form.seats = table.seats;
  form.location = table.location;
  form.notes = table.notes;
  return form;
}

std::optional<FieldError> SaveTableForm(const std::string& folder, const std::string& original_key,
                                        const TableForm& form, std::string* saved_key) {
  const std::string table = TablesTablePath(folder);
  Record record;
  // An edited table must still exist, because its stored number is read next.
  if (!original_key.empty() && !record.Open(table, original_key)) {
    return Error(kTableNumberFormField, kSaveFailedMessage);
  }
  // An edited table may keep its number; a deleted table's number is free.
  const bool number_changed =
      original_key.empty() || form.number != record.GetInt(kTableNumberField);
  // The duplicate check comes before the zero and negative checks, so its message takes
  // precedence.
  if (number_changed && NumberInUse(folder, form.number, original_key)) {
    return Error(kTableNumberFormField, "Table number already exists");
  }
  if (form.number == 0) return Error(kTableNumberFormField, "Table number can't be 0");
  if (form.number < 0) return Error(kTableNumberFormField, "Table number can't be negative");
  if (form.seats < 0) return Error(kTableSeatsFormField, "Seats can't be negative");
  // Only a new table asks the store for a record, and only then is Deleted written. An edit leaves
  // Deleted as it was.
  if (original_key.empty()) record.New(table);
  record.SetInt(kTableNumberField, form.number);
  record.SetInt(kTableSeatsField, form.seats);
  record.SetText(kTableLocationField, form.location);
  record.SetText(kTableNotesField, form.notes);
  if (original_key.empty()) record.SetText(kRestaurantDeletedField, "0");
  if (Status saved = record.Flush(); !saved.ok())
    return Error(kTableNumberFormField, SaveFailedText(saved));
  // Set only after a successful flush, so the caller receives the key the store assigned to a new
  // table.
  if (saved_key != nullptr) *saved_key = record.key();
  return std::nullopt;
}

bool DeleteTables(const std::string& folder, const std::vector<std::string>& keys,
                  Prompter& prompter) {
  if (keys.empty()) return false;
  const std::string text = keys.size() == 1
                               ? "Are you sure you want to delete the selected table?"
                               : "Are you sure you want to delete the selected table(s)?";
  // Ask returns the chosen button's index, and 0 is "Delete". Any other answer leaves every table
  // untouched.
  if (prompter.Ask("Delete Table", text, {"Delete", "Cancel"}, PromptIcon::kQuestion) != 0) {
    return false;
  }
  bool any = false;
  for (const std::string& key : keys) {
    Record record;
    if (!record.Open(TablesTablePath(folder), key)) continue;
    record.SetText(kRestaurantDeletedField, "1");
    // Flush runs before `any` is tested, so every table is flagged even after one succeeds. Keys
    // that cannot be opened are skipped silently.
    any = record.Flush().ok() || any;
  }
  return any;
}

std::vector<TableListRow> TableListRows(const std::string& folder) {
  std::vector<TableListRow> rows;
  for (const TableInfo& table : ActiveTables(folder)) {
    // The key is the record key, not the table number. The cells are number, seats, location and
    // current order, in the order of LoadTables.
    rows.push_back({table.key,
                    {std::to_string(table.number), std::to_string(table.seats), table.location,
                     table.current_order}});
  }
  return rows;
}

}  // namespace zentil
