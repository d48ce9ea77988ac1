// Questions about one period of a long history: a year's transactions report,
// one month's transactions list, the day summary (fresh, and after another
// till stored a sale) and the till's start-up look for interrupted sales,
// each beside its floor, a walk of only that period's record files (open,
// read whole, close, in as many parts as the report walks). Run it on a
// folder of one year and on one of ten (make_shop_folder --sales 1000000
// --years 10): a question about a period must cost about the same in both.
//
//   ZENTIL_BENCH_SHOP=/var/tmp/shop-1m build/bench/period_bench
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "money/business.h"
#include "platform/shared_file.h"
#include "reports/report.h"
#include "sales/payment.h"
#include "sales/sale_follow_up.h"
#include "sales/transaction_list.h"
#include "sales/transaction_record.h"
#include "sales/transaction_store.h"
#include "sales/transaction_summaries.h"
#include "shop_folder.h"
#include "store/record.h"
#include "store/record_enumerator.h"
#include "store/table.h"
#include "today/day_summary.h"

namespace zentil {
namespace {

const std::string& Shop() { return bench::SharedShopFolder(); }
std::string SalesTable() { return TablePath(Shop(), kTransactionsTable); }

const ReportPeriod kYear{{2025, 1, 1}, {2025, 12, 31}};
const DayRange kMonth{{2025, 6, 1}, {2025, 6, 30}};
const ReportDay kDay{2025, 12, 15};
const StaffActor kAdministrator{"1", kAdministratorLevel, true};

// The floor of a period: its record files opened, read whole and closed, in
// the parts a report walks in.
void ReadFiles(const std::vector<std::string>& files) {
  const size_t parts = std::max<size_t>(1, std::min(WalkParts(), files.size() / 2000));
  auto walk = [&](size_t part) {
    char buffer[16384];
    for (size_t i = files.size() * part / parts; i < files.size() * (part + 1) / parts; ++i) {
      const int fd = open(files[i].c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      while (read(fd, buffer, sizeof buffer) > 0) {
      }
      close(fd);
    }
  };
  std::vector<std::thread> threads;
  for (size_t part = 1; part < parts; ++part) threads.emplace_back(walk, part);
  walk(0);
  for (std::thread& thread : threads) thread.join();
}

std::vector<std::string> FilesOf(long long first, long long last) {
  std::vector<std::string> keys = TransactionKeysInDays(SalesTable(), {first, last});
  std::sort(keys.begin(), keys.end(), TransactionCodeLess);
  for (std::string& key : keys) key = SalesTable() + "/" + key + ".dat";
  return keys;
}

void PeakMemory(benchmark::State& state) {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_YearReport(benchmark::State& state) {
  size_t rows = 0;
  for (auto _ : state) {
    Report report = BuildReport(Shop(), ReportKind::kTransactions, kYear, false);
    rows = report.data_rows;
    benchmark::DoNotOptimize(report);
  }
  state.counters["rows"] = static_cast<double>(rows);
  PeakMemory(state);
}
BENCHMARK(BM_YearReport)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

void BM_YearFloor(benchmark::State& state) {
  const std::vector<std::string> files = FilesOf(20250101, 20251231);
  for (auto _ : state) ReadFiles(files);
  state.counters["files"] = static_cast<double>(files.size());
}
BENCHMARK(BM_YearFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

void BM_MonthList(benchmark::State& state) {
  const Business folder(Shop());
  size_t rows = 0;
  for (auto _ : state) {
    TransactionList list =
        ListTransactions(folder, {TransactionListKind::kSales, kAdministrator, kMonth, ""});
    rows = list.rows.size();
    benchmark::DoNotOptimize(list);
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_MonthList)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MonthFloor(benchmark::State& state) {
  const std::vector<std::string> files = FilesOf(20250601, 20250630);
  for (auto _ : state) ReadFiles(files);
  state.counters["files"] = static_cast<double>(files.size());
}
BENCHMARK(BM_MonthFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DaySummary(benchmark::State& state) {
  int sales = 0;
  for (auto _ : state) {
    DaySummary summary = BuildDaySummary(Shop(), kDay);
    sales = summary.sales;
    benchmark::DoNotOptimize(summary);
  }
  state.counters["day_sales"] = sales;
}
BENCHMARK(BM_DaySummary)->Unit(benchmark::kMillisecond)->UseRealTime();

// Another till saved a sale of the day (its line is in the change log): the
// figures are computed again from the log's new line.
void BM_DaySummaryAfterOtherTillsSale(benchmark::State& state) {
  const std::vector<std::string> files = FilesOf(kDay.Number(), kDay.Number());
  const std::string key =
      files.front().substr(SalesTable().size() + 1, files.front().size() - SalesTable().size() - 5);
  long long n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      Record record;
      record.Open(SalesTable(), key);
      record.SetInt("BenchTouch", static_cast<int>(++n));
      (void)record.Flush();
    }
    state.ResumeTiming();
    DaySummary summary = BuildDaySummary(Shop(), kDay);
    benchmark::DoNotOptimize(summary);
  }
}
BENCHMARK(BM_DaySummaryAfterOtherTillsSale)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DayFloor(benchmark::State& state) {
  const std::vector<std::string> files = FilesOf(kDay.Number(), kDay.Number());
  for (auto _ : state) ReadFiles(files);
  state.counters["files"] = static_cast<double>(files.size());
}
BENCHMARK(BM_DayFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a till's start looks at for sales a kill interrupted (none here).
void BM_StartupInterruptedSales(benchmark::State& state) {
  const Business folder(Shop());
  for (auto _ : state) benchmark::DoNotOptimize(CompleteInterruptedSales(folder));
}
BENCHMARK(BM_StartupInterruptedSales)->Unit(benchmark::kMillisecond)->UseRealTime();

// A paid 20-line sale of items not yet sold today, so every line writes its
// usage date.
Transaction TwentyLineSale() {
  static int next_item = 0;
  const std::string items = TablePath(Shop(), kItemsTable);
  // Once every item was sold today (many runs in one day), any will do.
  static bool all_sold = false;
  auto unsold_item = [&] {
    for (int tried = 0;; ++tried) {
      const std::string code = bench::ShopItemCode(next_item++ % 100000);
      all_sold = all_sold || tried >= 100000;
      Record item;
      if (all_sold || (item.Open(items, code) &&
                       item.GetShortText("LastUsed") != DayText(DayOf(std::time(nullptr))))) {
        return code;
      }
    }
  };
  Transaction sale;
  sale.salesperson_key = "1";
  for (int i = 0; i < 20; ++i) {
    SaleLine line;
    line.code = unsold_item();
    line.description = "Line " + std::to_string(i);
    line.quantity = 1;
    line.unit_value = 250;
    sale.lines.push_back(line);
  }
  return sale;
}

PaymentOutcome CashPayment() {
  PaymentOutcome payment;
  payment.payments.push_back({"Cash", "", 1000000, ""});
  return payment;
}

// The whole of it: the sale record, its journal entry, its change-log line
// and the 20 usage dates (WaitForSaleFollowUps waits for the follow-up
// thread; with the link off the follow-up rests on the journal entry and is
// synced by the checkpoint, at most one every two seconds, which the
// checkpoint row times apart). The cashier's wait: the same sale until
// SavePaidSale returns, the follow-up drained untimed. Between sales the till
// is idle, as at a counter, so the look-up of the next sale's name has
// happened.
void PaidSales(benchmark::State& state, bool whole) {
  SetDurableWrites(true);
  Business folder(Shop());
  for (auto _ : state) {
    state.PauseTiming();
    Transaction sale = TwentyLineSale();
    const PaymentOutcome payment = CashPayment();
    state.ResumeTiming();
    if (!SavePaidSale(folder, sale, payment).ok()) state.SkipWithError("save failed");
    if (!whole) state.PauseTiming();
    WaitForSaleFollowUps();
    if (!whole) state.ResumeTiming();
  }
  FinishSaleFollowUps();
}
void BM_PaidSaleWithFollowUps(benchmark::State& state) { PaidSales(state, true); }
BENCHMARK(BM_PaidSaleWithFollowUps)->Unit(benchmark::kMillisecond)->Iterations(30)->Repetitions(3);
void BM_PaidSaleCashiersWait(benchmark::State& state) { PaidSales(state, false); }
BENCHMARK(BM_PaidSaleCashiersWait)->Unit(benchmark::kMillisecond)->Iterations(30)->Repetitions(3);

// The checkpoint that makes a sale's follow-up durable: one sync of the file
// system (the change-log line, the usage dates written in place) and the
// checkpoint file written over in place; run at most every two seconds, for
// every sale written since. Timed here after each sale, as the end of the
// program does it (which also drops the checkpoint file).
void BM_FollowUpCheckpoint(benchmark::State& state) {
  SetDurableWrites(true);
  Business folder(Shop());
  for (auto _ : state) {
    state.PauseTiming();
    Transaction sale = TwentyLineSale();
    if (!SavePaidSale(folder, sale, CashPayment()).ok()) state.SkipWithError("save failed");
    WaitForSaleFollowUps();
    state.ResumeTiming();
    FinishSaleFollowUps();
  }
}
BENCHMARK(BM_FollowUpCheckpoint)->Unit(benchmark::kMillisecond)->Iterations(30)->Repetitions(3);

// The bytes of a stored 20-line sale: one is paid to read them.
std::string StoredSaleBytes() {
  SetDurableWrites(true);
  Transaction sale = TwentyLineSale();
  std::string bytes;
  if (SavePaidSale(Business(Shop()), sale, CashPayment()).ok()) {
    const std::string path = RecordPath(SalesTable(), sale.code);
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) ReadAll(fd, &bytes);
    close(fd);
  }
  FinishSaleFollowUps();
  return bytes;
}

// Its floor: one durable write of a stored sale's bytes under a new name, as
// a sale's file is (write, fdatasync, rename to a name not yet in the folder,
// fsync of the folder). As for the sale, the new name has been looked up
// before, so the block of the folder's index it goes in is in memory. The
// files go after the run.
void DurableWrites(benchmark::State& state, bool append) {
  const std::string directory = SalesTable();
  const std::string bytes = StoredSaleBytes();
  if (bytes.empty()) state.SkipWithError("no sale could be stored");
  const std::string entry(256, 'j');
  const std::string run = std::to_string(getpid()) + "-" + std::to_string(std::time(nullptr));
  const std::string log_path = directory + "/.floor.log";
  const std::string temp = directory + "/.floor-" + run + ".tmp";
  const int log = open(log_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0660);
  std::vector<std::string> made;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string name = directory + "/.floor-" + run + "-" + std::to_string(made.size());
    struct stat st;
    stat(name.c_str(), &st);
    stat(temp.c_str(), &st);
    state.ResumeTiming();
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0660);
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) < 0 || fdatasync(fd) != 0) {
      state.SkipWithError("write failed");
    }
    close(fd);
    renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE);
    made.push_back(name);
    const int dir = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    fsync(dir);
    close(dir);
    if (append && (write(log, entry.data(), entry.size()) < 0 || fdatasync(log) != 0)) {
      state.SkipWithError("append failed");
    }
  }
  close(log);
  for (const std::string& name : made) unlink(name.c_str());
  unlink(log_path.c_str());
  state.counters["bytes"] = static_cast<double>(bytes.size());
}
void BM_OneDurableWrite(benchmark::State& state) { DurableWrites(state, false); }
BENCHMARK(BM_OneDurableWrite)->Unit(benchmark::kMillisecond)->Iterations(30)->Repetitions(3);
// The floor of the cashier's wait with the journal: that write and one
// durable append of an entry's size (write, fdatasync).
void BM_OneDurableWriteAndAppend(benchmark::State& state) { DurableWrites(state, true); }
BENCHMARK(BM_OneDurableWriteAndAppend)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30)
    ->Repetitions(3);

}  // namespace
}  // namespace zentil
