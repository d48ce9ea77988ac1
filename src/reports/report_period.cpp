#include "reports/report_period.h"

#include <algorithm>
#include <cstdio>

#include "platform/clock.h"
#include "sales/transaction_record.h"
#include "sales/transaction_summaries.h"
#include "store/record.h"
#include "store/record_enumerator.h"

namespace zentil {

namespace {

int DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

std::string ReportDay::Text() const {
  char text[32];
  std::snprintf(text, sizeof text, "%.4d-%.2d-%.2d", year, month, day);
  return text;
}

std::time_t ReportDay::Noon() const {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = 12;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

std::optional<ReportDay> ParseReportDay(const std::string& text) {
  // Exactly the stored form: four digits, "-", two digits, "-", two digits.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  }
  ReportDay d;
  d.year = std::stoi(text.substr(0, 4));
  d.month = std::stoi(text.substr(5, 2));
  d.day = std::stoi(text.substr(8, 2));
  if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > DaysInMonth(d.year, d.month)) {
    return std::nullopt;
  }
  return d;
}

ReportDay ReportDayOf(std::time_t t) {
  const std::tm tm = LocalTime(t);
  return ReportDay{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

bool InPeriod(const ReportPeriod& period, const Record& transaction) {
  const std::optional<ReportDay> day = ParseReportDay(transaction.GetShortText(kDateField));
  return day && InPeriod(period, *day);
}

bool InPeriod(const ReportPeriod& period, const ReportDay& day) {
  // Taken at noon, a day lies between 00:00:00 of the first day and 23:59:59
  // of the last exactly when its date lies between the two dates.
  return day.Number() >= period.start.Number() && day.Number() <= period.end.Number();
}

size_t ForEachInPeriod(const std::string& table_path, const ReportPeriod& period, size_t parts,
                       const std::function<void(size_t part, const Record&)>& visit) {
  // The summary cache names the records of the period's months; each is read
  // and the period rule decides on what was read, so a record that moved out
  // of the period since is left out and one that moved in is named.
  std::vector<std::string> names =
      TransactionKeysInDays(table_path, {period.start.Number(), period.end.Number()});
  // In code order, so a walk meets the records in one order from run to run.
  std::sort(names.begin(), names.end(), TransactionCodeLess);
  for (std::string& name : names) name += ".dat";
  return ForEachRecordInParts(table_path, names, parts, [&](size_t part, const Record& record) {
    if (InPeriod(period, record)) visit(part, record);
  });
}

std::vector<std::string> PeriodPresetNames() {
  return {"Select", "This month", "Last month", "This year", "Last year"};
}

ReportPeriod PresetPeriod(PeriodPreset preset, ReportDay today, const ReportPeriod& current) {
  switch (preset) {
    case PeriodPreset::kSelect:
      return current;
    case PeriodPreset::kThisMonth:
      return {{today.year, today.month, 1},
              {today.year, today.month, DaysInMonth(today.year, today.month)}};
    case PeriodPreset::kLastMonth: {
      const int year = today.month == 1 ? today.year - 1 : today.year;
      const int month = today.month == 1 ? 12 : today.month - 1;
      return {{year, month, 1}, {year, month, DaysInMonth(year, month)}};
    }
    case PeriodPreset::kThisYear:
      return {{today.year, 1, 1}, {today.year, 12, 31}};
    case PeriodPreset::kLastYear:
      return {{today.year - 1, 1, 1}, {today.year - 1, 12, 31}};
  }
  return current;
}

PeriodChoice PeriodMemory::Offer(ReportDay today) const {
  if (remembered_) return *remembered_;
  PeriodChoice choice;
  choice.period = PresetPeriod(PeriodPreset::kThisMonth, today, {});
  return choice;
}

std::optional<FieldError> CheckPeriodChoice(const PeriodChoice& choice) {
  if (choice.period.end.Number() < choice.period.start.Number()) {
    return FieldError{"EndDate", "Invalid Time Period",
                      "End date cannot be before start date. Please reselect time period."};
  }
  return std::nullopt;
}

}  // namespace zentil
