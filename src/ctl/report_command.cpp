/*
 * Turns the words of a scheduled `report` or `summary` run into output. For a report, the options
 * are checked into a period choice and exactly one destination, the report is built once, and then
 * it is written as CSV or PDF or e-mailed. Argument faults end with 2 through Usage, and output
 * failures end with 1. While a report is e-mailed, StreamProgress copies each progress line to
 * `out` and keeps the last one, so a failed send can be explained. The summary formats one day's
 * figures, for today unless a date is given.
 */
#include "ctl/report_command.h"

#include <cstdio>

#include "platform/clock.h"
#include "reports/report.h"
#include "reports/report_mail.h"
#include "reports/report_pdf.h"
#include "store/settings_store.h"
#include "today/day_summary.h"

namespace zentil {

namespace {

// Exit code 2 marks a bad command line, which keeps it apart from code 1 for failed output.
int Usage(std::FILE* err, const std::string& message) {
  std::fprintf(err, "zentilctl: %s\n", message.c_str());
  return 2;
}

// The progress of a send as lines on a stream: a scheduled run's log.
class StreamProgress : public MailProgress {
 public:
  explicit StreamProgress(std::FILE* out) : out_(out) {}
  void Show(const std::string& text) override {
    std::fprintf(out_, "%s\n", text.c_str());
    // Only the latest line is kept; the e-mail failure message quotes it.
    last_ = text;
  }
  const std::string& last() const { return last_; }

 private:
  std::FILE* out_;
  std::string last_;
};

}  // namespace

int RunReportCommand(const std::vector<std::string>& args, const std::string& folder,
                     std::FILE* out, std::FILE* err) {
  if (args.empty()) return Usage(err, "report needs KIND");
  const std::optional<ReportKind> kind = ReportKindFromName(args[0]);
  if (!kind) {
    return Usage(err, "unknown report \"" + args[0] +
                          "\" (transactions, refunded, salespeople, items, taxes, payments)");
  }
  std::optional<ReportDay> from, to;
  bool refunds = false;
  std::string csv, pdf, email;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the option's value by moving `i` past it, so the loop does not read the value as an
    // option; false when the option is the last word, e.g. {"items", "--csv"}: i + 1 = 2 is not
    // below the size 2.
    auto value = [&](std::string* into) {
      if (i + 1 >= args.size()) return false;
      *into = args[++i];
      return true;
    };
    std::string text;
    if (a == "--from" || a == "--to") {
      if (!value(&text)) return Usage(err, a + " needs YYYY-MM-DD");
      const std::optional<ReportDay> day = ParseReportDay(text);
      if (!day) return Usage(err, "\"" + text + "\" is not a date (YYYY-MM-DD)");
      (a == "--from" ? from : to) = day;
    } else if (a == "--refunds") {
      refunds = true;
    } else if (a == "--csv") {
      if (!value(&csv)) return Usage(err, "--csv needs FILE");
    } else if (a == "--pdf") {
      if (!value(&pdf)) return Usage(err, "--pdf needs FILE");
    } else if (a == "--email") {
      if (!value(&email)) return Usage(err, "--email needs ADDRESSES");
    } else {
      return Usage(err, "unknown option \"" + a + "\"");
    }
  }
  if (!from || !to) return Usage(err, "report needs --from and --to");
  // Each non-empty destination counts 1, so "--csv a --pdf b" sums to 2 and no destination sums to
  // 0, and both are refused; an empty value such as --csv "" counts as not given.
  if (static_cast<int>(!csv.empty()) + static_cast<int>(!pdf.empty()) +
          static_cast<int>(!email.empty()) !=
      1) {
    return Usage(err, "report needs one of --csv FILE, --pdf FILE or --email ADDRESSES");
  }
  PeriodChoice choice{{*from, *to}, refunds};
  // A period that CheckPeriodChoice refuses is a usage error, with that check's own message.
  if (const auto refusal = CheckPeriodChoice(choice)) return Usage(err, refusal->message);

  if (!email.empty()) {
    // The addresses are checked before the report is built, so a bad list fails at once with code
    // 2.
    if (const auto refusal = CheckEmailPrompt(email)) return Usage(err, refusal->message);
  }

  // Built once; the chosen destination below uses this one report.
  const Report report = BuildReport(folder, *kind, choice.period, refunds);
  if (!csv.empty()) {
    if (Status written = WriteReportCsvFile(report, csv); !written.ok()) {
      std::fprintf(err, "zentilctl: cannot write \"%s\": %s\n", csv.c_str(),
                   written.ToString().c_str());
      return 1;
    }
  }
  if (!pdf.empty()) {
    Status cause;
    const ReportPdfResult written = WriteReportPdf(folder, report, pdf, &cause);
    // A document held open elsewhere gets its own message instead of the status text.
    if (written == ReportPdfResult::kInUse) {
      std::fprintf(err, "zentilctl: %s: \"%s\"\n", kDocumentInUseMessage, pdf.c_str());
      return 1;
    }
    if (written != ReportPdfResult::kWritten) {
      std::fprintf(err, "zentilctl: cannot write \"%s\": %s\n", pdf.c_str(),
                   cause.ToString().c_str());
      return 1;
    }
  }
  if (!email.empty()) {
    // A scheduled run has nobody at a desktop mail program: the SMTP server
    // or direct delivery of the user's settings only.
    SettingsStore settings = UserSettings();
    StreamProgress progress(out);
    // EmailReport gets only a yes or no: the cause of a failed PDF write is dropped here.
    const ReportPdfWriter write_pdf = [&folder](const Report& r, const std::string& path) {
      return WriteReportPdf(folder, r, path) == ReportPdfResult::kWritten;
    };
    // A non-zero result means the mail was not sent; the last progress line is the only
    // explanation that is available.
    if (EmailReport(folder, report, email, "", write_pdf, settings, progress) != 0) {
      std::fprintf(err, "zentilctl: the report was not sent: %s\n", progress.last().c_str());
      return 1;
    }
  }
  // Only reached after the chosen output succeeded: the report's title and its two headline
  // figures.
  std::fprintf(out, "%s: %s %s, %s %s\n", report.title.c_str(), report.caption1.c_str(),
               report.value1.c_str(), report.caption2.c_str(), report.value2.c_str());
  return 0;
}

int RunSummaryCommand(const std::vector<std::string>& args, const std::string& folder,
                      std::FILE* out, std::FILE* err) {
  // Today by the program's clock, unless --date replaces it.
  ReportDay day = ReportDayOf(CurrentClock().Now());
  std::string staff;
  for (size_t i = 0; i < args.size(); ++i) {
    // An option without a following word fails this test and falls through to the usage message.
    if (args[i] == "--date" && i + 1 < args.size()) {
      const std::optional<ReportDay> parsed = ParseReportDay(args[++i]);
      if (!parsed) return Usage(err, "\"" + args[i] + "\" is not a date (YYYY-MM-DD)");
      day = *parsed;
    } else if (args[i] == "--staff" && i + 1 < args.size()) {
      staff = args[++i];
    } else {
      return Usage(err, "summary takes [--date YYYY-MM-DD] [--staff KEY]");
    }
  }
  std::fputs(FormatDaySummary(folder, BuildDaySummary(folder, day, staff)).c_str(), out);
  return 0;
}

}  // namespace zentil
