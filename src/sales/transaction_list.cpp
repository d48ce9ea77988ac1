/*
 * Lists paid sales, drafts and refunds for a chosen period, and handles the period filter, the
 * status line, the row menu and deleting from a list. Dates are handled as Day values; DayNumber
 * and FromDayNumber turn them into a plain day count so that weeks, months and AddDays can step
 * across month and year ends. The period index and the custom dates live in the Misc Options
 * record. LoadListFilter turns them into picker days, and ChoosePeriod and ChangePickers write
 * them back. ListTransactions filters the cached summaries by viewer and range, sums them and
 * sorts the rows, and ListStatusLine then reports over all rows or over the selection.
 */
#include "sales/transaction_list.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "log/activity_log.h"
#include "money/number_format.h"
#include "platform/clock.h"
#include "sales/transaction_record.h"
#include "sales/transaction_store.h"
#include "sales/transaction_summaries.h"
#include "store/record.h"
#include "store/table.h"

namespace zentil {
namespace {

constexpr char kCaptionPrefix[] = "Zentil Point of Sale Software ";

// OpenOrNew lets a write succeed even when the Options record does not exist yet; LoadListFilter
// uses plain Open and falls back to defaults instead.
void OpenOptions(const std::string& folder, Record& options) {
  options.OpenOrNew(TablePath(folder, kMiscTable), kOptionsRecord);
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian), so ranges
// compare and step without the time zone getting in the way.
long DayNumber(const Day& d) {
  // Months are counted from March (mp 0 is March), and January and February count in the previous
  // year, so a leap day falls at the end of the counted year. Trace for 1970-01-01: y 1969, era 4,
  // yoe 369, mp 10, doy 306, doe 135080; 4 * 146097 + 135080 - 719468 = 0.
  int y = d.year - (d.month <= 2 ? 1 : 0);
  long era = (y >= 0 ? y : y - 399) / 400;
  long yoe = y - era * 400;
  long mp = (d.month + 9) % 12;
  long doy = (153 * mp + 2) / 5 + d.day - 1;
  long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// Undoes the steps of DayNumber on the same March-based count. Trace for 0: z 719468, era 4, doe
// 135080, yoe 369, doy 306, mp 10, giving day 1, month 1 and year 369 + 1600 + 1 = 1970.
Day FromDayNumber(long z) {
  z += 719468;
  long era = (z >= 0 ? z : z - 146096) / 146097;
  long doe = z - era * 146097;
  long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  long mp = (5 * doy + 2) / 153;
  Day d;
  d.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  d.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  d.year = static_cast<int>(yoe + era * 400 + (d.month <= 2 ? 1 : 0));
  return d;
}

// 0 for Sunday.
int Weekday(const Day& d) {
  long n = DayNumber(d);  // 1970-01-01 was a Thursday
  // In C++ the remainder of a negative day number is negative, and the added 7 lifts it back. For
  // the day before 1970-01-01, n is -1, and (-1 + 7 + 4) % 7 = 3, which is Wednesday.
  return static_cast<int>(((n % 7) + 7 + 4) % 7);
}

// With no range every record passes, even one whose date cannot be read. Day's defaulted
// comparison orders by year, then month, then day.
bool InRange(const std::optional<DayRange>& range, const std::string& date) {
  if (!range) return true;
  std::optional<Day> day = ParseDay(date);
  // A record without a readable date belongs to no period.
  return day && *day >= range->start && *day <= range->end;
}

// Newest first: by date, then time, then the code's number (RFD10 after RFD9).
bool Newer(const TransactionRow& a, const TransactionRow& b) {
  // An empty optional compares below any day, so rows with an unreadable date sort after all dated
  // rows. Times are compared as text, so they order correctly only when every stored time has the
  // same fixed-width form.
  std::optional<Day> da = ParseDay(a.date);
  std::optional<Day> db = ParseDay(b.date);
  if (da != db) return da > db;
  if (a.time != b.time) return a.time > b.time;
  if (a.code.size() != b.code.size()) return a.code.size() > b.code.size();
  return a.code > b.code;
}

// Only the pickers write the dates (`dates` true). ChoosePeriod writes the index alone, so the
// stored custom dates survive a switch to a fixed period.
void StoreFilter(const std::string& folder, const ListFilter& filter, bool dates) {
  Record options(OptionsRecordCipherKey());
  OpenOptions(folder, options);
  options.SetInt(kTransListFilterPeriodField, filter.period);
  if (dates) {
    options.SetText(kTransListFilterDateStartField, DayText(filter.start));
    options.SetText(kTransListFilterDateEndField, DayText(filter.end));
  }
  // A filter that cannot be stored only loses the remembered choice.
  (void)options.Flush();
  options.Close();
}

}  // namespace

// A value outside the three kinds falls through to the empty caption.
std::string ListCaption(TransactionListKind kind) {
  switch (kind) {
    case TransactionListKind::kSales:
      return std::string(kCaptionPrefix) + "Transactions List";
    case TransactionListKind::kDrafts:
      return std::string(kCaptionPrefix) + "Draft Transactions";
    case TransactionListKind::kRefunds:
      return std::string(kCaptionPrefix) + "Refunded Transactions";
  }
  return "";
}

// The sales kind, and any value that is not drafts or refunds, lists the transactions table.
const std::string& ListTable(const Business& folder, TransactionListKind kind) {
  switch (kind) {
    case TransactionListKind::kDrafts:
      return folder.drafts_path();
    case TransactionListKind::kRefunds:
      return folder.refunds_path();
    case TransactionListKind::kSales:
      break;
  }
  return folder.transactions_path();
}

std::vector<std::string> ListColumns(TransactionListKind kind, bool picker) {
  // Only the drafts picker drops the payment methods column; the drafts list outside the picker
  // keeps it.
  if (kind == TransactionListKind::kDrafts && picker) {
    return {"Transaction", "Date", "Salesperson", "Total"};
  }
  return {"Transaction", "Date", "Salesperson", "Payment Methods", "Total"};
}

Day DayOf(std::time_t moment) {
  // tm_year counts from 1900 and tm_mon from 0, hence the two offsets.
  std::tm t = LocalTime(moment);
  return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday};
}

std::string DayText(const Day& day) {
  char text[48];
  // %.4d pads the year to at least four digits (year 987 gives "0987"), and month and day get two
  // digits each.
  std::snprintf(text, sizeof text, "%.4d-%.2d-%.2d", day.year, day.month, day.day);
  return text;
}

std::optional<Day> ParseDay(std::string_view text) {
  int parts[3];
  const char* p = text.data();
  const char* end = text.data() + text.size();
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      if (p == end || *p != '-') return std::nullopt;
      ++p;
    }
    // from_chars takes an optional leading '-' but no '+' or spaces. It fails on a number outside
    // int, and each of these cases gives nullopt.
    auto [next, ec] = std::from_chars(p, end, parts[i]);
    if (ec != std::errc() || next == p) return std::nullopt;
    p = next;
  }
  // Trailing text after the day rejects the whole string.
  if (p != end) return std::nullopt;
  Day day{parts[0], parts[1], parts[2]};
  // The day is checked against the month's length, so a February 30th or a month 13 gives nullopt.
  if (day.month < 1 || day.month > 12 || day.day < 1 || day.day > DaysInMonth(day.year, day.month))
    return std::nullopt;
  return day;
}

int DaysInMonth(int year, int month) {
  static const int kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  if (month == 2 && year % 4 == 0) return 29;
  return kLengths[month - 1];
}

// Stepping through the day count crosses month and year ends, so one day back from the 1st of
// March gives the last day of February.
Day AddDays(const Day& day, int days) { return FromDayNumber(DayNumber(day) + days); }

const std::vector<std::string>& PeriodCaptions() {
  static const std::vector<std::string> captions = {"All",        "Custom period", "Today",
                                                    "Yesterday",  "This Week",     "Last Week",
                                                    "This Month", "Last Month"};
  return captions;
}

std::optional<DayRange> FixedPeriodRange(int period, const Day& today) {
  switch (period) {
    case kPeriodToday:
      return DayRange{today, today};
    case kPeriodYesterday: {
      Day yesterday = AddDays(today, -1);
      return DayRange{yesterday, yesterday};
    }
    case kPeriodThisWeek:
    case kPeriodLastWeek: {
      // Weekday is 0 for Sunday, so if today is a Wednesday (3) the week starts three days back
      // and ends on the Saturday three days ahead. Last week is the same span moved seven days
      // earlier.
      Day sunday = AddDays(today, -Weekday(today));
      if (period == kPeriodLastWeek) sunday = AddDays(sunday, -7);
      return DayRange{sunday, AddDays(sunday, 6)};
    }
    case kPeriodThisMonth:
      return DayRange{{today.year, today.month, 1},
                      {today.year, today.month, DaysInMonth(today.year, today.month)}};
    case kPeriodLastMonth: {
      // January wraps to December of the year before.
      int year = today.month == 1 ? today.year - 1 : today.year;
      int month = today.month == 1 ? 12 : today.month - 1;
      return DayRange{{year, month, 1}, {year, month, DaysInMonth(year, month)}};
    }
    default:
      return std::nullopt;
  }
}

// Fixed periods use the start and end set when the filter was loaded, so the days do not move
// while a filter is kept past midnight.
std::optional<DayRange> ListFilter::Range() const {
  if (period == kPeriodAll) return std::nullopt;
  return DayRange{start, end};
}

ListFilter LoadListFilter(const std::string& folder, const Day& today) {
  Record options(OptionsRecordCipherKey());
  ListFilter filter;
  std::string start, end;
  // If the record cannot be opened, the period stays All and both dates stay empty, so the pickers
  // fall back to today.
  if (options.Open(TablePath(folder, kMiscTable), kOptionsRecord)) {
    filter.period = options.GetInt(kTransListFilterPeriodField, kPeriodAll);
    start = options.GetShortText(kTransListFilterDateStartField);
    end = options.GetShortText(kTransListFilterDateEndField);
    options.Close();
  }
  // A stored index outside the eight periods is treated as All.
  if (filter.period < 0 || filter.period >= kPeriodCount) filter.period = kPeriodAll;
  if (std::optional<DayRange> range = FixedPeriodRange(filter.period, today)) {
    filter.start = range->start;
    filter.end = range->end;
    return filter;
  }
  // The custom dates are used only when both parse; otherwise both pickers show today. Nothing
  // here checks that the end comes after the start.
  std::optional<Day> s = ParseDay(start);
  std::optional<Day> e = ParseDay(end);
  filter.start = s && e ? *s : today;
  filter.end = s && e ? *e : today;
  return filter;
}

ListFilter ChoosePeriod(const std::string& folder, int period, const Day& today) {
  if (period < 0 || period >= kPeriodCount) period = kPeriodAll;
  Record options(OptionsRecordCipherKey());
  OpenOptions(folder, options);
  options.SetInt(kTransListFilterPeriodField, period);
  (void)options.Flush();
  options.Close();
  // The result is read back from the record, so for All or Custom period the pickers show the
  // stored custom dates.
  return LoadListFilter(folder, today);
}

ListFilter ChangePickers(const std::string& folder, const Day& start, const Day& end) {
  ListFilter filter;
  filter.period = kPeriodCustom;
  filter.start = start;
  // An end before the start is set to the start, so a start on the 10th with an end on the 8th
  // lists just the 10th.
  filter.end = end < start ? start : end;
  StoreFilter(folder, filter, true);
  return filter;
}

TransactionList ListTransactions(const Business& folder, const ListQuery& query) {
  TransactionList list;
  // Without a logged-on viewer the list is empty and its sum is 0.
  if (!query.viewer.logged_on()) return list;
  // Refunds are listed in full for everyone; only in sales and drafts is a non-administrator
  // limited to his own key.
  const bool own_only =
      query.kind != TransactionListKind::kRefunds && !query.viewer.administrator();
  const CurrencyFormat& currency = folder.currency();
  // The header fields come from the summary cache: only the months of the
  // period are read, each entry checked against its file, so only records
  // changed since the last list are decoded.
  const std::string& table = ListTable(folder, query.kind);
  // The day is packed as year * 10000 + month * 100 + day, so month 3 day 5 adds 305 to year *
  // 10000, and these numbers order the same way the days do.
  auto number = [](const Day& day) {
    return static_cast<long long>(day.year) * 10000 + day.month * 100 + day.day;
  };
  std::vector<TransactionSummary> summaries =
      query.range
          ? ReadTransactionSummaries(table, {number(query.range->start), number(query.range->end)})
          : ReadTransactionSummaries(table);
  // The summaries can cover whole months, so each one is checked against the exact days again.
  // When a range is set, records with unreadable dates drop out here.
  for (TransactionSummary& summary : summaries) {
    // An empty leave_out leaves nothing out.
    if (!query.leave_out.empty() && summary.code == query.leave_out) continue;
    if (own_only && summary.salesperson_key != query.viewer.key) continue;
    if (!InRange(query.range, summary.date)) continue;
    TransactionRow row;
    row.code = std::move(summary.code);
    row.date = std::move(summary.date);
    row.time = std::move(summary.time);
    row.salesperson = std::move(summary.salesperson);
    row.salesperson_key = std::move(summary.salesperson_key);
    row.payment_methods = std::move(summary.payment_methods);
    row.total = summary.total;
    row.total_text = FormatMoney(currency, row.total);
    list.sum = AddSaturating(list.sum, row.total);
    list.rows.push_back(std::move(row));
  }
  // Sorting comes after summing, since the sum does not depend on the order.
  std::sort(list.rows.begin(), list.rows.end(), Newer);
  return list;
}

std::string ListStatusLine(const Business& folder, const TransactionList& list,
                           const std::vector<size_t>& selected) {
  size_t count = list.rows.size();
  Money sum = list.sum;
  const char* format = "%zu Transactions. Total %s";
  // With zero or one row selected, the line reports the whole list.
  if (selected.size() > 1) {
    format = "Selected %zu Transactions. Total %s";
    count = 0;
    sum = 0;
    for (size_t index : selected) {
      // Indices outside the rows are skipped, so the count can be lower than the selection size. A
      // repeated index is counted each time it appears.
      if (index >= list.rows.size()) continue;
      ++count;
      sum = AddSaturating(sum, list.rows[index].total);
    }
  }
  std::string money = FormatMoney(folder.currency(), sum);
  char text[512];
  // snprintf cuts the text short at 511 characters rather than overrunning the buffer.
  std::snprintf(text, sizeof text, format, count, money.c_str());
  return text;
}

std::vector<ListMenuEntry> ListRowMenu(TransactionListKind kind, bool picker, size_t selected,
                                       const StaffActor& viewer) {
  std::vector<ListMenuEntry> menu;
  if (selected == 0) return menu;
  const bool drafts_picker = picker && kind == TransactionListKind::kDrafts;
  // Only this entry is the default. For example, an administrator on one row of the sales list,
  // outside the picker, gets Delete, Edit, View, Print Receipt and Print Preview, in that order.
  if (picker && selected == 1) menu.push_back({ListAction::kSelect, "Select Transaction", true});
  if (viewer.administrator()) menu.push_back({ListAction::kDelete, "Delete Transaction(s)"});
  if (selected == 1 && viewer.administrator() && kind != TransactionListKind::kRefunds) {
    menu.push_back({ListAction::kEdit, "Edit (Administrator only)"});
  }
  if (selected == 1) menu.push_back({ListAction::kView, "View Transaction"});
  if (!drafts_picker) menu.push_back({ListAction::kPrint, "Print Receipt..."});
  if (selected == 1 && !drafts_picker) menu.push_back({ListAction::kPreview, "Print Preview"});
  return menu;
}

std::vector<std::string> DeleteListedTransactions(const Business& folder, TransactionListKind kind,
                                                  const std::vector<std::string>& codes,
                                                  const StaffActor& viewer, Prompter& prompter) {
  std::vector<std::string> deleted;
  if (codes.empty() || !viewer.administrator()) return deleted;
  std::string title = "Delete Transaction";
  std::string question = "Are you sure you want to delete the selected transaction?";
  if (codes.size() > 1) {
    title = "Delete Transactions";
    question = "Are you sure you want to delete the selected " + std::to_string(codes.size()) +
               " transactions?";
  }
  // Ask returns the index of the chosen button; only 0 ("Delete") goes on, and any other answer
  // deletes nothing.
  if (prompter.Ask(title, question, {"Delete", "Cancel"}, PromptIcon::kQuestion) != 0) {
    return deleted;
  }
  const bool refunds = kind == TransactionListKind::kRefunds;
  // The codes are handled from the last to the first, so the returned codes come out in reverse
  // order. The log line is written before each attempt, including attempts that then fail.
  for (auto it = codes.rbegin(); it != codes.rend(); ++it) {
    WriteLog("*** TRANSACTION DELETED *** Transaction Code: " + *it, kLogNotable);
    if (kind == TransactionListKind::kDrafts) {
      // A draft has no stock to give back: deleting it only removes the record.
      if (IsValidKey(*it) && Record::Remove(folder.drafts_path(), *it)) deleted.push_back(*it);
      continue;
    }
    // In the refunds list, DeleteTransaction is told to treat the record as a refund.
    if (DeleteTransaction(folder, *it, &prompter, refunds)) deleted.push_back(*it);
  }
  return deleted;
}

}  // namespace zentil
