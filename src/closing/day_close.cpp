/*
 * Sums the journal since the last day close into drawer figures and writes them back as an X or Z
 * report entry. FiguresSince does the arithmetic, starting the Z number and grand totals from the
 * details of the previous close's entry, so each Z entry carries what the next one continues from.
 * RunClosing re-reads and re-sums on every attempt and appends only when the journal has not grown
 * in the meantime. ClosingLines lays a stored report out once, and the roll, PDF, mail and
 * command-line output all render those lines.
 */
#include "closing/day_close.h"

#include <charconv>
#include <cstdio>

#include "closing/roll_text.h"
#include "log/activity_log.h"
#include "mail/mail_message.h"
#include "money/number_format.h"
#include "money/rounding.h"
#include "pdf/pdf_writer.h"
#include "platform/clock.h"
#include "printers/escpos_settings.h"
#include "reports/report_mail.h"
#include "store/settings_store.h"

namespace zentil {
namespace {

// Detail keys of the report entries.
constexpr char kDetailZ[] = "z";
// FiguresSince reads these two back from the last close's entry, so a key that does not match
// there restarts the grand totals at zero.
constexpr char kDetailGrandSales[] = "grand-sales";
constexpr char kDetailGrandRefunds[] = "grand-refunds";
constexpr char kDetailCounted[] = "counted";
constexpr char kDetailExpected[] = "expected-cash";
constexpr char kDetailDifference[] = "difference";
constexpr char kDetailSales[] = "sales";
constexpr char kDetailRefunds[] = "refunds";

// How often a close is tried again when another till's entry came first.
constexpr int kClosingAttempts = 20;

// A missing or non-numeric detail gives 0, as does a number out of range, since from_chars leaves
// the value untouched then; trailing text is ignored, so "12x" gives 12.
long long NumberOf(const std::string& text) {
  long long value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

}  // namespace

ClosingFigures FiguresSince(const JournalSinceClose& since) {
  ClosingFigures f;
  // Before the first close last_z stays 0, so the first Z report is numbered 1, and the grand
  // totals start from 0.
  if (since.last_close) {
    f.last_close_time = since.last_close->time;
    f.last_z = static_cast<int>(NumberOf(since.last_close->Detail(kDetailZ)));
    f.grand_sales = NumberOf(since.last_close->Detail(kDetailGrandSales));
    f.grand_refunds = NumberOf(since.last_close->Detail(kDetailGrandRefunds));
  }
  for (const JournalEntry& e : since.entries) {
    if (e.event == kEventSale) {
      ++f.sales;
      f.sales_total += e.amount;
    } else if (e.event == kEventSaleEdit || e.event == kEventSaleDelete) {
      // Edits and deletions add their amount to the same total as the sales, so the period total
      // follows the corrections; they are counted only as corrections, not as sales.
      ++f.corrections;
      f.sales_total += e.amount;
    } else if (e.event == kEventRefund) {
      ++f.refunds;
      f.refunds_total += e.amount;
    } else if (e.event == kEventRefundDelete) {
      ++f.corrections;
      f.refunds_total += e.amount;
    } else if (e.event == kEventPaidIn) {
      f.paid_in += e.MethodAmount(kCashMethodName);
    } else if (e.event == kEventPaidOut) {
      // A paid-out entry stores its cash as a negative amount, so subtracting it makes paid_out
      // positive: paying out 200 gives paid_out 200 while the expected cash drops by 200.
      f.paid_out -= e.MethodAmount(kCashMethodName);
    } else if (e.event == kEventNoSale) {
      ++f.no_sales;
    } else {
      continue;  // reports move no money
    }
    // Each money event adds every one of its methods to the expected amounts; a no-sale has no
    // methods and adds nothing.
    for (const auto& [method, amount] : e.methods) AddNamed(f.expected, method, amount);
  }
  f.expected_cash = 0;
  for (const auto& [method, amount] : f.expected) {
    if (method == kCashMethodName) f.expected_cash = amount;
  }
  // The grand totals are the last close's carried values plus this period, and the close entry
  // stores them for the next period.
  f.grand_sales += f.sales_total;
  f.grand_refunds += f.refunds_total;
  return f;
}

bool LoadClosingFigures(const std::string& folder, ClosingFigures* figures) {
  JournalSinceClose since;
  // On failure *figures is left as it was.
  if (!ReadJournalSinceLastClose(folder, &since)) return false;
  *figures = FiguresSince(since);
  return true;
}

std::vector<std::pair<std::string, std::string>> DrawerFigureLines(const Business& folder) {
  ClosingFigures f;
  // A journal that cannot be read shows no drawer lines at all.
  if (!LoadClosingFigures(folder.path(), &f)) return {};
  return {{"Last close", f.last_close_time.empty() ? "Never" : f.last_close_time},
          {"Cash expected in the drawer", FormatMoney(folder.currency(), f.expected_cash)}};
}

ClosingResult RunClosing(const Business& folder, ClosingKind kind,
                         std::optional<Money> counted_cash, const CashCount& count,
                         const std::string& salesperson) {
  ClosingResult result;
  result.report.kind = kind;
  // A count per denomination takes precedence over an amount given alongside it.
  if (!count.empty()) counted_cash = CountedTotal(count);
  if (kind == ClosingKind::kZ && !counted_cash) {
    result.message = "Count the cash in the drawer before closing the day.";
    return result;
  }
  // Each attempt re-reads and re-sums the journal, because a refused append means another entry
  // arrived that the previous figures miss.
  for (int attempt = 0; attempt < kClosingAttempts; ++attempt) {
    JournalSinceClose since;
    if (!ReadJournalSinceLastClose(folder.path(), &since)) {
      result.message = "The journal could not be read.";
      return result;
    }
    ClosingFigures f = FiguresSince(since);
    if (counted_cash) {
      f.counted = true;
      f.counted_cash = *counted_cash;
      f.count = count;
      // The difference is negative when the drawer is short: counting 9,500 against an expected
      // 10,000 gives -500.
      f.difference = f.counted_cash - f.expected_cash;
    }
    JournalEntry entry;
    entry.event = kind == ClosingKind::kZ ? kEventCloseDay : kEventXReport;
    entry.salesperson = salesperson;
    // The close carries the per-method expected amounts; FiguresSince skips report events, so
    // these are not counted again in the next period.
    entry.methods = f.expected;
    // The Z number is written only for a Z, so an X report leaves the next Z number unchanged.
    if (kind == ClosingKind::kZ) entry.detail.emplace_back(kDetailZ, std::to_string(f.last_z + 1));
    entry.detail.emplace_back(kDetailSales, std::to_string(f.sales_total));
    entry.detail.emplace_back(kDetailRefunds, std::to_string(f.refunds_total));
    entry.detail.emplace_back(kDetailExpected, std::to_string(f.expected_cash));
    if (f.counted) {
      entry.detail.emplace_back(kDetailCounted, std::to_string(f.counted_cash));
      entry.detail.emplace_back(kDetailDifference, std::to_string(f.difference));
    }
    entry.detail.emplace_back(kDetailGrandSales, std::to_string(f.grand_sales));
    entry.detail.emplace_back(kDetailGrandRefunds, std::to_string(f.grand_refunds));
    // Written only when no entry came in since the figures were read, so a
    // close never leaves a sale out of both days.
    JournalEntry written;
    bool moved_on = false;
    // The append succeeds only while the journal's last sequence is still since.last_sequence;
    // moved_on tells a newer entry apart from a write failure.
    if (AppendJournalEntryAfter(folder.path(), entry, since.last_sequence, &written, &moved_on)) {
      result.ok = true;
      result.report.z_number = kind == ClosingKind::kZ ? f.last_z + 1 : 0;
      // The report's time is the one stamped on the written entry.
      result.report.time = written.time;
      result.report.figures = std::move(f);
      WriteLog(ClosingTitle(result.report) + " taken; expected cash " +
                   FormatMoney(folder.currency(), result.report.figures.expected_cash) +
                   (result.report.figures.counted
                        ? ", counted " +
                              FormatMoney(folder.currency(), result.report.figures.counted_cash)
                        : std::string()),
               kLogNotable);
      return result;
    }
    if (!moved_on) {
      result.message = "The report could not be written to the journal.";
      return result;
    }
  }
  // This is reached only after every attempt found a newer entry.
  result.message = "Other tills kept writing to the journal; try again.";
  return result;
}

std::string ClosingTitle(const ClosingReport& report) {
  return report.kind == ClosingKind::kZ ? "Z Report " + std::to_string(report.z_number)
                                        : std::string("X Report");
}

std::vector<ClosingLine> ClosingLines(const Business& folder, const ClosingReport& report) {
  const CurrencyFormat& currency = folder.currency();
  auto money = [&currency](Money amount) { return FormatMoney(currency, amount); };
  const ClosingFigures& f = report.figures;
  std::vector<ClosingLine> lines;
  auto row = [&lines](std::string label, std::string value) {
    lines.push_back({ClosingLine::kRow, std::move(label), std::move(value)});
  };
  auto rule = [&lines] { lines.push_back({ClosingLine::kRule, "", ""}); };
  lines.push_back({ClosingLine::kTitle, ClosingTitle(report), ""});
  row("Since", f.last_close_time.empty() ? "the first entry" : f.last_close_time);
  row("Until", report.time);
  rule();
  row("Sales (" + std::to_string(f.sales) + ")", money(f.sales_total));
  row("Refunds (" + std::to_string(f.refunds) + ")", money(f.refunds_total));
  if (f.corrections > 0) row("Edited or deleted", std::to_string(f.corrections));
  row("Takings", money(f.takings()));
  rule();
  row("Expected in the drawer", "");
  for (const auto& [method, amount] : f.expected) row("  " + method, money(amount));
  row("Paid in", money(f.paid_in));
  row("Paid out", money(f.paid_out));
  row("No sale", std::to_string(f.no_sales));
  rule();
  // Denomination rows appear only for a count per denomination, and rows with no pieces are
  // skipped; a count given as an amount lists none.
  for (const auto& [denomination, pieces] : f.count) {
    if (pieces != 0) {
      row(money(denomination) + " x " + std::to_string(pieces), money(denomination * pieces));
    }
  }
  row("Expected cash", money(f.expected_cash));
  row("Counted cash", f.counted ? money(f.counted_cash) : "not counted");
  // The difference row is left out for an uncounted X report.
  if (f.counted) row("Difference", money(f.difference));
  rule();
  row("Grand total sales", money(f.grand_sales));
  row("Grand total refunds", money(f.grand_refunds));
  return lines;
}

std::string ClosingRollBytes(const Business& folder, const ClosingReport& report) {
  RollText roll(LoadReceiptPrinterSettings(folder.path()).font_b);
  for (const ClosingLine& line : ClosingLines(folder, report)) {
    switch (line.kind) {
      case ClosingLine::kTitle:
        roll.Title(line.label);
        break;
      case ClosingLine::kRule:
        roll.Rule();
        break;
      case ClosingLine::kRow:
        roll.Row(line.label, line.value);
        break;
    }
  }
  // No drawer pulse is sent, so printing a report does not open the drawer, unlike the drawer
  // event slips.
  return roll.Bytes(false);
}

OutputResult PrintClosingRoll(const Business& folder, const ClosingReport& report) {
  ReceiptPrinterSettings printer = LoadReceiptPrinterSettings(folder.path());
  // Without a command printer the result carries only the message, and nothing is sent.
  if (!printer.CommandPrinter()) {
    OutputResult none;
    none.message = "No roll printer is set up (Options, Receipt Printer).";
    return none;
  }
  return SendToReceiptPrinter(printer, ClosingRollBytes(folder, report));
}

Status WriteClosingPdf(const Business& folder, const ClosingReport& report,
                       const std::string& path) {
  PdfWriter pdf(path, PdfFormatA4());
  // There is a margin of 72 on each side; values are right-aligned against the right margin by
  // their measured width.
  const double left = 72, right = pdf.PageWidth() - 72;
  double y = 72;
  SurfaceFont font;
  font.size_points = 11;
  const double line_height = font.size_points * kLineSpacing;
  for (const ClosingLine& line : ClosingLines(folder, report)) {
    // A page break comes before any line that would pass the bottom margin, judged with the body
    // line height.
    if (y + line_height > pdf.PageHeight() - 72) {
      pdf.EndPage();
      y = 72;
    }
    switch (line.kind) {
      case ClosingLine::kTitle: {
        SurfaceFont title = font;
        title.bold = true;
        title.size_points = 16;
        pdf.SetFont(title);
        pdf.DrawText(left, y, line.label);
        y += title.size_points * kLineSpacing * 1.5;
        break;
      }
      case ClosingLine::kRule:
        pdf.DrawLine(left, y + line_height / 2, right, y + line_height / 2);
        y += line_height;
        break;
      case ClosingLine::kRow:
        // The body font is set before measuring, so the value's width is taken at 11 points.
        pdf.SetFont(font);
        pdf.DrawText(left, y, line.label);
        pdf.DrawText(right - pdf.MeasureText(line.value), y, line.value);
        y += line_height;
        break;
    }
  }
  pdf.Finish();
  return pdf.status();
}

int EmailClosing(const Business& folder, const ClosingReport& report, const std::string& addresses,
                 MailProgress& progress, const MailRouting& routing) {
  // The temporary PDF is removed after sending, whether or not the mail went; a PDF that cannot be
  // written returns 1 without mailing.
  const std::string path = ReportTempPdfPath("", false);
  if (Status written = WriteClosingPdf(folder, report, path); !written.ok()) {
    progress.Show("The report could not be written: " + written.ToString());
    return 1;
  }
  SettingsStore settings = UserSettings();
  MailSettings mail = LoadMailSettings(settings);
  MailMessage message = NewMailMessage(mail);
  message.recipients = addresses;
  message.subject = ClosingTitle(report) + " " + report.time;
  message.body = ClosingTitle(report) + " is attached.\r\n";
  message.attachments = {path};
  int sent = SendMail(message, mail, progress, routing);
  std::remove(path.c_str());
  return sent;
}

}  // namespace zentil
