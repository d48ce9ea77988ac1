// The period a report or summary covers, the rule that decides which stored
// transactions fall in it, and the period dialog's engine half (presets, the
// remembered choice, the end-before-start refusal). Pure apart from the table
// walk; any thread (the remembered choice is guarded).
#ifndef ZENTIL_REPORTS_REPORT_PERIOD_H_
#define ZENTIL_REPORTS_REPORT_PERIOD_H_

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/field_error.h"

namespace zentil {

class Record;

// A calendar day.
struct ReportDay {
  int year = 0;
  int month = 0;
  int day = 0;

  int Number() const { return year * 10000 + month * 100 + day; }  // 20260305
  std::string Text() const;                                        // "2026-03-05"
  std::time_t Noon() const;                                        // local 12:00:00 of the day
  bool operator==(const ReportDay&) const = default;
};

// "YYYY-MM-DD" as stored in records; nullopt when not a real date.
std::optional<ReportDay> ParseReportDay(const std::string& text);
ReportDay ReportDayOf(std::time_t t);  // the local day of a time

// From 00:00:00 of `start` to 23:59:59 of `end`.
struct ReportPeriod {
  ReportDay start;
  ReportDay end;
};

// A transaction's date taken at 12:00:00 lies within the period, ends
// included. Records with no readable Date are outside every period.
bool InPeriod(const ReportPeriod& period, const Record& transaction);
// The same rule for a date already read.
bool InPeriod(const ReportPeriod& period, const ReportDay& day);

// Calls `visit(part, record)` for every record of the table at `table_path`
// whose date is in the period: only the records the summary cache holds in
// the period's months are read, in code order, in up to `parts` consecutive
// runs on threads of their own (see ForEachRecordInParts). Returns the
// number of parts walked.
size_t ForEachInPeriod(const std::string& table_path, const ReportPeriod& period, size_t parts,
                       const std::function<void(size_t part, const Record&)>& visit);

// The period dialog's presets, in the order of its list.
enum class PeriodPreset { kSelect, kThisMonth, kLastMonth, kThisYear, kLastYear };
std::vector<std::string> PeriodPresetNames();  // "Select", "This month", ...
// The days a preset fills in, seen from `today`; kSelect leaves `current`.
ReportPeriod PresetPeriod(PeriodPreset preset, ReportDay today, const ReportPeriod& current);

// A period and whether the report is of refunds instead of sales.
struct PeriodChoice {
  ReportPeriod period;
  bool refunds = false;
};

// What the period dialog offers: the last choice accepted in this run of the
// program, or the current month of sales before the first. Kept by whoever
// opens the dialogs (the main window); one thread at a time.
class PeriodMemory {
 public:
  PeriodChoice Offer(ReportDay today) const;
  void Remember(const PeriodChoice& choice) { remembered_ = choice; }

 private:
  std::optional<PeriodChoice> remembered_;
};

// The dialog's check: nullopt when the choice may be used; otherwise the
// refusal "Invalid Time Period".
std::optional<FieldError> CheckPeriodChoice(const PeriodChoice& choice);

}  // namespace zentil

#endif  // ZENTIL_REPORTS_REPORT_PERIOD_H_
