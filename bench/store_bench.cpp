// Record store throughput: walking and loading a large table against a raw
// open/read/close of the same files, single opens, and saves with and without
// the disk sync.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/shared_file.h"
#include "store/record.h"
#include "store/record_enumerator.h"
#include "store/table.h"

namespace zentil {
namespace {

// Records in the benchmark table, each of kFieldCount fields.
constexpr int kRecordCount = 100000;
constexpr int kFieldCount = 30;

// The table is made once per run (in $TMPDIR) with plain writes, and removed
// at exit.
class BenchTable {
 public:
  static BenchTable& Get() {
    static BenchTable table;
    return table;
  }
  const std::string& directory() const { return directory_; }
  const std::vector<std::string>& paths() const { return paths_; }

 private:
  BenchTable() {
    // $ZENTIL_BENCH_TABLE keeps the table between runs (made when missing).
    const char* kept = std::getenv("ZENTIL_BENCH_TABLE");
    if (kept != nullptr && *kept != '\0') {
      directory_ = TablePath(kept, kTransactionsTable);
    } else {
      std::string pattern =
          (std::filesystem::temp_directory_path() / "zentil-bench-XXXXXX").string();
      root_ = mkdtemp(pattern.data());
      directory_ = TablePath(root_, kTransactionsTable);
    }
    std::vector<RecordField> fields;
    for (int f = 0; f < kFieldCount; ++f) {
      fields.push_back({"Item" + std::to_string(f) + "Description", "", false, false});
    }
    paths_.reserve(kRecordCount);
    for (int i = 1; i <= kRecordCount; ++i) {
      for (int f = 0; f < kFieldCount; ++f) {
        fields[static_cast<size_t>(f)].value =
            f % 3 == 0 ? std::to_string(i * 31 + f) : "Café au lait, large " + std::to_string(f);
      }
      std::string path = directory_ + "/" + std::to_string(10000 + i) + ".dat";
      paths_.push_back(path);
      if (root_.empty() && access(path.c_str(), F_OK) == 0) continue;
      std::string bytes = EncodeFields(fields);
      int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0660);
      if (fd < 0 || !WriteAll(fd, bytes)) std::abort();
      close(fd);
    }
  }
  ~BenchTable() {
    std::error_code ignored;
    if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
  }

  std::string root_;
  std::string directory_;
  std::vector<std::string> paths_;
};

void BM_EnumerateAndLoad(benchmark::State& state) {
  const std::string& directory = BenchTable::Get().directory();
  for (auto _ : state) {
    Record record;
    int64_t fields = 0;
    for (RecordEnumerator walk(directory, record); walk.Next();) {
      fields += static_cast<int64_t>(record.GetInt("Item0Description") != 0);
    }
    benchmark::DoNotOptimize(fields);
  }
  state.SetItemsProcessed(state.iterations() * kRecordCount);
}
BENCHMARK(BM_EnumerateAndLoad)->Unit(benchmark::kMillisecond)->MinTime(3);

// The floor: the same files opened, read whole and closed, with no locks or
// decoding, in the same directory order.
void BM_RawOpenReadClose(benchmark::State& state) {
  const std::string& directory = BenchTable::Get().directory();
  std::vector<char> buffer(16384);
  for (auto _ : state) {
    int64_t bytes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
      int fd = open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      ssize_t n;
      while ((n = read(fd, buffer.data(), buffer.size())) > 0) bytes += n;
      close(fd);
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * kRecordCount);
}
BENCHMARK(BM_RawOpenReadClose)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_OpenOneRecord(benchmark::State& state) {
  const std::string& directory = BenchTable::Get().directory();
  int i = 0;
  for (auto _ : state) {
    Record record;
    bool ok = record.Open(directory, std::to_string(10001 + i));
    benchmark::DoNotOptimize(ok);
    i = (i + 7919) % kRecordCount;
  }
}
BENCHMARK(BM_OpenOneRecord)->Unit(benchmark::kMicrosecond);

// Changes one field of a 30-field record and saves it (merge + replace).
void BM_SaveOneRecord(benchmark::State& state) {
  const std::string& directory = BenchTable::Get().directory();
  SetDurableWrites(state.range(0) != 0);
  int round = 0;
  for (auto _ : state) {
    Record record;
    record.Open(directory, "10001");
    record.SetInt("Item1Description", ++round);
    if (!record.Flush().ok()) state.SkipWithError("save failed");
  }
  SetDurableWrites(true);
}
BENCHMARK(BM_SaveOneRecord)->Arg(1)->Arg(0)->ArgName("durable")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zentil
