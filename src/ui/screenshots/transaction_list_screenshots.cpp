/*
 * Fills a business folder with sample staff, three paid sales, a draft and a refund tied to one
 * sale, then opens the sales, drafts and refunds lists, the refunds window and the browse dialog
 * on that data and saves a picture of each through the camera. `Line` makes one untaxed sale line;
 * `StoreSample` totals the lines with the folder's totals context and writes them as one record.
 * All samples are stored before the first window opens, so every picture sees the same data. Each
 * window lives in its own block, so it closes before the next one opens.
 */
#include "ui/screenshots/transaction_list_screenshots.h"

#include <QApplication>

#include "money/business.h"
#include "people/staff.h"
#include "platform/clock.h"
#include "sales/totals.h"
#include "sales/transaction_record.h"
#include "sales/transaction_store.h"
#include "store/record.h"
#include "store/table.h"
#include "ui/sales/browse_transactions_dialog.h"
#include "ui/sales/refunds_window.h"
#include "ui/sales/transaction_list_window.h"
#include "ui/screenshots/screenshot_camera.h"

namespace zentil {
namespace {

// `quantity` is a double, and every sample line carries the tax name "None".
SaleLine Line(const char* code, const char* description, Money unit, double quantity) {
  SaleLine line;
  line.code = code;
  line.description = description;
  line.unit_value = unit;
  line.quantity = quantity;
  line.tax_name = "None";
  return line;
}

// Writes one sample transaction into `table` under `code`. `days_ago` moves its time back in whole
// days, and a null `method` stores it with no payment. Key "1" is named Ada Owner and every other
// key Sam Clerk.
void StoreSample(const Business& folder, const std::string& table, const std::string& code,
                 const std::string& staff_key, std::vector<SaleLine> lines, int days_ago,
                 const char* method, int status) {
  Transaction sale;
  sale.salesperson_key = staff_key;
  sale.salesperson_name = staff_key == "1" ? "Ada Owner" : "Sam Clerk";
  sale.lines = std::move(lines);
  sale.status = status;
  // The context is loaded from the business for each sample. Its taxes are passed on to the
  // writer, so the stored tax fields match the totals just computed.
  TotalsContext context = LoadTotalsContext(folder.path());
  RecomputeTotals(sale, context);
  Record record;
  record.NewWithKey(table, code);
  std::vector<Payment> payments;
  // One payment covering the computed total; the raw line sum for S20001 is 249 × 2 + 850 = 1348.
  if (method != nullptr) payments.push_back({method, "", sale.totals.total, ""});
  // The time is now less `days_ago` × 86400 seconds, for example 172800 seconds earlier for
  // S20003. A failed flush just leaves that sample out of the pictures.
  WriteTransactionFields(record, sale, context.taxes, folder.currency().currency_digits,
                         CurrentClock().Now() - days_ago * 86400, payments);
  (void)record.Flush();
}

}  // namespace

int RenderTransactionListScreenshots(const QString& folder, const std::string& data_folder) {
  Business business(data_folder);
  ScreenshotCamera shooter(folder);
  FirstButtonPrompter canned;
  // A salesperson and an administrator to ring the sample sales up.
  for (const char* key : {"1", "2"}) {
    // Staff "1" and "2" are opened or created. Fields are written only when the record has no
    // first name, so an existing staff record keeps its own names and level.
    Record staff;
    staff.OpenOrNew(TablePath(business.path(), kStaffTable), key);
    if (!staff.Has(kStaffFirstNameField)) {
      // `key[0]` decides each field: '1' gives Ada Owner at administrator level, anything else
      // gives Sam Clerk as salesperson.
      staff.SetText(kStaffFirstNameField, key[0] == '1' ? "Ada" : "Sam");
      staff.SetText(kStaffLastNameField, key[0] == '1' ? "Owner" : "Clerk");
      staff.SetInt(kStaffPrivilegesField, key[0] == '1' ? kAdministratorLevel : kSalespersonLevel);
      (void)staff.Flush();
    }
  }
  // A reference into `business`, valid while `business` lives in this function.
  const std::string& sales = business.transactions_path();
  // Three paid sales today, one day back and two days back, paid by cash, credit and check.
  StoreSample(business, sales, "S20001", "2",
              {Line("4011", "Bananas (bunch)", 249, 2), Line("MUG", "Stoneware mug, blue", 850, 1)},
              0, "Cash", kStatusPaid);
  StoreSample(business, sales, "S20002", "1", {Line("ESP250", "Espresso beans 250 g", 1190, 3)}, 1,
              "Credit", kStatusPaid);
  StoreSample(business, sales, "S20003", "2", {Line("MUG", "Stoneware mug, blue", 850, 4)}, 2,
              "Check", kStatusPaid);
  // The draft gets draft status and no payment (`nullptr` method).
  StoreSample(business, business.drafts_path(), "DFT90", "2",
              {Line("4011", "Bananas (bunch)", 249, 1)}, 0, nullptr, kStatusDraft);
  // The refund is written like a sale, then reopened below to set its original-sale key, which
  // `StoreSample` has no parameter for.
  StoreSample(business, business.refunds_path(), "RFD90", "2",
              {Line("MUG", "Stoneware mug, blue", 850, 1)}, 0, "Cash", kStatusPaid);
  {
    Record refund;
    // If the refund cannot be opened it stays unlinked and the pictures show it without a sale.
    if (refund.Open(business.refunds_path(), "RFD90")) {
      refund.SetText(kOriginalTranKeyField, "S20001");
      (void)refund.Flush();
    }
  }
  // Administrator key "1", used for every list and for the browse dialog.
  const StaffActor admin{"1", kAdministratorLevel, false};

  {
    TransactionListWindow list(business, TransactionListKind::kSales, false, admin, canned);
    // Each list is waited on before its picture so the rows are loaded.
    list.WaitForLoad();
    shooter.Shoot(&list, "60-transactions-list");
  }
  {
    TransactionListWindow drafts(business, TransactionListKind::kDrafts, true, admin, canned);
    drafts.WaitForLoad();
    shooter.Shoot(&drafts, "61-drafts-picker");
  }
  {
    TransactionListWindow refunds(business, TransactionListKind::kRefunds, false, admin, canned);
    refunds.WaitForLoad();
    shooter.Shoot(&refunds, "62-refunds-list");
  }
  {
    RefundsWindow window(business, canned);
    // The refunds window runs as salesperson "2".
    window.SetLoggedOn("2");
    shooter.Shoot(&window, "63-refunds-new");
    // Typing S20001 into the code box and calling `AddTransaction` brings that sale into the new
    // refund before the second picture.
    window.code_box()->setText("S20001");
    window.AddTransaction();
    shooter.Shoot(&window, "64-refunds-sale-brought-in");
    // The browse dialog runs as administrator on the refunds window's screen, with that window as
    // parent.
    BrowseTransactionsDialog browse(business, admin, window.screen(), &window);
    browse.WaitForLoad();
    // Row 0 is whatever the model puts first; all its lines are then selected so the picture shows
    // a chosen sale.
    browse.list()->setCurrentIndex(browse.model()->index(0, 0));
    browse.SelectAllLines();
    shooter.Shoot(&browse, "65-browse-transactions");
  }
  {
    // A separate window loads the stored RFD90 so its saved state is shown apart from the one
    // built above.
    RefundsWindow stored(business, canned);
    stored.LoadStored("RFD90");
    shooter.Shoot(&stored, "66-refund-stored");
  }
  return shooter.written();
}

}  // namespace zentil
