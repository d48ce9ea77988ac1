// The dining room's tables: the table dialog as a form with its checks and
// save, the number offered to a new table, deleting, and the list rows of the
// Tables window. One thread at a time.
#ifndef ZENTIL_RESTAURANT_TABLES_H_
#define ZENTIL_RESTAURANT_TABLES_H_

#include <optional>
#include <string>
#include <vector>

#include "platform/field_error.h"
#include "platform/prompter.h"
#include "restaurant/restaurant_records.h"

namespace zentil {

// Field identifiers of the table dialog.
inline constexpr char kTableNumberFormField[] = "Number";
inline constexpr char kTableSeatsFormField[] = "Seats";

struct TableForm {
  int number = 0;
  int seats = 0;
  std::string location;
  std::string notes;
};

// The tables not deleted, by number.
std::vector<TableInfo> ActiveTables(const std::string& folder);
// The smallest number from 1 up missing from the start of the sorted numbers
// of the tables not deleted (1, 2, 3 give 4; 1, 3 give 2; 2, 3 give 1).
int NextTableNumber(const std::string& folder);
// "Table %d".
std::string TableLabel(int number);

// A new table's form (the next number, no seats) and an existing one's.
TableForm NewTableForm(const std::string& folder);
TableForm LoadTableForm(const std::string& folder, const std::string& key);
// Checks and writes; `original_key` "" creates a table under a new key, which
// goes to `*saved_key` when given.
std::optional<FieldError> SaveTableForm(const std::string& folder, const std::string& original_key,
                                        const TableForm& form, std::string* saved_key = nullptr);
// Asks, then marks the tables Deleted. True when any was deleted.
bool DeleteTables(const std::string& folder, const std::vector<std::string>& keys,
                  Prompter& prompter);

// The Tables list: key and cells (number, seats, location, current order).
struct TableListRow {
  std::string key;
  std::vector<std::string> cells;
};
std::vector<TableListRow> TableListRows(const std::string& folder);

}  // namespace zentil

#endif  // ZENTIL_RESTAURANT_TABLES_H_
