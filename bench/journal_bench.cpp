// What the journal costs: a paid sale with and without its entry beside one
// durable append (the floor of what an entry can cost), verify over 100,000
// sales and entries, and an X report after a day of 1,000 sales at the end of
// a journal of a million entries.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "closing/day_close.h"
#include "journal/journal.h"
#include "journal/journal_verify.h"
#include "money/business.h"
#include "platform/shared_file.h"
#include "sales/sale_follow_up.h"
#include "sales/transaction_store.h"
#include "shop_folder.h"
#include "store/append_log.h"
#include "store/record.h"

namespace zentil {
namespace {

Transaction SaleOf(int lines) {
  Transaction sale;
  sale.salesperson_key = "1";
  for (int i = 0; i < lines; ++i) {
    SaleLine line;
    line.code = "ITEM" + std::to_string(i % 40);
    line.description = "Item number " + std::to_string(i);
    line.unit_value = 199 + i;
    line.tax_name = "None";
    sale.lines.push_back(line);
  }
  return sale;
}

// A paid sale of 20 lines; the argument says whether the journal is on.
void BM_PaidSale(benchmark::State& state) {
  std::string root = bench::MakeBenchFolder("journal-bench");
  SetDurableWrites(true);
  SetJournalWrites(state.range(0) != 0);
  Business folder(root + "/data");
  PaymentOutcome payment;
  payment.payments.push_back({"Cash", "", 100000, ""});
  for (auto _ : state) {
    Transaction sale = SaleOf(20);
    if (!SavePaidSale(folder, sale, payment).ok()) state.SkipWithError("save failed");
  }
  FinishSaleFollowUps();
  SetJournalWrites(true);
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_PaidSale)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(100)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The floor: one line of the journal's size appended and synced.
void BM_DurableAppendFloor(benchmark::State& state) {
  std::string root = bench::MakeBenchFolder("journal-bench");
  SetDurableWrites(true);
  AppendLog log(root + "/floor.log");
  const std::string line(300, 'x');
  for (auto _ : state) {
    if (!log.Append(line + "\n", true).ok) state.SkipWithError("append failed");
  }
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_DurableAppendFloor)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(100)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// Writes `count` chained sale entries (and their record files when
// `records`), then a close of the day and `tail` more, without syncing.
void FillJournal(const std::string& folder, int count, int tail, bool records) {
  SetDurableWrites(false);
  Business data(folder);
  AppendLog log(JournalPath(folder));
  std::string text;
  std::string previous;
  long long sequence = 0;
  for (int i = 0; i < count + 1 + tail; ++i) {
    JournalEntry entry;
    entry.sequence = ++sequence;
    entry.time = "2026-12-13 10:00:00";
    entry.computer = "till";
    entry.salesperson = "1";
    if (i == count) {
      entry.event = kEventCloseDay;
      entry.detail = {{"z", "1"}};
    } else {
      entry.event = kEventSale;
      entry.code = std::to_string(10000 + i);
      entry.amount = 1999;
      entry.methods = {{"Cash", 1999}};
      const std::string fields =
          "Status=1&Total=1999&PayCount=1&PaymentMethod1=Cash&Code=" + entry.code;
      if (records) {
        CreateFileContents(data.transactions_path() + "/" + entry.code + ".dat", fields, false);
      }
      entry.file_sha256 = Sha256Hex(fields);
    }
    entry.previous = previous;
    text += FormatJournalLine(entry) + "\n";
    previous = entry.hash;
    if (text.size() > (1 << 22)) {
      log.Append(text, false);
      text.clear();
    }
  }
  log.Append(text, false);
  SetDurableWrites(true);
}

void BM_VerifyJournal(benchmark::State& state) {
  std::string root = bench::MakeBenchFolder("journal-verify");
  const std::string folder = root + "/data";
  FillJournal(folder, static_cast<int>(state.range(0)), 0, true);
  for (auto _ : state) {
    JournalCheck check;
    if (!VerifyJournal(folder, "", "", &check) || !check.findings.empty()) {
      state.SkipWithError("the journal did not verify");
    }
  }
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_VerifyJournal)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_XReportAfterADay(benchmark::State& state) {
  std::string root = bench::MakeBenchFolder("journal-day");
  const std::string folder = root + "/data";
  FillJournal(folder, static_cast<int>(state.range(0)), 1000, false);
  Business data(folder);
  for (auto _ : state) {
    ClosingResult x = RunClosing(data, ClosingKind::kX, std::nullopt, {}, "1");
    if (!x.ok || x.report.figures.sales != 1000) state.SkipWithError("wrong figures");
  }
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_XReportAfterADay)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace zentil
