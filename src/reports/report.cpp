/*
 * Builds the six period reports from one table of the data folder and turns them into sorted rows
 * and CSV text. BuildReport settles the kind and refunds flag, fills the title, columns and period
 * line, then hands a Builder to one Build function. Each Build function walks the period's records
 * through Gather into per-run parts, merges the parts in order, appends data rows, sets data_rows,
 * then appends summary rows and the two caption and value pairs. SortReport and ReportCsv work
 * later on the finished Report; sorting touches only the first data_rows rows, so the summary rows
 * stay after them.
 */
#include "reports/report.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "money/currency_format.h"
#include "money/number_format.h"
#include "money/tax_settings.h"
#include "platform/shared_file.h"
#include "platform/text.h"
#include "sales/transaction_record.h"
#include "store/record.h"
#include "store/record_enumerator.h"
#include "store/table.h"

namespace zentil {

namespace {

// The report's working context.
struct Builder {
  // Refers to the Report that BuildReport owns; every row and caption the Build functions make is
  // written through it.
  Report& report;
  // Loaded once from the data folder and used for every money, quantity and date string, the
  // period line included.
  CurrencyFormat currency;

  std::string Money(zentil::Money m) const { return FormatMoney(currency, m); }

  // Keys shorter than cells are padded with unset entries, so SortReport can index sort_keys by
  // any column of the row; an unset key makes that column sort by its text.
  void AddRow(std::vector<std::string> cells, std::vector<std::optional<double>> keys) {
    keys.resize(cells.size());
    report.rows.push_back(ReportRow{std::move(cells), std::move(keys)});
  }
  // A summary row: `label` first, `amount` in the last cell.
  void AddSummary(std::vector<std::string> cells) {
    // Summary rows get one unset key per cell; they sit after data_rows, so SortReport never moves
    // them.
    report.rows.push_back(ReportRow{std::move(cells), {}});
    report.rows.back().sort_keys.resize(report.rows.back().cells.size());
  }
  // An all-empty row as wide as the columns, so a summary label and amount land under the first
  // and last captions.
  std::vector<std::string> Blank() const { return std::vector<std::string>(report.columns.size()); }
};

// Each method name once, in payment order, joined by ",".
std::string MethodsOf(const Record& r) {
  // Keeps first-seen order and drops repeats and empty names: tenders Cash, Card, Cash give
  // "Cash,Card".
  std::vector<std::string> names;
  const int count = GetPayCount(r);
  // A pay count of zero or less means the record holds one payment, read with index -1.
  if (count <= 0) {
    const std::string single = GetPaymentMethod(r, -1);
    if (!single.empty()) names.push_back(single);
  }
  for (int i = 0; i < count; ++i) {
    const std::string name = GetPaymentMethod(r, i);
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) {
      names.push_back(name);
    }
  }
  std::string out;
  // The comma goes only between names, so a record with no names gives an empty string.
  for (const std::string& n : names) out += (out.empty() ? "" : ",") + n;
  return out;
}

// Money as a double for sort_keys, so amounts compare by value rather than by their formatted
// text.
double AsKey(zentil::Money m) { return static_cast<double>(m); }

// One `Part` gathered per run of the table's walk, the runs on threads of
// their own; joined in order they give the one-walk result.
template <typename Part, typename Visit>
std::vector<Part> Gather(const std::string& table, const ReportPeriod& period, Visit visit) {
  // One part per possible run; ForEachInPeriod returns how many runs it used and the rest are
  // dropped, so the merging loops see only filled parts. Each callback writes only the part whose
  // index it is given.
  std::vector<Part> parts(WalkParts());
  const size_t used = ForEachInPeriod(table, period, parts.size(),
                                      [&](size_t part, const Record& r) { visit(parts[part], r); });
  parts.resize(used);
  return parts;
}

void BuildTransactions(Builder& b, const std::string& table) {
  // The refunded kind adds the original transaction code as a third cell, matching the six columns
  // ColumnsOf gives that kind.
  const bool refunds = b.report.kind == ReportKind::kRefundedTransactions;
  struct Part {
    std::vector<ReportRow> rows;
    zentil::Money sum = 0;
    // A year has few distinct days; each is formatted once (the local-time
    // conversion is the costly part).
    std::unordered_map<int, std::string> printed;
  };
  // Runs on the walk threads: it writes only its own Part and only reads b.currency and refunds.
  std::vector<Part> parts = Gather<Part>(table, b.report.period, [&](Part& p, const Record& r) {
    const ReportDay day = *ParseReportDay(r.GetShortText(kDateField));
    const zentil::Money total = GetTotal(r);
    // The day number is both the cache key and the date column's sort key, so dates sort by day,
    // not by their printed form.
    auto [date, added] = p.printed.try_emplace(day.Number());
    if (added) date->second = FormatPrintedDate(b.currency, day.Noon());
    std::vector<std::string> cells = {date->second, r.key()};
    std::vector<std::optional<double>> keys = {day.Number(), std::nullopt};
    if (refunds) {
      cells.push_back(r.GetShortText(kOriginalTranKeyField));
      keys.push_back(std::nullopt);
    }
    cells.push_back(r.GetShortText(kSalesPersonField));
    cells.push_back(MethodsOf(r));
    cells.push_back(b.Money(total));
    keys.resize(cells.size());
    // Only the date and amount cells get numeric keys; the code, salesperson and methods sort as
    // text.
    keys.back() = AsKey(total);
    p.rows.push_back(ReportRow{std::move(cells), std::move(keys)});
    p.sum = AddSaturating(p.sum, total);
  });
  zentil::Money sum = 0;
  for (Part& p : parts) {
    // Rows are moved out of each part; their order here does not matter because the sort below
    // sets it.
    b.report.rows.insert(b.report.rows.end(), std::make_move_iterator(p.rows.begin()),
                         std::make_move_iterator(p.rows.end()));
    sum = AddSaturating(sum, p.sum);
  }
  // By date, then code: the folder walk meets the records in no useful order.
  std::sort(b.report.rows.begin(), b.report.rows.end(), [](const ReportRow& x, const ReportRow& y) {
    // Equal days fall back to TransactionCodeLess on cells[1], the record's own code, which is the
    // refund code in the refunded kind.
    if (*x.sort_keys[0] != *y.sort_keys[0]) return *x.sort_keys[0] < *y.sort_keys[0];
    return TransactionCodeLess(x.cells[1], y.cells[1]);
  });
  // Counted before the total row is added, so the count and data_rows cover transactions only.
  const size_t count = b.report.rows.size();
  b.report.data_rows = b.report.rows.size();
  std::vector<std::string> total_row = b.Blank();
  total_row.front() = "Total";
  total_row.back() = b.Money(sum);
  b.AddSummary(total_row);
  b.report.caption1 = "Number of Transactions:";
  b.report.value1 = std::to_string(count);
  b.report.caption2 = "Total Amount:";
  b.report.value2 = b.Money(sum);
}

void BuildSalespeople(Builder& b, const std::string& table) {
  struct Person {
    std::string name;
    zentil::Money sum = 0;
  };
  struct Part {
    std::vector<Person> people;
    std::unordered_map<std::string, size_t> index;  // lower-cased name -> position
  };
  auto add = [](Part& p, const std::string& name, zentil::Money sum) {
    // The key is the lower-cased name, so "Ann" and "ANN" share one row under the spelling met
    // first; merging parts in order keeps the earliest part's spelling.
    auto [it, added] = p.index.emplace(LowerAscii(name), p.people.size());
    if (added) p.people.push_back(Person{name, 0});
    p.people[it->second].sum = AddSaturating(p.people[it->second].sum, sum);
  };
  std::vector<Part> parts = Gather<Part>(table, b.report.period, [&](Part& p, const Record& r) {
    add(p, r.GetShortText(kSalesPersonField), GetTotal(r));
  });
  Part all;
  zentil::Money grand = 0;
  // Parts are folded through the same add, so a person seen in several runs becomes one row.
  for (const Part& p : parts) {
    for (const Person& person : p.people) {
      add(all, person.name, person.sum);
      grand = AddSaturating(grand, person.sum);
    }
  }
  const std::vector<Person>& people = all.people;
  // A zero grand total divides by 1, so every share shows 0% instead of dividing by zero.
  const double divisor = grand == 0 ? 1.0 : static_cast<double>(grand);
  for (const Person& p : people) {
    // The share rounds half up: floor(x + 0.5).
    const zentil::Money percent = FloorHalfUp(static_cast<double>(p.sum) * 100.0 / divisor);
    b.AddRow({p.name, std::to_string(percent) + "%", b.Money(p.sum)},
             {std::nullopt, static_cast<double>(percent), AsKey(p.sum)});
  }
  b.report.data_rows = b.report.rows.size();
  b.AddSummary({"Total", "100%", b.Money(grand)});
  b.report.caption1 = "Number of Staff:";
  b.report.value1 = std::to_string(people.size());
  // Refund reports label the same GetTotal sum as refunds, since the table read is then the
  // refunds table.
  b.report.caption2 = b.report.refunds ? "Total Refunds:" : "Total Sales:";
  b.report.value2 = b.Money(grand);
}

void BuildItems(Builder& b, const std::string& table) {
  struct Item {
    std::string code;
    std::string description;
    double quantity = 0;
    zentil::Money value = 0;
    zentil::Money discounted = 0;
  };
  struct Part {
    std::vector<Item> items;
    std::unordered_map<std::string, size_t> index;
    zentil::Money tax = 0;
    zentil::Money grand = 0;
  };
  // The first line of a code names it; later ones add to it.
  auto add = [](Part& p, Item&& line) {
    // Codes match exactly, case included, unlike salespeople; a new code keeps the moved item's
    // description and totals whole.
    auto [it, added] = p.index.emplace(line.code, p.items.size());
    if (added) {
      p.items.push_back(std::move(line));
      return;
    }
    Item& item = p.items[it->second];
    item.quantity += line.quantity;
    item.value = AddSaturating(item.value, line.value);
    item.discounted = AddSaturating(item.discounted, line.discounted);
  };
  std::vector<Part> parts = Gather<Part>(table, b.report.period, [&](Part& p, const Record& r) {
    const int lines = GetItemCount(r);
    for (int i = 0; i < lines; ++i) {
      // Coupon lines add to no item, though the record's tax and total below still count in full.
      if (IsCouponLine(r, i)) continue;
      auto [it, added] = p.index.try_emplace(GetItemCode(r, i), p.items.size());
      // The description comes from the first line of that code met in this part.
      if (added) p.items.push_back(Item{it->first, GetItemDescription(r, i)});
      Item& item = p.items[it->second];
      zentil::Money value = 0;
      zentil::Money discounted = 0;
      // LineValues fills value and discounted; the quantity is added as stored, without
      // truncation.
      LineValues(r, i, &value, &discounted);
      item.quantity += GetItemQty(r, i);
      item.value = AddSaturating(item.value, value);
      item.discounted = AddSaturating(item.discounted, discounted);
    }
    // Tax and grand total come from each record's own fields, not from its lines, so they need not
    // equal the sum of the item rows.
    for (const char* field : kTaxAmountFields) p.tax = AddSaturating(p.tax, r.GetInt64(field));
    p.grand = AddSaturating(p.grand, GetTotal(r));
  });
  // The first part is taken whole and later parts fold into it by code, so row order is the order
  // each code first appeared across parts.
  Part all = std::move(parts.front());
  for (size_t i = 1; i < parts.size(); ++i) {
    for (Item& item : parts[i].items) add(all, std::move(item));
    all.tax = AddSaturating(all.tax, parts[i].tax);
    all.grand = AddSaturating(all.grand, parts[i].grand);
  }
  const std::vector<Item>& items = all.items;
  const zentil::Money tax = all.tax;
  const zentil::Money grand = all.grand;
  for (const Item& item : items) {
    b.AddRow(
        {item.code, item.description, FormatQuantity(b.currency, item.quantity),
         b.Money(item.value), b.Money(item.discounted)},
        {std::nullopt, std::nullopt, item.quantity, AsKey(item.value), AsKey(item.discounted)});
  }
  b.report.data_rows = b.report.rows.size();
  // Two summary rows follow the items: tax collected, then the records' grand total, each amount
  // in the last column.
  std::vector<std::string> tax_row = b.Blank();
  tax_row.front() = "Total Tax Collected";
  tax_row.back() = b.Money(tax);
  b.AddSummary(tax_row);
  std::vector<std::string> total_row = b.Blank();
  total_row.front() = "Total";
  total_row.back() = b.Money(grand);
  b.AddSummary(total_row);
  b.report.caption1 = "Number of Items:";
  b.report.value1 = std::to_string(items.size());
  b.report.caption2 = b.report.refunds ? "Total Refunds:" : "Total Sales:";
  b.report.value2 = b.Money(grand);
}

void BuildTaxes(Builder& b, const std::string& table, const TaxSettings& taxes) {
  struct Part {
    // One running sum per tax amount field, read by index from kTaxAmountFields.
    zentil::Money sums[3] = {0, 0, 0};
  };
  std::vector<Part> parts = Gather<Part>(table, b.report.period, [](Part& p, const Record& r) {
    for (int i = 0; i < 3; ++i)
      p.sums[i] = AddSaturating(p.sums[i], r.GetInt64(kTaxAmountFields[i]));
  });
  zentil::Money sums[3] = {0, 0, 0};
  for (const Part& p : parts) {
    for (int i = 0; i < 3; ++i) sums[i] = AddSaturating(sums[i], p.sums[i]);
  }
  zentil::Money total = 0;
  // tax_system says how many of the three taxes are shown, clamped to 0 to 3: with 2, two rows are
  // made and the third sum is neither shown nor totalled.
  const int in_use = std::clamp(taxes.tax_system, 0, 3);
  for (int i = 0; i < in_use; ++i) {
    b.AddRow({taxes.names[i], FormatPercent(b.currency.decimal_symbol, taxes.rates[i]),
              b.Money(sums[i])},
             {std::nullopt, taxes.rates[i], AsKey(sums[i])});
    total = AddSaturating(total, sums[i]);
  }
  b.report.data_rows = b.report.rows.size();
  b.AddSummary({"Total Taxes", "", b.Money(total)});
  b.report.caption1 = "Number of taxes:";
  b.report.value1 = std::to_string(in_use);
  b.report.caption2 = "Total Taxes:";
  b.report.value2 = b.Money(total);
}

void BuildPayments(Builder& b, const std::string& table) {
  struct Part {
    std::vector<std::pair<std::string, zentil::Money>> methods;
    std::unordered_map<std::string, size_t> index;
    zentil::Money change = 0;
    zentil::Money rounding = 0;
  };
  auto add = [](Part& p, const std::string& method, zentil::Money amount) {
    auto [it, added] = p.index.emplace(method, p.methods.size());
    if (added) p.methods.emplace_back(method, 0);
    p.methods[it->second].second = AddSaturating(p.methods[it->second].second, amount);
  };
  std::vector<Part> parts = Gather<Part>(table, b.report.period, [&](Part& p, const Record& r) {
    // Each tender adds to its method's sum; a record with no pay count adds its single payment at
    // index -1, as in MethodsOf.
    const int count = GetPayCount(r);
    if (count > 0) {
      for (int i = 0; i < count; ++i) add(p, GetPaymentMethod(r, i), GetAmountTendered(r, i));
    } else {
      add(p, GetPaymentMethod(r, -1), GetAmountTendered(r, -1));
    }
    // Change given and rounding are summed per record so they can be taken off the tendered total.
    p.change = AddSaturating(p.change, r.GetInt64(kChangeGivenField));
    p.rounding = AddSaturating(p.rounding, r.GetInt64(kRoundingAmtField));
  });
  Part all;
  for (const Part& p : parts) {
    // Method names merge by exact text; their first appearance across parts gives the row order.
    for (const auto& [method, sum] : p.methods) add(all, method, sum);
    all.change = AddSaturating(all.change, p.change);
    all.rounding = AddSaturating(all.rounding, p.rounding);
  }
  const auto& methods = all.methods;
  const zentil::Money change = all.change;
  const zentil::Money rounding = all.rounding;
  zentil::Money total = 0;
  for (const auto& [method, sum] : methods) {
    b.AddRow({method, b.Money(sum)}, {std::nullopt, AsKey(sum)});
    total = AddSaturating(total, sum);
  }
  b.report.data_rows = b.report.rows.size();
  // These rows appear only when non-zero and show the amount negated: tendered 2000 with change
  // 150 and rounding 2 gives rows -150 and -2, then Total Payments 1848.
  if (change != 0) b.AddSummary({"Change Given", b.Money(SubtractSaturating(0, change))});
  if (rounding != 0) b.AddSummary({"Roundings", b.Money(SubtractSaturating(0, rounding))});
  total = SubtractSaturating(SubtractSaturating(total, change), rounding);
  b.AddSummary({"Total Payments", b.Money(total)});
  b.report.caption1 = "Number of Methods:";
  b.report.value1 = std::to_string(methods.size());
  b.report.caption2 = "Total Amount:";
  b.report.value2 = b.Money(total);
}

// Widths are nominal, in the 10/144-inch units ReportColumn uses; the last flag marks columns the
// layout sizes from their text. Each kind's column count matches the cells its Build function
// makes.
std::vector<ReportColumn> ColumnsOf(ReportKind kind) {
  switch (kind) {
    case ReportKind::kTransactions:
      return {{"Date", 12, kColumnAlignLeft, false},
              {"Transaction Ref.", 14, kColumnAlignLeft, false},
              {"Salesperson", 16, kColumnAlignLeft, false},
              {"Payment Methods", 12, kColumnAlignLeft, true},
              {"Amount", 16, kColumnAlignRight, false}};
    case ReportKind::kRefundedTransactions:
      return {{"Date", 12, kColumnAlignLeft, false},
              {"Refund Ref.", 14, kColumnAlignLeft, false},
              {"Transaction Ref.", 14, kColumnAlignLeft, false},
              {"Salesperson", 16, kColumnAlignLeft, false},
              {"Payment Methods", 14, kColumnAlignLeft, true},
              {"Amount", 12, kColumnAlignRight, false}};
    case ReportKind::kSalespeople:
      return {{"Staff", 30, kColumnAlignLeft, true},
              {"Percent", 10, kColumnAlignCentre, false},
              {"Sales", 12, kColumnAlignRight, false}};
    case ReportKind::kItems:
      return {{"Item Code", 7, kColumnAlignLeft, true},
              {"Description", 16, kColumnAlignLeft, true},
              {"Qty", 7, kColumnAlignCentre, false},
              {"Value", 12, kColumnAlignRight, false},
              {"Disc. Value", 12, kColumnAlignRight, false}};
    case ReportKind::kTaxes:
      return {{"Tax Name", 20, kColumnAlignLeft, true},
              {"Tax Rate", 16, kColumnAlignCentre, false},
              {"Amount", 12, kColumnAlignRight, false}};
    case ReportKind::kPayments:
      return {{"Payment Method", 16, kColumnAlignLeft, true},
              {"Amount", 12, kColumnAlignRight, false}};
  }
  // Reached only for a value outside the enumerators; the report then has no columns.
  return {};
}

}  // namespace

void LineValues(const Record& r, int i, zentil::Money* value, zentil::Money* discounted) {
  // Value and discounted value drop fractions of a minor unit. An amount
  // discount comes off each unit, as in the line total.
  const double quantity = GetItemQty(r, i);
  *value = TruncateToMoney(static_cast<double>(GetItemUnitValue(r, i)) * quantity);
  zentil::Money off;
  // Any type but the amount type is read as a percentage of the already truncated value. Unit 250
  // at quantity 3 gives 750; 10 percent takes 75 for 675, while an amount of 20 per unit takes 60
  // for 690.
  if (GetItemDiscountType(r, i) != kLineDiscountAmount) {
    const double percent = ParseStoredDouble(GetItemDiscount(r, i));
    off = TruncateToMoney(static_cast<double>(*value) * percent * 0.01);
  } else {
    off = TruncateToMoney(static_cast<double>(GetItemDiscountMoney(r, i)) * quantity);
  }
  *discounted = SubtractSaturating(*value, off);
}

std::string ReportTitle(ReportKind kind, bool refunds) {
  switch (kind) {
    case ReportKind::kTransactions:
      return refunds ? "Refunded Transactions Report" : "Sales Transactions Report";
    case ReportKind::kRefundedTransactions:
      return "Refunded Transactions Report";
    case ReportKind::kSalespeople:
      return refunds ? "Refunds Staff Report" : "Salespeople Report";
    case ReportKind::kItems:
      return refunds ? "Item Refunds Report" : "Item Sales Report";
    case ReportKind::kTaxes:
      return refunds ? "Refunds Tax Report" : "Sales Tax Report";
    case ReportKind::kPayments:
      return refunds ? "Refunds Payments Report" : "Sales Payments Report";
  }
  return "";
}

Report BuildReport(const std::string& folder, ReportKind kind, const ReportPeriod& period,
                   bool refunds) {
  // Transactions with refunds becomes the refunded kind, and that kind always sets refunds, so the
  // title, columns and table agree whichever way it was asked for.
  if (kind == ReportKind::kTransactions && refunds) kind = ReportKind::kRefundedTransactions;
  if (kind == ReportKind::kRefundedTransactions) refunds = true;
  Report report;
  report.kind = kind;
  report.refunds = refunds;
  report.period = period;
  report.title = ReportTitle(kind, refunds);
  report.columns = ColumnsOf(kind);
  // b holds a reference to report, which lives until the return, so the Build functions fill the
  // object that is returned.
  Builder b{report, LoadCurrencyFormat(folder)};
  // Both ends are printed at noon of their day, in the folder's currency settings.
  report.period_line = "Period: " + FormatPrintedDate(b.currency, period.start.Noon()) + " to " +
                       FormatPrintedDate(b.currency, period.end.Noon());
  // The refunds flag alone picks the table, so every kind reads the refunds table for a refund
  // report.
  const std::string table = TablePath(folder, refunds ? kRefundsTable : kTransactionsTable);
  switch (kind) {
    case ReportKind::kTransactions:
    case ReportKind::kRefundedTransactions:
      BuildTransactions(b, table);
      break;
    case ReportKind::kSalespeople:
      BuildSalespeople(b, table);
      break;
    case ReportKind::kItems:
      BuildItems(b, table);
      break;
    case ReportKind::kTaxes:
      // Only the taxes report loads tax settings.
      BuildTaxes(b, table, LoadTaxSettings(folder));
      break;
    case ReportKind::kPayments:
      BuildPayments(b, table);
      break;
  }
  return report;
}

void SortReport(Report& report, size_t column, bool descending) {
  // A column past the report's columns leaves the rows as they are.
  if (column >= report.columns.size()) return;
  auto end = report.rows.begin() + static_cast<ptrdiff_t>(report.data_rows);
  // Stable, so rows with equal keys keep their previous order.
  std::stable_sort(report.rows.begin(), end, [&](const ReportRow& a, const ReportRow& b) {
    const auto& ka = a.sort_keys[column];
    const auto& kb = b.sort_keys[column];
    bool less;
    bool greater;
    // Numbers compare only when both rows have a key in this column; otherwise both fall back to
    // comparing the cell text byte by byte.
    if (ka && kb) {
      less = *ka < *kb;
      greater = *kb < *ka;
    } else {
      less = a.cells[column] < b.cells[column];
      greater = b.cells[column] < a.cells[column];
    }
    // Descending returns greater, not the negation of less, so equal rows still compare false and
    // the ordering stays strict.
    return descending ? greater : less;
  });
}

std::string ReportCsv(const Report& report) {
  std::string out;
  // Bytes 1 to 32 include tab, CR and LF, so no field can break a line; bytes from 128 up pass
  // through unchanged.
  auto field = [&](const std::string& text, bool first) {
    if (!first) out += ',';
    out += '"';
    for (char c : text) {
      const unsigned char u = static_cast<unsigned char>(c);
      if (u >= 1 && u <= 32) {
        out += ' ';
      } else if (c == '"') {
        out += "\"\"";
      } else {
        out += c;
      }
    }
    out += '"';
  };
  for (size_t i = 0; i < report.columns.size(); ++i) field(report.columns[i].caption, i == 0);
  out += "\r\n";
  // Summary rows are written too, each with as many fields as it has cells.
  for (const ReportRow& row : report.rows) {
    for (size_t i = 0; i < row.cells.size(); ++i) field(row.cells[i], i == 0);
    out += "\r\n";
  }
  return out;
}

Status WriteReportCsvFile(const Report& report, const std::string& path) {
  return ReplaceFileContents(path, ReportCsv(report), true);
}

std::optional<ReportKind> ReportKindFromName(const std::string& name) {
  // Matching is exact and case-sensitive; an unknown name gives nullopt.
  static const std::map<std::string, ReportKind> kNames = {
      {"transactions", ReportKind::kTransactions},
      {"refunded", ReportKind::kRefundedTransactions},
      {"salespeople", ReportKind::kSalespeople},
      {"items", ReportKind::kItems},
      {"taxes", ReportKind::kTaxes},
      {"payments", ReportKind::kPayments}};
  auto found = kNames.find(name);
  if (found == kNames.end()) return std::nullopt;
  return found->second;
}

}  // namespace zentil
