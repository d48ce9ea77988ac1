// Backup of a shop's whole data folder (100,000 sales, 20,000 items, staff and
// settings) against `cp -r` of the same tree, side by side in one run. Both
// copy with a warm cache and without a final disk sync, so the figures compare
// the copying itself. ZENTIL_BENCH_SALES changes the number of sales.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "backup/backup.h"
#include "backup/tree_copy.h"
#include "platform/paths.h"
#include "platform/shared_file.h"
#include "store/table.h"

namespace zentil {
namespace {

void WriteText(const std::string& path, const std::string& text) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0660);
  if (fd < 0) return;
  WriteAll(fd, text);
  close(fd);
}

// A sale of three lines in the record format, about 900 bytes.
std::string SaleText(int n) {
  std::string text = "Date=2026-03-05&Time=10%3A20%3A30&SalesPersonKey=1&Status=1&ItemCount=3";
  for (int line = 0; line < 3; ++line) {
    const std::string i = std::to_string(line);
    text += "&Item" + i + "Code=ITEM" + std::to_string((n * 7 + line) % 20000) + "&Item" + i +
            "Description=Sample%20item%20" + std::to_string(line) + "&Item" + i + "Qty=1.000000" +
            "&Item" + i + "UnitValue=1250&Item" + i + "Discount=0%25&Item" + i +
            "LineTotal=1250&Item" + i + "TaxCode=0";
  }
  text += "&Payment1Method=Cash&Payment1Amount=3750&Total=3750&TaxTotal=0&Note=" +
          std::string(200, 'x');
  return text;
}

// The shop folder is made once per run in $TMPDIR and removed at exit.
class ShopFolder {
 public:
  static ShopFolder& Get() {
    static ShopFolder shop;
    return shop;
  }
  const std::string& primary() const { return primary_; }
  const std::string& scratch() const { return scratch_; }

  ~ShopFolder() { RemoveTree(root_); }

 private:
  ShopFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/zentil-bk-XXXXXX";
    root_ = mkdtemp(pattern.data()) != nullptr ? pattern : "/tmp/zentil-bk";
    primary_ = JoinPath(root_, "Zentil");
    scratch_ = JoinPath(root_, "out");
    MakeSharedDirs(scratch_);
    const char* wanted = std::getenv("ZENTIL_BENCH_SALES");
    const int sales = wanted != nullptr && std::atoi(wanted) > 0 ? std::atoi(wanted) : 100000;
    const std::string transactions = TablePath(primary_, kTransactionsTable);
    for (int n = 0; n < sales; ++n) {
      WriteText(transactions + "/" + std::to_string(10000 + n) + ".dat", SaleText(n));
    }
    const std::string items = TablePath(primary_, kItemsTable);
    for (int n = 0; n < 20000; ++n) {
      WriteText(items + "/ITEM" + std::to_string(n) + ".dat",
                "Description=Sample%20item&Price=1250&TaxCode=0&LastUsed=2026-03-05&Qty=12");
    }
    const std::string staff = TablePath(primary_, kStaffTable);
    for (int n = 1; n <= 5; ++n) {
      WriteText(staff + "/" + std::to_string(n) + ".dat", "FirstName=Sam&LastName=Seller");
    }
    const std::string misc = TablePath(primary_, kMiscTable);
    for (const char* key : {"Options", "Tax", "Company", "Receipt", "Transaction"}) {
      WriteText(misc + "/" + key + ".dat", "Init=1");
    }
    TablePath(primary_, kDraftsTable);
  }

  std::string root_;
  std::string primary_;
  std::string scratch_;
};

void BM_BackupShopFolder(benchmark::State& state) {
  SetDurableWrites(false);
  ShopFolder& shop = ShopFolder::Get();
  long long files = 0;
  for (auto _ : state) {
    state.PauseTiming();
    RemoveTree(shop.scratch());
    MakeSharedDirs(shop.scratch());
    state.ResumeTiming();
    BackupResult result =
        BackUpToFolder(shop.primary(), shop.scratch(), 0, [](long long, long long) {});
    if (!result.ok) state.SkipWithError(result.message.c_str());
    files = result.report.files;
  }
  state.counters["files"] = static_cast<double>(files);
}

void BM_CpRecursive(benchmark::State& state) {
  ShopFolder& shop = ShopFolder::Get();
  const std::string command = "cp -r '" + shop.primary() + "' '" + shop.scratch() + "/copy'";
  for (auto _ : state) {
    state.PauseTiming();
    RemoveTree(shop.scratch());
    MakeSharedDirs(shop.scratch());
    state.ResumeTiming();
    if (std::system(command.c_str()) != 0) state.SkipWithError("cp -r failed");
  }
}

// Alternated, so both see the same cache and machine load.
BENCHMARK(BM_CpRecursive)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_BackupShopFolder)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_CpRecursive)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_BackupShopFolder)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
}  // namespace zentil
