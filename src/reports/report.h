// Period reports over the stored sales (Transactions) or refunds
// (TransactionsRefunds): the six kinds with their titles, columns, rows,
// summary rows and two summary lines, sorting, and the CSV text. Building reads
// the data folder; the rest is pure. Any thread (the report window builds off
// the user-interface thread).
#ifndef ZENTIL_REPORTS_REPORT_H_
#define ZENTIL_REPORTS_REPORT_H_

#include <optional>
#include <string>
#include <vector>

#include "money/money.h"
#include "platform/status.h"
#include "reports/report_period.h"

namespace zentil {

class Record;

enum class ReportKind {
  kTransactions,
  kRefundedTransactions,
  kSalespeople,
  kItems,
  kTaxes,
  kPayments
};

// Column alignment as the document tables keep it.
inline constexpr int kColumnAlignLeft = 0;
inline constexpr int kColumnAlignRight = 1;
inline constexpr int kColumnAlignCentre = 2;

struct ReportColumn {
  std::string caption;
  int width = 0;  // nominal, in units of 10/144 inch
  int align = kColumnAlignLeft;
  bool auto_width = false;
};

struct ReportRow {
  std::vector<std::string> cells;
  // Per cell, what sorting compares: the number of a number cell, else unset.
  std::vector<std::optional<double>> sort_keys;
};

struct Report {
  ReportKind kind = ReportKind::kTransactions;
  bool refunds = false;
  ReportPeriod period;
  std::string title;
  std::string period_line;  // "Period: %s to %s"
  std::string caption1, value1;
  std::string caption2, value2;
  std::vector<ReportColumn> columns;
  // Data rows (transactions by date, then code), then summary rows.
  std::vector<ReportRow> rows;
  size_t data_rows = 0;
};

// The kind's title for the variant; the refunded-transactions kind has only
// its refunds title.
std::string ReportTitle(ReportKind kind, bool refunds);

// A sale line's value (unit value x quantity, truncated to minor units) and
// its value after the line discount (a percentage of the value, or an amount
// off each unit), as the items report sums them.
void LineValues(const Record& transaction, int line, Money* value, Money* discounted);

// Reads the chosen table of the data folder at `folder` (with its currency and
// tax settings) and builds the report. Transactions with `refunds` set build
// the refunded-transactions report; that kind always reads the refunds.
Report BuildReport(const std::string& folder, ReportKind kind, const ReportPeriod& period,
                   bool refunds);

// Sorts the data rows by `column` (numbers by value, text by its bytes),
// leaving the summary rows last.
void SortReport(Report& report, size_t column, bool descending = false);

// One line of captions, then one per row; every field quoted, quotes doubled,
// characters 1 to 32 made spaces, "," between fields, CR LF after each line.
std::string ReportCsv(const Report& report);

// Writes ReportCsv(report) to `path` through a temporary file renamed over
// it, so that no half-written file is left; a failure says why.
Status WriteReportCsvFile(const Report& report, const std::string& path);

// The zentilctl names: transactions, refunded, salespeople, items, taxes,
// payments.
std::optional<ReportKind> ReportKindFromName(const std::string& name);

}  // namespace zentil

#endif  // ZENTIL_REPORTS_REPORT_H_
