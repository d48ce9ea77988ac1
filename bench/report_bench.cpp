// Reports over a year of the benchmarks' shop folder (100,000 sales of eight
// lines in 2025): every report kind built (rows and summaries), the page
// layout of the largest, and its PDF written whole. Goals: rows and summaries
// of any kind < 2 s, the PDF < 3 s. The shop is $ZENTIL_BENCH_SHOP when set,
// else made once in the current directory (see shop_folder.h).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "money/currency_format.h"
#include "reports/report.h"
#include "reports/report_layout.h"
#include "reports/report_pdf.h"
#include "shop_folder.h"
#include "today/day_summary.h"

namespace zentil {
namespace {

const ReportPeriod kYear{{2025, 1, 1}, {2025, 12, 31}};

const std::string& Shop() {
  static const std::string folder = [] {
    std::string made = bench::SharedShopFolder();
    LoadCurrencyFormat(made);
    return made;
  }();
  return folder;
}

void BM_BuildYearReport(benchmark::State& state) {
  const std::string& folder = Shop();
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
    ->MeasureProcessCPUTime()
    ->UseRealTime()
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
  const Report report = BuildReport(Shop(), ReportKind::kTransactions, kYear, false);
  int pages = 0;
  for (auto _ : state) {
    CountingSurface surface;
    pages = DrawReport(surface, report, ReportMargins{});
  }
  state.counters["pages"] = pages;
}
BENCHMARK(BM_LayOutYearTransactions)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(3);

// The year's transactions report (one row a sale, the longest of the kinds)
// as a PDF file, company block and all, as "Save to PDF" writes it.
void BM_WriteYearTransactionsPdf(benchmark::State& state) {
  const std::string& folder = Shop();
  const Report report = BuildReport(folder, ReportKind::kTransactions, kYear, false);
  const std::string path = std::filesystem::current_path().string() + "/report-bench-" +
                           std::to_string(getpid()) + ".pdf";
  for (auto _ : state) {
    if (WriteReportPdf(folder, report, path) != ReportPdfResult::kWritten) {
      state.SkipWithError("the PDF could not be written");
      break;
    }
  }
  std::error_code error;
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path, error));
  std::filesystem::remove(path, error);
}
BENCHMARK(BM_WriteYearTransactionsPdf)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(3);

// The main window's day summary of a busy day (with its fourteen days).
void BM_DaySummary(benchmark::State& state) {
  const std::string& folder = Shop();
  for (auto _ : state) {
    DaySummary summary = BuildDaySummary(folder, ReportDay{2025, 6, 15});
    benchmark::DoNotOptimize(summary);
  }
}
BENCHMARK(BM_DaySummary)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace zentil
