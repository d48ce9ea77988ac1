// The main window's "Today" figures on the 100,000-sale shop folder (about
// 270 sales a day): a refresh when no till changed anything, a refresh after
// this program stored a sale, and a check after another till changed the
// table, each beside its floor. Wall-clock and CPU times are both given.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "shop_folder.h"
#include "store/record.h"
#include "store/table.h"
#include "today/day_index.h"
#include "today/day_summary.h"

namespace zentil {
namespace {

// A day in the middle of the shop's year, with its thirteen days before.
constexpr ReportDay kDay{2025, 6, 15};

const std::string& Shop() {
  static const std::string folder = [] {
    // The derived caches go beside the benchmark, not into the user's folder.
    const std::string appdata = std::filesystem::current_path().string() + "/summary-bench-appdata";
    setenv("ZENTIL_APPDATA", appdata.c_str(), 1);
    // The catalogue plays no part here: a small one keeps a fresh shop quick
    // to make (a kept shop under ZENTIL_BENCH_SHOP is used as it is).
    bench::ShopSize size;
    size.items = 1000;
    const std::string shop = bench::SharedShopFolder(size);
    // The first use reads every record once; the rows measure what follows.
    BuildDaySummary(shop, kDay);
    return shop;
  }();
  return folder;
}

std::string SalesTable() { return TablePath(Shop(), kTransactionsTable); }

// The table folder's time set back a minute (a new value each call), as a
// change by another till long enough ago to be trusted once checked.
void MoveFolderTime(const std::string& folder) {
  static long long step = 0;
  timespec times[2];
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = std::time(nullptr) - 60 - (++step % 30);
  times[1].tv_nsec = 0;
  utimensat(AT_FDCWD, folder.c_str(), times, 0);
}

// The records of the day, as the index lists them.
std::vector<std::string> DayFiles() {
  std::vector<std::string> files;
  const std::string table = SalesTable();
  for (const auto& [day, rows] : TransactionsByDay(table, {kDay, kDay})) {
    for (const DayIndexRow& row : rows) files.push_back(table + "/" + row.key + ".dat");
  }
  return files;
}

void ReadWhole(const std::vector<std::string>& files) {
  char buffer[16384];
  for (const std::string& file : files) {
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    while (read(fd, buffer, sizeof buffer) > 0) {
    }
    close(fd);
  }
}

// No till changed anything since the last check: the two table folders are
// looked at, the day's records read and summed.
void BM_RefreshUnchanged(benchmark::State& state) {
  MoveFolderTime(SalesTable());
  BuildDaySummary(Shop(), kDay);  // checks once after the move, then trusts the folder
  for (auto _ : state) {
    DaySummary summary = BuildDaySummary(Shop(), kDay);
    benchmark::DoNotOptimize(summary);
  }
  state.counters["day_sales"] = static_cast<double>(BuildDaySummary(Shop(), kDay).sales);
}
BENCHMARK(BM_RefreshUnchanged)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// Another till stored a sale of the day (a record saved, so the change log
// names it): the figures are computed again from the log's new line.
void BM_RefreshAfterOtherTillsSale(benchmark::State& state) {
  const std::vector<std::string> files = DayFiles();
  const std::string key = std::filesystem::path(files.front()).stem().string();
  long long n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      Record record;
      record.Open(SalesTable(), key);
      record.SetInt("BenchTouch", static_cast<int>(++n));
      if (!record.Flush().ok()) state.SkipWithError("the sale could not be changed");
    }
    state.ResumeTiming();
    DaySummary summary = BuildDaySummary(Shop(), kDay);
    benchmark::DoNotOptimize(summary);
  }
}
BENCHMARK(BM_RefreshAfterOtherTillsSale)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// Floor of both: the day's record files opened, read whole and closed.
void BM_RefreshFloor(benchmark::State& state) {
  const std::vector<std::string> files = DayFiles();
  for (auto _ : state) ReadWhole(files);
  state.counters["files"] = static_cast<double>(files.size());
}
BENCHMARK(BM_RefreshFloor)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// Another till changed the sales table: every record file is looked at again
// (its cached summary kept when the file is unchanged) before the figures.
void BM_CheckAfterOtherTill(benchmark::State& state) {
  for (auto _ : state) {
    MoveFolderTime(SalesTable());
    DaySummary summary = BuildDaySummary(Shop(), kDay);
    benchmark::DoNotOptimize(summary);
  }
}
BENCHMARK(BM_CheckAfterOtherTill)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(3);

// Floor of the check: the table folder listed and every file's status read.
void BM_CheckFloor(benchmark::State& state) {
  const std::string table = SalesTable();
  for (auto _ : state) {
    DIR* dir = opendir(table.c_str());
    long long bytes = 0;
    while (dirent* entry = readdir(dir)) {
      struct stat st;
      if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) bytes += st.st_size;
    }
    closedir(dir);
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_CheckFloor)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(3);

}  // namespace
}  // namespace zentil
