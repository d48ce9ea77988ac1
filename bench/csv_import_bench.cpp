// Importing 100,000 item rows from a CSV file through the row loop the
// wizard and zentilctl use: into an empty catalogue, and over the shop
// folder's own 100,000 items (every row an update). Reports the peak resident
// memory, which must stay flat however long the file is (rows are streamed).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "import/csv_import.h"
#include "import/csv_import_items.h"
#include "money/business.h"
#include "money/tax_settings.h"
#include "shop_folder.h"
#include "store/table.h"

namespace zentil {
namespace {

constexpr int kRows = 100000;

// Removed with everything in it when the program ends.
struct BenchFolder {
  std::filesystem::path path;
  ~BenchFolder() { std::filesystem::remove_all(path); }
};

std::filesystem::path BenchRoot() {
  // On the disk of the working directory rather than /tmp (often memory).
  static const BenchFolder root{std::filesystem::current_path() /
                                ("zentil-csv-bench-" + std::to_string(getpid()))};
  std::filesystem::create_directories(root.path);
  return root.path;
}

// kRows lines of the shop's item codes with descriptions, prices and taxes.
const std::string& CsvFilePath() {
  static const std::string path = [] {
    std::string file = (BenchRoot() / "items.csv").string();
    std::FILE* out = std::fopen(file.c_str(), "w");
    std::fputs("Code,Description,Price,Tax\n", out);
    for (int i = 0; i < kRows; ++i) {
      // The run's own number in every description: each row changes its
      // item, also over a kept shop that an earlier run imported into.
      std::fprintf(out, "%s,\"Imported item %d, \"\"boxed\"\" (%d)\",%d.%02d,%s\n",
                   bench::ShopItemCode(i).c_str(), i, static_cast<int>(getpid()), i % 500, i % 100,
                   i % 3 == 0 ? "None" : "Default");
    }
    std::fclose(out);
    return file;
  }();
  return path;
}

long PeakRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void RunImport(benchmark::State& state, const std::string& folder_path) {
  Business folder(folder_path);
  CsvImportState import(ItemImporterInfo());
  if (import.ChooseFile(CsvFilePath())) state.SkipWithError("no CSV file");
  for (int field = 0; field < 4; ++field) import.Assign(field, field);
  if (import.CheckForImport("2")) state.SkipWithError("refused");
  ItemCsvImporter importer(folder.path(), LoadTaxSettings(folder.path()), folder.currency());
  std::atomic<bool> cancel(false);
  std::atomic<long long> last_row(0);
  const CsvProgress progress = [&last_row](long long row, long long /*rows*/) { last_row = row; };
  import.Run(importer, &cancel, progress);
  if (import.succeeded() != kRows) state.SkipWithError("rows failed");
  state.counters["rows"] = static_cast<double>(import.succeeded());
  state.counters["peak_rss_kb"] = static_cast<double>(PeakRssKb());
}

void BM_ImportNewItems(benchmark::State& state) {
  CsvFilePath();
  ::sync();
  int run = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::string folder = (BenchRoot() / ("new" + std::to_string(run++))).string();
    std::filesystem::remove_all(folder);
    state.ResumeTiming();
    RunImport(state, folder);
    state.PauseTiming();
    std::filesystem::remove_all(folder);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ImportNewItems)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// Over a shop of its own, never a kept one: the import rewrites every item.
// With `busy_disk`, another program writes 300 MB to the same disk over and
// over meanwhile, syncing each pass.
void ImportOverExistingItems(benchmark::State& state, bool busy_disk) {
  CsvFilePath();
  bench::ShopSize size;
  size.sales = 0;
  const std::string folder = (BenchRoot() / "shop").string();
  if (!bench::MakeShopFolder(folder, size)) state.SkipWithError("could not make the shop");
  // The generator writes without syncing; its writes are not the import's to flush.
  ::sync();
  {
    std::optional<bench::DiskHog> hog;
    if (busy_disk) hog.emplace((BenchRoot() / "hog").string(), 300, true);
    for (auto _ : state) RunImport(state, folder);
  }
  std::filesystem::remove_all(folder);
}
void BM_ImportOverExistingItems(benchmark::State& state) { ImportOverExistingItems(state, false); }
BENCHMARK(BM_ImportOverExistingItems)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
void BM_ImportOverExistingItemsBusyDisk(benchmark::State& state) {
  ImportOverExistingItems(state, true);
}
BENCHMARK(BM_ImportOverExistingItemsBusyDisk)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
}  // namespace zentil
