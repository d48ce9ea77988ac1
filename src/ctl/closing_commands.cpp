/*
 * Carries out zentilctl's journal, drawer and closing commands against one business folder.
 * RunClosingCommand first recovers interrupted sales, then routes by command name. "journal" lists
 * or verifies entries; "paid-in", "paid-out" and "no-sale" record drawer events; every other name
 * runs a closing. The exit status is 0 on success, 1 when something failed and 2 for bad usage.
 */
#include "ctl/closing_commands.h"

#include <fstream>
#include <optional>

#include "closing/day_close.h"
#include "closing/drawer_events.h"
#include "journal/journal.h"
#include "journal/journal_verify.h"
#include "money/business.h"
#include "money/number_format.h"
#include "sales/pending_payment.h"

namespace zentil {
namespace {

// Returns 2, the usage exit status, so callers can return it directly.
int Usage(std::FILE* err, const std::string& text) {
  std::fprintf(err, "zentilctl: %s\n", text.c_str());
  return 2;
}

// Only the length and the two dashes are checked, not the digits.
bool IsDate(const std::string& text) {
  return text.size() == 10 && text[4] == '-' && text[7] == '-';
}

// Joins the methods as "NAME AMOUNT" pairs separated by commas, in their stored order.
std::string MethodsText(const Business& folder, const NamedAmounts& methods) {
  std::string text;
  for (const auto& [method, amount] : methods) {
    if (!text.empty()) text += ", ";
    text += method + " " + FormatMoney(folder.currency(), amount);
  }
  return text;
}

int Journal(const Business& folder, const std::vector<std::string>& args, std::FILE* out,
            std::FILE* err) {
  // The mode must come first; the only options allowed after it are --from and --to, each followed
  // by a date-shaped value.
  if (args.empty() || (args[0] != "verify" && args[0] != "show")) {
    return Usage(err, "journal needs verify or show");
  }
  std::string from, to;
  for (size_t i = 1; i < args.size(); ++i) {
    if ((args[i] == "--from" || args[i] == "--to") && i + 1 < args.size() && IsDate(args[i + 1])) {
      (args[i] == "--from" ? from : to) = args[i + 1];
      ++i;
    } else {
      return Usage(err, "journal " + args[0] + " [--from YYYY-MM-DD] [--to YYYY-MM-DD]");
    }
  }
  if (args[0] == "verify") {
    JournalCheck check;
    if (!VerifyJournal(folder.path(), from, to, &check)) {
      std::fprintf(err, "zentilctl: the journal cannot be read\n");
      return 1;
    }
    for (const JournalFinding& finding : check.findings) {
      std::fprintf(out, "%s %s: %s\n", finding.code.c_str(), finding.subject.c_str(),
                   finding.text.c_str());
    }
    std::fprintf(out, "%lld entries, %lld records, %zu findings\n", check.entries, check.records,
                 check.findings.size());
    // Verify exits 1 when there are findings, even though the journal was read.
    return check.findings.empty() ? 0 : 1;
  }
  std::vector<std::string> lines;
  if (!ReadJournalLines(folder.path(), &lines)) {
    std::fprintf(err, "zentilctl: the journal cannot be read\n");
    return 1;
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    std::optional<JournalEntry> e = ParseJournalLine(lines[i]);
    // A line that cannot be parsed is reported with its 1-based number whatever the date range,
    // and the listing goes on.
    if (!e) {
      std::fprintf(out, "line %zu: not a whole entry\n", i + 1);
      continue;
    }
    const std::string date = e->Date();
    // Dates are compared as strings, with both bounds inclusive.
    if ((!from.empty() && date < from) || (!to.empty() && date > to)) continue;
    std::string text = std::to_string(e->sequence) + "  " + e->time + "  " + e->computer + "  " +
                       e->salesperson + "  " + e->event;
    if (!e->code.empty()) text += "  " + e->code;
    // The amount and the method list are shown only when non-zero or non-empty.
    if (e->amount != 0) text += "  " + FormatMoney(folder.currency(), e->amount);
    if (!e->methods.empty()) text += "  [" + MethodsText(folder, e->methods) + "]";
    for (const auto& [key, value] : e->detail) text += "  " + key + "=" + value;
    std::fprintf(out, "%s\n", text.c_str());
  }
  return 0;
}

int Drawer(const Business& folder, const std::string& command, const std::vector<std::string>& args,
           std::FILE* out, std::FILE* err) {
  const bool no_sale = command == "no-sale";
  DrawerEventKind kind = command == "paid-in"    ? DrawerEventKind::kPaidIn
                         : command == "paid-out" ? DrawerEventKind::kPaidOut
                                                 : DrawerEventKind::kNoSale;
  std::string usage = kind == DrawerEventKind::kNoSale
                          ? command + " --reason TEXT [--staff KEY]"
                          : command + " AMOUNT --reason TEXT [--staff KEY]";
  std::optional<std::string> amount_text;
  std::string reason, staff;
  // The first argument that is not an option is the amount; a second one, or any for a no-sale, is
  // a usage error.
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--reason" && i + 1 < args.size()) {
      reason = args[++i];
    } else if (args[i] == "--staff" && i + 1 < args.size()) {
      staff = args[++i];
    } else if (kind != DrawerEventKind::kNoSale && !amount_text) {
      amount_text = args[i];
    } else {
      return Usage(err, usage);
    }
  }
  // A missing reason is not checked here; RecordDrawerEvent refuses it with its own message.
  if (kind != DrawerEventKind::kNoSale && !amount_text) return Usage(err, usage);
  // ParseMoney reads the amount with its cap; an amount of zero or less is refused by
  // RecordDrawerEvent.
  Money amount = amount_text ? ParseMoney(folder.currency(), *amount_text) : 0;
  DrawerEventResult result = RecordDrawerEvent(folder, kind, amount, reason, staff);
  if (!result.stored) {
    std::fprintf(err, "zentilctl: %s\n", result.message.c_str());
    return 1;
  }
  std::fprintf(out, "%s%s\n", DrawerEventTitle(kind),
               no_sale ? "" : (" " + FormatMoney(folder.currency(), amount)).c_str());
  // A stored event exits 0 even when the printer failed; the printer's message goes to err.
  if (!result.message.empty()) std::fprintf(err, "zentilctl: %s\n", result.message.c_str());
  return 0;
}

int Closing(const Business& folder, const std::string& command,
            const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  // Only "close-day" is a Z; every other name that reaches here runs an X report.
  const ClosingKind kind = command == "close-day" ? ClosingKind::kZ : ClosingKind::kX;
  const std::string usage =
      command +
      (kind == ClosingKind::kZ ? " (--counted AMOUNT | --count DENOMINATION=PIECES...)"
                               : " [--counted AMOUNT | --count DENOMINATION=PIECES...]") +
      " [--staff KEY] [--pdf FILE] [--escpos FILE] [--print] [--email ADDRESSES]";
  std::optional<Money> counted;
  CashCount count;
  std::string staff, pdf, escpos, email;
  bool print = false;
  // Loaded before parsing, so each --count is checked against the business's notes and coins.
  const std::vector<Money> denominations =
      LoadDenominations(folder.path(), folder.currency().currency_digits);
  for (size_t i = 0; i < args.size(); ++i) {
    const bool has_value = i + 1 < args.size();
    if (args[i] == "--counted" && has_value) {
      // A repeated --counted keeps the last value.
      counted = ParseMoney(folder.currency(), args[++i]);
    } else if (args[i] == "--count" && has_value) {
      auto pieces = ParseCountedPieces(folder.currency(), denominations, args[++i]);
      if (!pieces)
        return Usage(err, "\"" + args[i] + "\" is not DENOMINATION=PIECES of a known note or coin");
      // Repeated --count options accumulate; the same denomination given twice is kept as two
      // pairs, and CountedTotal adds both.
      count.push_back(*pieces);
    } else if (args[i] == "--staff" && has_value) {
      staff = args[++i];
    } else if (args[i] == "--pdf" && has_value) {
      pdf = args[++i];
    } else if (args[i] == "--escpos" && has_value) {
      escpos = args[++i];
    } else if (args[i] == "--email" && has_value) {
      email = args[++i];
    } else if (args[i] == "--print") {
      print = true;
    } else {
      return Usage(err, usage);
    }
  }
  // --counted and --count exclude each other here, though RunClosing alone would let the count
  // win.
  if (counted && !count.empty()) return Usage(err, "give --counted or --count, not both");
  // RunClosing refuses an uncounted Z too, but this check gives the usage text instead of its
  // message.
  if (kind == ClosingKind::kZ && !counted && count.empty()) return Usage(err, usage);
  ClosingResult result = RunClosing(folder, kind, counted, count, staff);
  if (!result.ok) {
    std::fprintf(err, "zentilctl: %s\n", result.message.c_str());
    return 1;
  }
  // Rules are dropped, and a line without a value, such as the title or the "Expected in the
  // drawer" heading, prints as its label alone.
  for (const ClosingLine& line : ClosingLines(folder, result.report)) {
    if (line.kind == ClosingLine::kRule) continue;
    if (line.value.empty()) {
      std::fprintf(out, "%s\n", line.label.c_str());
    } else {
      std::fprintf(out, "%s: %s\n", line.label.c_str(), line.value.c_str());
    }
  }
  // The day is closed whatever happens to its printouts; each failure is said.
  int status = 0;
  if (!pdf.empty()) {
    if (Status written = WriteClosingPdf(folder, result.report, pdf); !written.ok()) {
      std::fprintf(err, "zentilctl: cannot write \"%s\": %s\n", pdf.c_str(),
                   written.ToString().c_str());
      status = 1;
    }
  }
  if (!escpos.empty()) {
    // The roll bytes go to the file unchanged, opened in binary; the stream state is checked only
    // after writing.
    std::ofstream file(escpos, std::ios::binary);
    file << ClosingRollBytes(folder, result.report);
    if (!file.good()) {
      std::fprintf(err, "zentilctl: cannot write \"%s\"\n", escpos.c_str());
      status = 1;
    }
  }
  if (print) {
    OutputResult sent = PrintClosingRoll(folder, result.report);
    if (!sent.ok) {
      std::fprintf(err, "zentilctl: %s\n", sent.message.c_str());
      status = 1;
    }
  }
  if (!email.empty()) {
    // Mail progress messages go to out, one per line.
    class Progress : public MailProgress {
     public:
      explicit Progress(std::FILE* out) : out_(out) {}
      void Show(const std::string& text) override { std::fprintf(out_, "%s\n", text.c_str()); }

     private:
      std::FILE* out_;
    } progress(out);
    if (EmailClosing(folder, result.report, email, progress) != 0) status = 1;
  }
  return status;
}

}  // namespace

int RunClosingCommand(const std::string& command, const std::string& folder_path,
                      const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  Business folder(folder_path);
  // Entries a kill left unwritten come first, so the figures hold them.
  RecoverInterruptedSales(folder);
  if (command == "journal") return Journal(folder, args, out, err);
  if (command == "paid-in" || command == "paid-out" || command == "no-sale") {
    return Drawer(folder, command, args, out, err);
  }
  return Closing(folder, command, args, out, err);
}

}  // namespace zentil
