// The X and Z reports of the drawer: what the journal holds since the last
// close of the day (sales, refunds, paid in and out, what each payment method
// should have put in the drawer), the cash counted against it, and the grand
// totals since the first sale, which each close carries forward in its entry.
// A Z report closes the day with the next Z number; an X report shows the
// same without closing. Both are journaled. Any thread; printing and mail
// block.
#ifndef ZENTIL_CLOSING_DAY_CLOSE_H_
#define ZENTIL_CLOSING_DAY_CLOSE_H_

#include <optional>
#include <string>
#include <vector>

#include "closing/cash_count.h"
#include "journal/journal.h"
#include "mail/mail_send.h"
#include "money/business.h"
#include "printers/escpos_output.h"

namespace zentil {

struct ClosingFigures {
  std::string last_close_time;  // "" before the first close
  int last_z = 0;
  int sales = 0;          // sales stored since the close
  Money sales_total = 0;  // their totals, with edits and deletions since
  int refunds = 0;
  Money refunds_total = 0;
  int corrections = 0;  // sales and refunds edited or deleted
  int no_sales = 0;
  Money paid_in = 0;
  Money paid_out = 0;
  NamedAmounts expected;  // per payment method: what the drawer should hold
  Money expected_cash = 0;
  bool counted = false;  // a count was entered
  Money counted_cash = 0;
  CashCount count;       // per denomination, when counted that way
  Money difference = 0;  // counted less expected
  Money grand_sales = 0;
  Money grand_refunds = 0;

  Money takings() const { return sales_total - refunds_total; }
};

// The figures of the entries since the last close.
ClosingFigures FiguresSince(const JournalSinceClose& since);
// Reads the journal's end and sums it. False when it cannot be read.
bool LoadClosingFigures(const std::string& folder, ClosingFigures* figures);
// The Today panel's drawer lines: "Last close" (its time, or "Never") and
// "Cash expected in the drawer".
std::vector<std::pair<std::string, std::string>> DrawerFigureLines(const Business& folder);

enum class ClosingKind { kX, kZ };

struct ClosingReport {
  ClosingKind kind = ClosingKind::kX;
  int z_number = 0;  // Z only
  std::string time;  // as journaled
  ClosingFigures figures;
};

struct ClosingResult {
  bool ok = false;
  std::string message;
  ClosingReport report;
};

// Journals an X report or closes the day (Z) with the cash counted, either
// as an amount or per denomination (`count` non-empty). A Z needs a count.
ClosingResult RunClosing(const Business& folder, ClosingKind kind,
                         std::optional<Money> counted_cash, const CashCount& count,
                         const std::string& salesperson);

// The report as lines: a title, label/value rows and rules.
struct ClosingLine {
  enum Kind { kTitle, kRow, kRule } kind = kRow;
  std::string label;
  std::string value;
};
std::vector<ClosingLine> ClosingLines(const Business& folder, const ClosingReport& report);
// "X Report", "Z Report 12".
std::string ClosingTitle(const ClosingReport& report);

// Printer commands for the roll (80 mm; the business's printer font).
std::string ClosingRollBytes(const Business& folder, const ClosingReport& report);
// Sends the roll to the business's receipt printer (a roll printer).
OutputResult PrintClosingRoll(const Business& folder, const ClosingReport& report);
// Writes the report as a PDF with the program's PDF writer.
Status WriteClosingPdf(const Business& folder, const ClosingReport& report,
                       const std::string& path);
// E-mails the PDF to `addresses` with the user's mail settings; 0 when sent.
int EmailClosing(const Business& folder, const ClosingReport& report, const std::string& addresses,
                 MailProgress& progress, const MailRouting& routing = {});

}  // namespace zentil

#endif  // ZENTIL_CLOSING_DAY_CLOSE_H_
