#include "ui/screenshots/receipt_screenshots.h"

#include <QPrintPreviewDialog>
#include <QTimer>

#include "money/business.h"
#include "receipts/receipt_pdf.h"
#include "receipts/receipt_settings.h"
#include "sales/transaction_record.h"
#include "store/table.h"
#include "ui/options/options_dialog.h"
#include "ui/receipts/receipt_option_pages.h"
#include "ui/receipts/receipt_printing.h"
#include "ui/screenshots/screenshot_camera.h"

namespace zentil {
namespace {

constexpr char kSampleCode[] = "10042";

void StoreSampleSale(const std::string& folder) {
  Record company;
  company.OpenOrNew(TablePath(folder, kMiscTable), kCompanyRecord);
  if (company.GetText(kCompanyNameKey).empty()) {
    company.SetText(kCompanyNameKey, "Corner Coffee & Tea");
    company.SetText(kCompanyAddressKey, "12 High Street\r\nMilltown MT 40210");
    company.SetText(kCompanyContactKey, "(555) 010-2233");
  }
  // Closing a record does not save it.
  if (!company.Flush().ok()) company.Discard();
  Record sale;
  sale.OpenOrNew(TablePath(folder, kTransactionsTable), kSampleCode);
  sale.SetText(kDateField, "2026-03-05");
  sale.SetText(kTimeField, "10:20:30");
  sale.SetText(kSalesPersonField, "Ann Baker");
  const struct {
    const char* code;
    const char* description;
    double quantity;
    Money unit;
    Money total;
  } lines[] = {{"ESP250", "Espresso beans 250 g", 2, 1190, 2380},
               {"MUG", "Stoneware mug, blue", 1, 850, 850},
               {"4011", "Bananas (bunch)", 3, 249, 747}};
  int index = 0;
  for (const auto& line : lines) {
    SetItemDescription(sale, index, line.description);
    SetItemQty(sale, index, line.quantity);
    SetItemCode(sale, index, line.code);
    SetItemDiscountMoney(sale, index, 0);
    SetItemDiscountType(sale, index, kLineDiscountAmount);
    SetItemUnitValue(sale, index, line.unit);
    SetItemLineTotal(sale, index, line.total);
    ++index;
  }
  sale.SetInt(kItemCountField, index);
  SetSubTotal(sale, 3977);
  sale.SetInt64(kTaxAmountFields[0], 62);
  SetTotal(sale, 4039);
  sale.SetInt(kStatusField, kStatusPaid);
  sale.SetInt(kPayCountField, 2);
  SetPaymentMethod(sale, 0, "Credit");
  SetAmountTendered(sale, 0, 2000);
  SetPaymentRef(sale, 0, "4417");
  SetPaymentMethod(sale, 1, "Cash");
  SetAmountTendered(sale, 1, 2500);
  sale.SetInt64(kChangeGivenField, 461);
  if (!sale.Flush().ok()) sale.Discard();
}

void SetRoll(const std::string& folder, bool roll) {
  Record receipt;
  receipt.OpenOrNew(TablePath(folder, kMiscTable), kReceiptRecord);
  receipt.SetInt(kSmallReceiptKey, roll ? 1 : 0);
  if (!receipt.Flush().ok()) receipt.Discard();
}

void ShootPreview(ScreenshotCamera& camera, const std::string& folder, const QString& name) {
  ReceiptContext context = LoadReceiptContext(folder);
  Record sale;
  OpenReceiptTransaction(folder, kSampleCode, false, &sale);
  QPrinter printer(QPrinter::HighResolution);
  QPrintPreviewDialog dialog(&printer);
  dialog.setWindowTitle("Receipt Preview");
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                   [&](QPrinter* target) { PrintReceiptOn(*target, context, sale, {}); });
  dialog.resize(760, 900);
  camera.Shoot(&dialog, name);
  dialog.hide();
}

}  // namespace

int RenderReceiptScreenshots(const QString& folder, const std::string& data_folder) {
  StoreSampleSale(data_folder);
  ScreenshotCamera camera(folder);
  ShootPreview(camera, data_folder, "receipt-01-preview-full-page");
  SetRoll(data_folder, true);
  ShootPreview(camera, data_folder, "receipt-02-preview-roll");
  SetRoll(data_folder, false);

  Business business(data_folder);
  FirstButtonPrompter prompter;
  OptionsDialog dialog(business, prompter);
  AddReceiptOptionPages(dialog, business, prompter);
  const std::pair<const char*, const char*> pages[] = {
      {"Receipt", "receipt-03-options-receipt"},
      {"Receipt Printing", "receipt-04-options-receipt-printing"},
      {"Receipt Printer", "receipt-05-options-receipt-printer"}};
  for (const auto& [tab, name] : pages) {
    for (int i = 0; i < dialog.tabs()->count(); ++i) {
      if (dialog.tabs()->tabText(i) == tab) dialog.tabs()->setCurrentIndex(i);
    }
    camera.Shoot(&dialog, name);
  }
  dialog.hide();
  return camera.written();
}

}  // namespace zentil
