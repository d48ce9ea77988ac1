/*
 * Stores one sample sale in the data folder and renders print previews of its receipt, first as a
 * full page and then with the small-receipt setting on, followed by the receipt option pages.
 * StoreSampleSale must run first, since ShootPreview reopens the sale by kSampleCode. SetRoll
 * writes the setting that the next preview loads, and it is put back off once the roll shot is
 * taken. The option pages are added to an options dialog and chosen by tab title.
 */
#include "ui/screenshots/receipt_screenshots.h"

#include <QPrintPreviewDialog>
#include <QTimer>
#include <ctime>

#include "money/business.h"
#include "receipts/receipt_pdf.h"
#include "receipts/receipt_settings.h"
#include "sales/transaction_record.h"
#include "sample/sample_sale.h"
#include "store/table.h"
#include "ui/options/options_dialog.h"
#include "ui/receipts/receipt_option_pages.h"
#include "ui/receipts/receipt_printing.h"
#include "ui/screenshots/screenshot_camera.h"

namespace zentil {
namespace {

// Code the sample sale is stored under, and the code ShootPreview reopens it by.
constexpr char kSampleCode[] = "10042";

// Builds a line whose discount is taken as an amount; every field not set here keeps its default.
SaleLine SampleLine(const char* code, const char* description, double quantity, Money unit,
                    const char* tax_name) {
  SaleLine line;
  line.code = code;
  line.description = description;
  line.quantity = quantity;
  line.unit_value = unit;
  line.discount_is_amount = true;
  line.tax_name = tax_name;
  return line;
}

void StoreSampleSale(const std::string& folder) {
  Record company;
  company.OpenOrNew(TablePath(folder, kMiscTable), kCompanyRecord);
  // Company details are filled in only when no name is stored, so a business set up earlier in the
  // run keeps its own.
  if (company.GetText(kCompanyNameKey).empty()) {
    company.SetText(kCompanyNameKey, "Corner Coffee & Tea");
    company.SetText(kCompanyAddressKey, "12 High Street\r\nMilltown MT 40210");
    company.SetText(kCompanyContactKey, "(555) 010-2233");
  }
  // Closing a record does not save it.
  if (!company.Flush().ok()) company.Discard();
  // Only the bananas carry the default tax.
  Transaction sale;
  sale.code = kSampleCode;
  sale.salesperson_name = "Ann Baker";
  // The lines come to 2 x 1190 + 850 + 3 x 249 = 3977 before tax, and the two payments total 2000
  // + 2500 = 4500.
  sale.lines = {SampleLine("ESP250", "Espresso beans 250 g", 2, 1190, kNoneTaxName),
                SampleLine("MUG", "Stoneware mug, blue", 1, 850, kNoneTaxName),
                SampleLine("4011", "Bananas (bunch)", 3, 249, "")};
  sale.payments = {{"Credit", "4417", 2000, ""}, {"Cash", "", 2500, ""}};
  // A fixed local time, so every run stamps the sale alike; tm_isdst of -1 lets mktime work out
  // daylight saving itself.
  std::tm rung_up = {};
  rung_up.tm_year = 2026 - 1900;
  rung_up.tm_mon = 2;
  rung_up.tm_mday = 5;
  rung_up.tm_hour = 10;
  rung_up.tm_min = 20;
  rung_up.tm_sec = 30;
  rung_up.tm_isdst = -1;
  (void)StorePaidSale(folder, sale, std::mktime(&rung_up));
}

void SetRoll(const std::string& folder, bool roll) {
  Record receipt;
  receipt.OpenOrNew(TablePath(folder, kMiscTable), kReceiptRecord);
  // Stored as 1 or 0. Each preview loads the receipt context afresh, so the value takes effect on
  // the next shot.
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
  // The lambda holds context and sale by reference. These stay valid because the dialog is
  // declared after them and is destroyed first. The preview paints through the lambda while Shoot
  // runs the event loop.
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
  // Turned off again, so the folder is left with the full-page setting.
  SetRoll(data_folder, false);

  Business business(data_folder);
  FirstButtonPrompter prompter;
  OptionsDialog dialog(business, prompter);
  AddReceiptOptionPages(dialog, business, prompter);
  const std::pair<const char*, const char*> pages[] = {
      {"Receipt", "receipt-03-options-receipt"},
      {"Receipt Printing", "receipt-04-options-receipt-printing"},
      {"Receipt Printer", "receipt-05-options-receipt-printer"}};
  // A title with no matching tab leaves the current page selected, and that page is then shot
  // under the name.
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
