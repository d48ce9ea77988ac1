// The Items window on a catalogue of 100,000 items, offscreen: the time from
// opening it to its rows being in, and the time of one keystroke in its
// search ("green tea" typed a letter at a time, then erased). The fixture
// writes the items once into a throw-away data folder.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "catalogue/item_record.h"
#include "money/business.h"
#include "people/privileges.h"
#include "people/staff.h"
#include "platform/prompter.h"
#include "store/record.h"
#include "ui/catalogue/items_window.h"

namespace zentil {
namespace {

constexpr int kItems = 100000;

class SilentPrompter : public Prompter {
 public:
  int Ask(const std::string&, const std::string&, const std::vector<std::string>&,
          PromptIcon) override {
    return -1;
  }
  void Tell(const std::string&, const std::string&, PromptIcon) override {}
};

// A data folder with kItems items of about 75 bytes each, made once.
const std::string& ShopFolder() {
  static const std::string folder = [] {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("zentil-items-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(root);
    const std::string data = (root / "data").string();
    const std::filesystem::path items = ItemsTablePath(data);
    std::filesystem::create_directories(items);
    const char* words[] = {"green", "tea",   "black", "coffee", "mug",   "blue",
                           "jar",   "honey", "oat",   "rice",   "bread", "salt"};
    for (int i = 0; i < kItems; ++i) {
      const std::string code = "ITEM" + std::to_string(100000 + i);
      const std::string description = std::string(words[i % 12]) + " " + words[(i / 12) % 12] +
                                      " " + std::to_string(i % 500) + " g";
      const std::string text = EncodeFields({{kItemDescriptionField, description},
                                             {kItemValueField, std::to_string(100 + i % 9000)},
                                             {kItemDiscountField, "0"},
                                             {kItemTaxRateField, "1"}});
      std::ofstream(items / (code + ".dat"), std::ios::binary) << text;
    }
    return data;
  }();
  return folder;
}

void EnsureApplication() {
  if (QApplication::instance() != nullptr) return;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "items_window_bench";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

const StaffActor kAdmin{"1", kAdministratorLevel, true};

double ResidentMegabytes() {
  long pages = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    long size = 0;
    if (std::fscanf(statm, "%ld %ld", &size, &pages) != 2) pages = 0;
    std::fclose(statm);
  }
  return static_cast<double>(pages) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
}

// First, while the process holds nothing else: the resident memory of the
// process with the window open and loaded, in MB, beside its floor, the same
// process with a small window shown (the catalogue itself is read once).
void BM_ItemsWindowMemory(benchmark::State& state) {
  EnsureApplication();
  Business folder(ShopFolder());
  SilentPrompter prompter;
  {
    QWidget small;
    small.show();
    QTest::qWait(100);
    state.counters["floor_MB"] = ResidentMegabytes();
  }
  double megabytes = 0;
  for (auto _ : state) {
    ItemsWindow window(folder, kAdmin, prompter);
    window.show();
    QTest::qWaitFor([&window] { return !window.loading(); }, 60000);
    megabytes = ResidentMegabytes();
  }
  state.counters["resident_MB"] = megabytes;
}
BENCHMARK(BM_ItemsWindowMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_ItemsWindowOpen(benchmark::State& state) {
  EnsureApplication();
  Business folder(ShopFolder());
  SilentPrompter prompter;
  for (auto _ : state) {
    ItemsWindow window(folder, kAdmin, prompter);
    window.show();
    if (!QTest::qWaitFor([&window] { return !window.loading(); }, 60000)) {
      state.SkipWithError("the rows never came");
      break;
    }
    if (window.RowCount() != kItems) state.SkipWithError("wrong row count");
  }
  state.counters["rows"] = kItems;
}
BENCHMARK(BM_ItemsWindowOpen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ItemsWindowKeystroke(benchmark::State& state) {
  EnsureApplication();
  Business folder(ShopFolder());
  SilentPrompter prompter;
  ItemsWindow window(folder, kAdmin, prompter);
  window.show();
  QTest::qWaitFor([&window] { return !window.loading(); }, 60000);
  const QString typed = "green tea";
  size_t at = 0;
  bool erasing = false;
  for (auto _ : state) {
    // One key: the next letter of "green tea", or a backspace on the way back.
    if (!erasing) {
      QTest::keyClick(window.search_edit(), typed[static_cast<int>(at)].toLatin1());
      if (++at == static_cast<size_t>(typed.size())) erasing = true;
    } else {
      QTest::keyClick(window.search_edit(), Qt::Key_Backspace);
      if (--at == 0) erasing = false;
    }
    QApplication::processEvents();
  }
}
BENCHMARK(BM_ItemsWindowKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zentil
