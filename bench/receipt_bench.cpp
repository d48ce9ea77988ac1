// Writing the full-page receipt of a long sale to PDF: the time for 500 lines,
// and how far the process's peak memory rises while writing as the sale grows
// ten times longer (the writer streams each page out; what grows is the
// layout's table of the sale's rows, not the document).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "pdf/pdf_writer.h"
#include "receipts/receipt_layout.h"
#include "sales/transaction_record.h"
#include "store/record.h"

namespace zentil {
namespace {

void FillSale(Record& sale, int lines) {
  sale.SetKey("10000");
  sale.SetText(kDateField, "2026-03-05");
  sale.SetText(kTimeField, "10:20:30");
  for (int i = 0; i < lines; ++i) {
    SetItemDescription(sale, i, "Item number " + std::to_string(i));
    SetItemQty(sale, i, 1 + i % 3);
    SetItemCode(sale, i, "ITEM" + std::to_string(i % 40));
    SetItemDiscount(sale, i, i % 5 == 0 ? 10 : 0);
    SetItemDiscountType(sale, i, kLineDiscountPercent);
    SetItemUnitValue(sale, i, 199 + i);
    SetItemLineTotal(sale, i, (199 + i) * (1 + i % 3));
  }
  sale.SetInt(kItemCountField, lines);
  SetSubTotal(sale, 123456);
  sale.SetInt64(kTaxAmountFields[0], 1234);
  SetTotal(sale, 124690);
  sale.SetInt(kStatusField, kStatusPaid);
  sale.SetInt(kPayCountField, 1);
  SetPaymentMethod(sale, 0, "Cash");
  SetAmountTendered(sale, 0, 124690);
}

long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void BM_ReceiptToPdf(benchmark::State& state) {
  Record sale;
  FillSale(sale, static_cast<int>(state.range(0)));
  ReceiptContext context;  // every setting at its default
  std::string path = "/tmp/zentil-receipt-bench-" + std::to_string(getpid()) + ".pdf";
  int pages = 0;
  long before = PeakKilobytes();  // the sale record itself grows with its lines
  for (auto _ : state) {
    PdfWriter pdf(path, PdfFormatLetter());
    DrawReceipt(pdf, context, sale, {});
    pdf.Finish();
    pages = pdf.page_count();
  }
  std::remove(path.c_str());
  state.counters["pages"] = pages;
  state.counters["peak_growth_kb"] = static_cast<double>(PeakKilobytes() - before);
}
BENCHMARK(BM_ReceiptToPdf)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zentil
