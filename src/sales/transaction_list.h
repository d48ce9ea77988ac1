// The transaction lists: paid sales, drafts (also the "Open Draft" picker)
// and refunds of a chosen period, with the periods and their stored filter,
// the status line, the row menu and deleting from a list. Rows are re-read
// from the table on every call; the list windows keep no copy of their own.
// ListTransactions may run on a worker thread (it touches only files); the
// rest runs on the user-interface thread.
#ifndef ZENTIL_SALES_TRANSACTION_LIST_H_
#define ZENTIL_SALES_TRANSACTION_LIST_H_

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "money/business.h"
#include "money/money.h"
#include "people/privileges.h"
#include "platform/prompter.h"

namespace zentil {

// Fields of Misc/Options holding the lists' period.
inline constexpr char kTransListFilterPeriodField[] = "TransListFilterPeriod";
inline constexpr char kTransListFilterDateStartField[] = "TransListFilterDateStart";
inline constexpr char kTransListFilterDateEndField[] = "TransListFilterDateEnd";

enum class TransactionListKind { kSales, kDrafts, kRefunds };

// "Zentil Point of Sale Software Transactions List", "... Draft
// Transactions", "... Refunded Transactions".
std::string ListCaption(TransactionListKind kind);
// The table directory of a kind.
const std::string& ListTable(const Business& folder, TransactionListKind kind);
// Column captions: code, date, salesperson, payment methods, total; the
// drafts picker has no payment methods column.
std::vector<std::string> ListColumns(TransactionListKind kind, bool picker);

// A calendar day.
struct Day {
  int year = 1970;
  int month = 1;
  int day = 1;

  auto operator<=>(const Day&) const = default;
};
// The local day of a moment.
Day DayOf(std::time_t moment);
// "%.4d-%.2d-%.2d".
std::string DayText(const Day& day);
// "Y-M-D" numbers (as records and the import store them, leading zeros or
// not); nullopt for anything else.
std::optional<Day> ParseDay(std::string_view text);
// Month lengths, with 29 days for February in every year divisible by 4.
int DaysInMonth(int year, int month);
Day AddDays(const Day& day, int days);

// Period choices in their order; the index is what TransListFilterPeriod holds.
enum ListPeriod : int {
  kPeriodAll = 0,
  kPeriodCustom = 1,
  kPeriodToday = 2,
  kPeriodYesterday = 3,
  kPeriodThisWeek = 4,
  kPeriodLastWeek = 5,
  kPeriodThisMonth = 6,
  kPeriodLastMonth = 7,
};
inline constexpr int kPeriodCount = 8;
// "All", "Custom period", "Today", ... "Last Month".
const std::vector<std::string>& PeriodCaptions();

struct DayRange {
  Day start;
  Day end;
};
// The days a fixed period covers as seen on `today` (weeks run Sunday to
// Saturday); nullopt for "All" and "Custom period".
std::optional<DayRange> FixedPeriodRange(int period, const Day& today);

// The period as stored and as the two date pickers show it.
struct ListFilter {
  int period = kPeriodAll;
  Day start;  // the pickers
  Day end;

  // The days listed; nullopt lists every record.
  std::optional<DayRange> Range() const;
};
// Reads the stored filter: a fixed period's pickers show its days on
// `today`; with "All" or "Custom period" they show the stored custom dates
// when both are set, else today.
ListFilter LoadListFilter(const std::string& folder, const Day& today);
// Choosing a period: sets the pickers to its days and stores the index.
ListFilter ChoosePeriod(const std::string& folder, int period, const Day& today);
// Changing a picker: the period becomes "Custom period"; an end before the
// start is moved to the start; the index and both dates are stored.
ListFilter ChangePickers(const std::string& folder, const Day& start, const Day& end);

// One listed record.
struct TransactionRow {
  std::string code;
  std::string date;  // as stored
  std::string time;
  std::string salesperson;
  std::string salesperson_key;
  std::string payment_methods;  // distinct methods joined by ","
  Money total = 0;
  std::string total_text;  // Total as money
};

struct TransactionList {
  std::vector<TransactionRow> rows;  // newest first
  Money sum = 0;
};

// What to list. Nothing is listed unless the viewer is logged on; in the
// sales and drafts lists a salesperson who is not an administrator sees only
// his own records. `leave_out` names one code that is not listed.
struct ListQuery {
  TransactionListKind kind = TransactionListKind::kSales;
  StaffActor viewer;
  std::optional<DayRange> range;
  std::string leave_out;
};
TransactionList ListTransactions(const Business& folder, const ListQuery& query);

// "%d Transactions. Total %s"; with more than one row selected "Selected %d
// Transactions. Total %s" over the selected rows (indices into `list.rows`).
std::string ListStatusLine(const Business& folder, const TransactionList& list,
                           const std::vector<size_t>& selected);

// The row menu.
enum class ListAction { kSelect, kDelete, kEdit, kView, kPrint, kPreview };
struct ListMenuEntry {
  ListAction action;
  std::string label;
  bool is_default = false;
};
// The entries offered for `selected` rows, in menu order.
std::vector<ListMenuEntry> ListRowMenu(TransactionListKind kind, bool picker, size_t selected,
                                       const StaffActor& viewer);

// "Delete Transaction(s)": administrators only. Asks once ("Delete
// Transaction" / "Delete Transactions"), then from the last code to the
// first logs the deletion and deletes it (with the stock question when the
// inventory link is on; as refunds in the refunds list). Returns the codes
// deleted; empty when the question was declined.
std::vector<std::string> DeleteListedTransactions(const Business& folder, TransactionListKind kind,
                                                  const std::vector<std::string>& codes,
                                                  const StaffActor& viewer, Prompter& prompter);

}  // namespace zentil

#endif  // ZENTIL_SALES_TRANSACTION_LIST_H_
