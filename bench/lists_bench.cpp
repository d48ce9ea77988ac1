// The transaction lists and refunds at shop scale: a shop folder of 100,000
// sales over one year (and 2,000 refunds against them), the sales list of
// one month and of the whole year, and bringing a sale into a refund by its
// code. The folder is made once per run, without durable writes, and listed
// once before the measured runs (that first list builds the summary files).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "money/business.h"
#include "platform/prompter.h"
#include "platform/shared_file.h"
#include "sales/refund_screen.h"
#include "sales/totals.h"
#include "sales/transaction_list.h"
#include "sales/transaction_record.h"
#include "sales/transaction_store.h"
#include "store/record.h"

namespace zentil {
namespace {

constexpr int kSales = 100000;
constexpr int kRefunds = 2000;

class SilentPrompter : public Prompter {
 public:
  int Ask(const std::string&, const std::string&, const std::vector<std::string>&,
          PromptIcon) override {
    return 0;
  }
  void Tell(const std::string&, const std::string&, PromptIcon) override {}
};

Transaction BenchSale(int n) {
  Transaction sale;
  sale.salesperson_key = std::to_string(1 + n % 5);
  sale.salesperson_name = "Clerk " + sale.salesperson_key;
  sale.status = kStatusPaid;
  for (int i = 0; i < 3; ++i) {
    SaleLine line;
    line.code = "ITEM" + std::to_string((n * 7 + i) % 500);
    line.description = "Item number " + std::to_string(i);
    line.unit_value = 199 + (n + i) % 1000;
    line.quantity = 1 + i;
    line.tax_name = "None";
    sale.lines.push_back(line);
  }
  return sale;
}

// One shop folder for the whole run: sales numbered from 10000, spread over
// 2025 (about 274 a day), with refunds against every 50th sale.
const Business& ShopFolder() {
  static Business* folder = [] {
    std::string base = std::filesystem::current_path().string() + "/lists-bench-XXXXXX";
    char* made = mkdtemp(base.data());
    std::string root = made != nullptr ? made : "/tmp";
    setenv("ZENTIL_APPDATA", (root + "/appdata").c_str(), 1);
    SetDurableWrites(false);
    auto* shop = new Business(root + "/data");
    TotalsContext context = LoadTotalsContext(shop->path());
    const std::time_t start = 1735732800;  // 2025-01-01 12:00 UTC
    for (int n = 0; n < kSales; ++n) {
      Transaction sale = BenchSale(n);
      RecomputeTotals(sale, context);
      Record record;
      record.NewWithKey(shop->transactions_path(), std::to_string(10000 + n));
      std::time_t when = start + static_cast<std::time_t>(n) * 365 * 86400 / kSales;
      WriteTransactionFields(record, sale, context.taxes, 2, when, {{"Cash", "", 5000, ""}});
      (void)record.Flush();
    }
    for (int r = 0; r < kRefunds; ++r) {
      Transaction refund = BenchSale(r * 50);
      refund.lines.resize(1);
      RecomputeTotals(refund, context);
      Record record;
      record.NewWithKey(shop->refunds_path(), "RFD" + std::to_string(1 + r));
      WriteTransactionFields(record, refund, context.taxes, 2, start + r * 3600, {});
      record.SetText(kOriginalTranKeyField, std::to_string(10000 + r * 50));
      (void)record.Flush();
    }
    // The first list builds the tables' summary files; the runs below
    // measure the lists as a till meets them afterwards, with the summaries
    // checked against every record file.
    ListTransactions(*shop, {TransactionListKind::kSales, {"1", 3, true}, std::nullopt, ""});
    ListTransactions(*shop, {TransactionListKind::kRefunds, {"1", 3, true}, std::nullopt, ""});
    return shop;
  }();
  return *folder;
}

const StaffActor kAdministrator{"1", kAdministratorLevel, true};

void BM_SalesListOneMonth(benchmark::State& state) {
  const Business& folder = ShopFolder();
  ListQuery query{TransactionListKind::kSales, kAdministrator,
                  FixedPeriodRange(kPeriodThisMonth, {2025, 6, 15}), ""};
  size_t rows = 0;
  for (auto _ : state) {
    TransactionList list = ListTransactions(folder, query);
    rows = list.rows.size();
    benchmark::DoNotOptimize(list);
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_SalesListOneMonth)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_SalesListWholeYear(benchmark::State& state) {
  const Business& folder = ShopFolder();
  ListQuery query{TransactionListKind::kSales, kAdministrator,
                  DayRange{{2025, 1, 1}, {2025, 12, 31}}, ""};
  size_t rows = 0;
  for (auto _ : state) {
    TransactionList list = ListTransactions(folder, query);
    rows = list.rows.size();
    benchmark::DoNotOptimize(list);
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_SalesListWholeYear)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_RefundBringInByCode(benchmark::State& state) {
  const Business& folder = ShopFolder();
  SilentPrompter prompter;
  int n = 0;
  for (auto _ : state) {
    RefundScreen screen(folder, prompter);
    // Every 50th sale has an earlier refund, so both paths are measured.
    screen.AddTransaction(std::to_string(10000 + (n++ * 25) % kSales));
    benchmark::DoNotOptimize(screen.refund());
  }
}
BENCHMARK(BM_RefundBringInByCode)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zentil
