// Reports over a year of a busy shop: 100,000 stored sales of three lines
// each in one year, every report kind built (rows and summaries), and the
// page layout of the largest one. The shop folder is made once per run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "documents/day_summary.h"
#include "documents/report.h"
#include "documents/report_layout.h"
#include "money/currency_format.h"
#include "platform/shared_file.h"
#include "sales/transaction_record.h"
#include "store/record.h"
#include "store/table.h"

namespace zentil {
namespace {

constexpr int kSales = 100000;

const std::string& ShopFolder() {
  static const std::string folder = [] {
    std::string base = std::filesystem::current_path().string() + "/report-bench-XXXXXX";
    char* made = mkdtemp(base.data());
    const std::string root = made != nullptr ? made : "/tmp";
    setenv("ZENTIL_APPDATA", (root + "/appdata").c_str(), 1);
    const std::string data = root + "/data";
    std::filesystem::create_directories(data);
    LoadCurrencyFormat(data);
    SetDurableWrites(false);
    const std::string table = TablePath(data, kTransactionsTable);
    const char* people[] = {"Ann Lee", "Bob Roe", "Cy Doe", "Di Fox"};
    const char* methods[] = {"Cash", "Card", "Cheque"};
    for (int i = 0; i < kSales; ++i) {
      Record r;
      r.NewWithKey(table, std::to_string(10000 + i));
      const int day = i % 365;
      char date[16];
      std::snprintf(date, sizeof date, "2025-%.2d-%.2d", day / 31 % 12 + 1, day % 28 + 1);
      r.SetText(kDateField, date);
      r.SetText(kTimeField, "12:00:00");
      r.SetText(kSalesPersonField, people[i % 4]);
      r.SetInt(kItemCountField, 3);
      for (int l = 0; l < 3; ++l) {
        SetItemCode(r, l, "ITEM" + std::to_string((i * 7 + l) % 5000));
        SetItemDescription(r, l, "Item number " + std::to_string((i * 7 + l) % 5000));
        SetItemQty(r, l, 1 + l);
        SetItemUnitValue(r, l, 199 + l * 100);
        SetItemDiscountType(r, l, l == 2 ? 1 : 0);
        SetItemDiscount(r, l, l == 2 ? 10.0 : 0.0);
      }
      SetTotal(r, 1500 + i % 100);
      r.SetInt64(kTaxAmountFields[0], 75);
      r.SetInt(kPayCountField, 2);
      SetPaymentMethod(r, 0, methods[i % 3]);
      SetAmountTendered(r, 0, 1000);
      SetPaymentMethod(r, 1, "Gift Card");
      SetAmountTendered(r, 1, 500 + i % 100);
      r.Flush();
    }
    SetDurableWrites(true);
    return data;
  }();
  return folder;
}

const ReportPeriod kYear{{2025, 1, 1}, {2025, 12, 31}};

void BM_BuildYearReport(benchmark::State& state) {
  const std::string& folder = ShopFolder();
  const auto kind = static_cast<ReportKind>(state.range(0));
  size_t rows = 0;
  for (auto _ : state) {
    Report report = BuildReport(folder, kind, kYear, false);
    rows = report.rows.size();
    benchmark::DoNotOptimize(report);
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_BuildYearReport)
    ->ArgName("kind")
    ->DenseRange(0, 5)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// A surface that measures like Helvetica's average advance and draws nothing:
// the layout's own cost, without a file.
class CountingSurface : public Surface {
 public:
  int PageWidth() const override { return 612; }
  int PageHeight() const override { return 792; }
  int UnitsPerInch() const override { return 72; }
  void BeginPage() override {}
  void EndPage() override {}
  void SetFont(const SurfaceFont& f) override { size_ = f.size_points; }
  void SetFillColour(double, double, double) override {}
  double MeasureText(std::string_view t) override { return t.size() * size_ * 0.55; }
  bool DrawText(double, double, std::string_view t, double) override { return !t.empty(); }
  void DrawLine(double, double, double, double) override {}
  bool DrawJpeg(const std::string&, double, double, double, double) override { return false; }

 private:
  double size_ = 12;
};

void BM_LayOutYearTransactions(benchmark::State& state) {
  const Report report = BuildReport(ShopFolder(), ReportKind::kTransactions, kYear, false);
  int pages = 0;
  for (auto _ : state) {
    CountingSurface surface;
    pages = DrawReport(surface, report, ReportMargins{});
  }
  state.counters["pages"] = pages;
}
BENCHMARK(BM_LayOutYearTransactions)->Unit(benchmark::kMillisecond)->Iterations(3);

// The main window's day summary of a busy day (with its fourteen days).
void BM_DaySummary(benchmark::State& state) {
  const std::string& folder = ShopFolder();
  for (auto _ : state) {
    DaySummary summary = BuildDaySummary(folder, ReportDay{2025, 6, 15});
    benchmark::DoNotOptimize(summary);
  }
}
BENCHMARK(BM_DaySummary)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace zentil
