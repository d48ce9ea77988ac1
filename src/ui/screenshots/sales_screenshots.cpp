/*
 * Writes sample tax settings, three items and a coupon into the business, then drives one sales
 * screen through a whole sale, shooting each dialog along the way. The shots cover refused input
 * with its balloon, the accepted value, gift cards, shipping, the customer display and a split
 * payment with change. Once the sale is paid and voided, it shows an unknown code, saves two
 * drafts, and shoots a refund payment dialog and the card details dialog. The steps depend on
 * order: the discount needs the lines added before it, and the payment dialog works on a session
 * begun after every adjustment.
 */
#include "ui/screenshots/sales_screenshots.h"

#include <QApplication>
#include <QDir>
#include <QRadioButton>
#include <memory>

#include "catalogue/item_forms.h"
#include "money/business.h"
#include "money/tax_settings.h"
#include "people/staff.h"
#include "platform/clock.h"
#include "sales/customer_display.h"
#include "sales/numbering.h"
#include "store/record.h"
#include "store/table.h"
#include "ui/common/balloon.h"
#include "ui/sales/adjust_dialogs.h"
#include "ui/sales/card_details_dialog.h"
#include "ui/sales/customer_display.h"
#include "ui/sales/gift_card_dialogs.h"
#include "ui/sales/manual_item_dialog.h"
#include "ui/sales/payment_dialog.h"
#include "ui/sales/transaction_window.h"
#include "ui/screenshots/screenshot_camera.h"

namespace zentil {
namespace {

// Sets one tax rate of 8.25 in the first slot and makes it the default. The bananas are saved with
// tax 1, the other items with 0.
void SampleData(const Business& folder) {
  TaxSettings taxes;
  taxes.tax_system = 1;
  taxes.rates[0] = 8.25;
  taxes.default_rate = kTaxSlot1;
  Record tax;
  tax.OpenOrNew(TablePath(folder.path(), kMiscTable), kTaxRecord);
  WriteTaxSettings(tax, taxes);
  (void)tax.Flush();
  tax.Close();
  Record settings;
  settings.OpenOrNew(TablePath(folder.path(), kMiscTable), kTransactionRecord);
  // Gift cards are switched on in the transaction settings before the gift card dialogs are shot.
  settings.SetText(kAllowGiftCardsField, "1");
  (void)settings.Flush();
  settings.Close();

  const struct {
    const char* code;
    const char* description;
    const char* value;
    int tax;
  } items[] = {{"4011", "Bananas (bunch)", "2.49", 1},
               {"ESP250", "Espresso beans 250 g", "11.90", 0},
               {"MUG", "Stoneware mug, blue", "8.50", 0}};
  for (const auto& item : items) {
    ItemForm form{item.code, item.description, item.value, "", item.tax};
    SaveItemForm(folder.path(), "", form, taxes, folder.currency());
  }
  // The coupon runs out 30 days (30 x 86400 seconds) after now, so it is still valid while the
  // sale is rung up.
  CouponForm coupon = NewCouponForm(CurrentClock().Now() + 30 * 86400);
  coupon.code = "SAVE2";
  coupon.description = "Two off any order";
  coupon.value_text = "2.00";
  SaveCouponForm(folder.path(), "", coupon, taxes, folder.currency(), CurrentClock().Now());
}

// Lays a window out as the user would see it before a balloon is placed.
void Settle(QWidget* widget) {
  widget->show();
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// Returns the last member not marked root, or the first member when all are root, or an empty key
// when there are none. For members root A, B and C, it gives C.
std::string SomeSalesperson(const std::string& folder) {
  std::string key;
  for (const StaffMember& member : AllStaff(folder)) {
    if (key.empty() || !member.root) key = member.key;
  }
  return key;
}

}  // namespace

int RenderSalesScreenshots(const QString& folder, const std::string& data_folder) {
  Business business(data_folder);
  SampleData(business);
  FirstButtonPrompter prompter;
  ScreenshotCamera camera(folder);

  TransactionWindow window(business, prompter);
  window.SetLoggedOn(SomeSalesperson(data_folder));
  camera.Shoot(&window, "20-sales-screen-new");
  // Shown and laid out first, so the balloon raised by adding an empty code is placed against the
  // settled window.
  Settle(&window);
  window.code_box()->clear();
  window.AddItem();
  camera.Shoot(&window, "21-sales-screen-empty-code-balloon");

  // A lower-case code, a repeated code and the coupon code are all entered as typed.
  for (const char* code : {"4011", "esp250", "4011", "MUG", "SAVE2"}) {
    window.code_box()->setText(code);
    window.AddItem();
  }
  {
    ManualItemDialog manual(
        business, ManualItemForm{},
        [&window](const ManualItemForm& form) { return window.screen().AddManualItem(form); },
        &window);
    manual.code_edit()->setText("GIFTWRAP");
    manual.description_edit()->setText("Gift wrapping");
    // "abc" is refused with a balloon for the shot. The second TrySubmit, with "1.50", adds the
    // line through the lambda.
    manual.value_edit()->setText("abc");
    Settle(&manual);
    manual.TrySubmit();
    camera.Shoot(&manual, "22-manual-item-balloon");
    manual.value_edit()->setText("1.50");
    manual.TrySubmit();
  }
  // Row 1 is selected and is the row the discount below adjusts. 150% is refused before 10% is
  // accepted.
  window.screen().SelectRows({1});
  window.Refresh();
  {
    std::optional<AdjustValues> values = window.screen().BeginAdjust(AdjustKind::kDiscount, 1);
    std::unique_ptr<SaleValueDialog> adjust(
        MakeAdjustDialog(window.screen(), AdjustKind::kDiscount, 1, *values, &window));
    adjust->value_edit()->setText("150%");
    Settle(adjust.get());
    adjust->TrySubmit();
    camera.Shoot(adjust.get(), "23-adjust-discount-balloon");
    adjust->value_edit()->setText("10%");
    adjust->TrySubmit();
  }
  {
    std::unique_ptr<SaleValueDialog> shipping(MakeShippingDialog(window.screen(), &window));
    shipping->value_edit()->setText("4.95");
    camera.Shoot(shipping.get(), "24-shipping");
    shipping->TrySubmit();
  }
  {
    GiftCardsDialog cards(window.screen(), &window);
    cards.code_edit()->setText("GC-1001");
    cards.amount_edit()->setText("25.00");
    camera.Shoot(&cards, "25-gift-cards-issue");
    // Run issues the card; the second dialog checks the balance of the same code.
    cards.Run();
    GiftCardsDialog balance(window.screen(), &window);
    balance.check_choice()->setChecked(true);
    balance.code_edit()->setText("GC-1001");
    balance.Run();
    camera.Shoot(&balance, "26-gift-cards-balance");
  }
  window.Refresh();
  camera.Shoot(&window, "27-sales-screen-sale");

  CustomerDisplay display(data_folder);
  display.Mirror(&window.screen());
  camera.Shoot(&display, "28-customer-display");
  display.hide();
  // Clears the open flag for the customer window once the display is hidden, so the data folder
  // does not keep it marked open.
  MarkCustomerWindowOpen(data_folder, false);

  {
    ApplyGiftCardDialog ask;
    ask.code_edit()->setText("GC-0042");
    camera.Shoot(&ask, "29-apply-gift-card");
  }
  // Begun only once the sale is complete, and the same session is shared with the payment dialog
  // below.
  PaymentSession session = window.screen().BeginPayment(nullptr, {});
  {
    PaymentDialog payment(session, &window);
    camera.Shoot(&payment, "30-payment");
    payment.ChooseMethod("Credit");
    payment.amount_edit()->setText("40.00");
    payment.AddPayment();
    payment.ChooseMethod("Cash");
    // A negative cash amount is refused with a balloon. 50.00 is then accepted, which gives the
    // change shot.
    payment.amount_edit()->setText("-3");
    payment.AddPayment();
    camera.Shoot(&payment, "31-payment-split-balloon");
    payment.amount_edit()->setText("50.00");
    payment.AddPayment();
    ShowBalloon(nullptr, QString());  // the refusal's balloon is gone by now
    camera.Shoot(&payment, "32-payment-change");
    payment.hide();
  }
  // The session's outcome is applied to the sale before it is shown paid, and the sale is then
  // voided.
  window.screen().CompletePayment(session.Outcome());
  window.Refresh();
  camera.Shoot(&window, "33-sales-screen-paid");
  window.screen().Void();

  // A code the catalogue does not know: said beside the box, the code kept
  // selected for the next scan.
  window.code_box()->setText("9999");
  window.AddItem();
  camera.Shoot(&window, "34-sales-screen-unknown-code");
  ShowBalloon(nullptr, QString());
  window.code_box()->clear();

  window.code_box()->setText("MUG");
  window.AddItem();
  // Two drafts are saved, one holding MUG and the other ESP250.
  window.screen().SaveAsDraft();
  window.code_box()->setText("ESP250");
  window.AddItem();
  window.screen().SaveAsDraft();
  {
    // A refund session for 1250 in cash, built apart from the sale on screen.
    PaymentSession refund = OpenPaymentSession(business, 1250, "Cash", true, prompter, nullptr, {});
    refund.ToggleKeypad();  // shows the collapsed form
    PaymentDialog dialog(refund, &window);
    camera.Shoot(&dialog, "35-payment-refund-no-keypad");
    // Toggled back once the dialog is shot, returning the session to its first keypad state.
    refund.ToggleKeypad();
  }
  {
    CardDetailsDialog card("$12.50", prompter, &window);
    card.number()->setText("4111 1111 1111 1111");
    card.provider()->setCurrentText("Visa");
    camera.Shoot(&card, "36-card-details");
  }
  window.hide();
  return camera.written();
}

}  // namespace zentil
