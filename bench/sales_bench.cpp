// Recording a paid sale of 20 lines (sale record, stock queue and LastUsed,
// durable writes) and recomputing the totals of a 500-line sale.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "catalogue/item_record.h"
#include "money/business.h"
#include "platform/shared_file.h"
#include "sales/totals.h"
#include "sales/transaction_store.h"
#include "shop_folder.h"
#include "store/record.h"

namespace zentil {
namespace {

Transaction SaleOf(int lines) {
  Transaction sale;
  sale.salesperson_key = "1";
  sale.salesperson_name = "Bench Mark";
  for (int i = 0; i < lines; ++i) {
    SaleLine line;
    line.code = "ITEM" + std::to_string(i % 40);
    line.description = "Item number " + std::to_string(i);
    line.unit_value = 199 + i;
    line.quantity = 1 + i % 3;
    line.discount_percent = i % 5 == 0 ? 10 : 0;
    line.tax_name = i % 2 == 0 ? "Sales Tax" : "None";
    sale.lines.push_back(line);
  }
  return sale;
}

void BM_RecordPaidSale20Lines(benchmark::State& state) {
  std::string root = bench::MakeBenchFolder("sales-bench");
  SetDurableWrites(true);
  Business folder(root + "/data");
  // Seeds 40 catalogue records keyed exactly as SaleOf names its codes, so every line of the timed
  // sale finds a stored item.
  for (int i = 0; i < 40; ++i) {
    Record item;
    item.NewWithKey(ItemsTablePath(folder.path()), "ITEM" + std::to_string(i));
    item.SetText("Description", "Item");
    item.SetInt64("Value", 199);
  }
  PaymentOutcome payment;
  payment.payments.push_back({"Cash", "", 100000, ""});
  for (auto _ : state) {
    // The sale is built inside the timed loop, so building it counts in each iteration's time.
    Transaction sale = SaleOf(20);
    if (!SavePaidSale(folder, sale, payment).ok()) state.SkipWithError("save failed");
  }
  // Removes the whole bench folder, including every sale stored by the iterations.
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_RecordPaidSale20Lines)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(100)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// Times only RecomputeTotals over a 501-line sale held in memory; nothing is read or written on
// disk.
void BM_RecomputeTotals500Lines(benchmark::State& state) {
  TotalsContext context;
  context.taxes.tax_system = 1;
  context.taxes.rates = {8.25, 0, 0};
  context.taxes.default_rate = 1;
  Transaction sale = SaleOf(500);
  SaleLine coupon;
  coupon.code = "PCT";
  coupon.type = "COUPON";
  coupon.discount_percent = 5;
  // The appended coupon line of 5 percent makes the coupon part of the totals run as well as the
  // plain lines.
  sale.lines.push_back(coupon);
  for (auto _ : state) {
    benchmark::DoNotOptimize(RecomputeTotals(sale, context));
  }
}
BENCHMARK(BM_RecomputeTotals500Lines)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zentil
