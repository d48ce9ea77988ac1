// The sales screen's engine (the model behind `TransactionWindow`): the sale
// on screen with its rows, the logged-on salesperson, every command of the
// screen with its rules, questions and log lines, the window title, the
// totals and payments panels, and which commands are enabled. The desktop
// window and `zentilctl till` are thin views over it; questions and message
// boxes go through the Prompter given to it. User-interface thread.
#ifndef ZENTIL_SALES_SALE_SCREEN_H_
#define ZENTIL_SALES_SALE_SCREEN_H_

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/gift_card.h"
#include "catalogue/item_forms.h"
#include "money/business.h"
#include "money/tax_settings.h"
#include "people/customer.h"
#include "platform/field_error.h"
#include "platform/prompter.h"
#include "sales/payment.h"
#include "sales/transaction.h"
#include "sales/transaction_store.h"

namespace zentil {

// Whether every line and total of `candidate` stays within the largest amount
// money parsing accepts, so that no total, tax or stored field can wrap.
bool FitsMoneyCap(const Business& folder, Transaction candidate);

// The line of a manual item for a sale or refund holding `lines`; nullopt (the
// user told) when a line of that code but another description is there.
std::optional<SaleLine> ManualItemLine(const Business& folder, const std::vector<SaleLine>& lines,
                                       const ManualItem& item, Prompter& prompter);

// How the screen was opened: the till taking new sales, a stored sale shown
// read-only (from the transaction lists), or an administrator editing one.
enum class SaleScreenMode { kSale, kView, kEdit };

// Field identifiers of the screen's FieldErrors (the box or dialog field).
inline constexpr char kItemCodeBoxField[] = "ItemCode";
inline constexpr char kAdjustQuantityField[] = "Quantity";
inline constexpr char kAdjustDescriptionField[] = "Description";
inline constexpr char kAdjustDiscountField[] = "Discount";
inline constexpr char kAdjustPriceField[] = "Price";
inline constexpr char kShippingField[] = "Shipping";

// Quantities from this many units on are confirmed before they are used.
inline constexpr double kLargeQuantity = 10000;

// Column indices of a row.
inline constexpr int kRowColumnCount = 8;
inline constexpr int kQuantityColumn = 1;
inline constexpr int kCodeColumn = 2;
inline constexpr int kDescriptionColumn = 3;
inline constexpr int kUnitValueColumn = 4;
inline constexpr int kDiscountColumn = 5;
inline constexpr int kTaxColumn = 6;
inline constexpr int kLineTotalColumn = 7;

struct SaleRow {
  // (0) empty, (1) quantity, (2) code, (3) description, (4) unit value,
  // (5) discount, (6) tax name or "COUPON", (7) line total.
  std::array<std::string, kRowColumnCount> columns;
  bool selected = false;
};

// One row of the totals or payments panel.
struct PanelRow {
  std::string caption;
  std::string amount;

  bool operator==(const PanelRow&) const = default;
};

// The totals panel of `t`, amounts in `currency`. With `every_line` (the
// refunds window) the subtotal, coupon savings, shipping and every tax in use
// (a rate set or an amount charged) always show; otherwise only what applies:
// the subtotal beside savings, tax or shipping, and amounts other than zero.
std::vector<PanelRow> TotalsPanelRows(const Transaction& t, const TaxSettings& taxes,
                                      const CurrencyFormat& currency, bool every_line);
// The payments panel: each payment's method (with its reference) and amount.
std::vector<PanelRow> PaymentPanelRows(const Transaction& t, const CurrencyFormat& currency);

// Which commands the window offers and enables right now.
struct SaleCommands {
  bool item_entry_shown =
      false;              // "Enter Item Code:", "Add Item", "Select Item", "Select\nCustomer"
  bool add_item = false;  // also "Select Item" and "Manual Item Entry"
  bool adjust_quantity = false;  // one row selected
  bool adjust_discount = false;
  bool adjust_price_shown = false;  // administrators only
  bool adjust_price = false;
  bool delete_rows = false;  // rows selected
  bool shipping = false;
  bool gift_card_shown = false;  // AllowGiftCards
  bool gift_card = false;
  bool select_customer = false;
  bool log_on = false;
  bool log_off = false;
  bool pay = false;
  bool new_transaction = false;
  bool open_draft = false;
  bool save_as_draft = false;
  bool save_edits = false;     // edit mode only
  bool receipt_shown = false;  // "View Receipt", "Print Receipt": not for drafts
  // "Paid In...", "Paid Out...", "No Sale...": on the sales screen, with
  // someone logged on to answer for the drawer.
  bool drawer_events = false;
};

enum class AdjustKind { kQuantity, kDiscount, kPrice };

// What an adjust dialog opens with.
struct AdjustValues {
  std::string quantity_text;
  std::string description;
  std::string discount_text;
  std::string price_text;
};

class SaleScreen {
 public:
  // `folder` and `prompter` must outlive the screen.
  SaleScreen(const Business& folder, Prompter& prompter,
             SaleScreenMode mode = SaleScreenMode::kSale);

  // --- Salesperson ("Log On ..." / "Log Off") ---
  // The logon dialog's "Log On": checks the password, sets LogonStaff, makes
  // the salesperson the screen's and logs "Salesperson logged on: %s".
  std::optional<FieldError> LogOn(const std::string& key, const std::string& password);
  // Takes over a salesperson the main window already logged on (no log line).
  void SetLoggedOn(const std::string& key);
  // Asks before dropping an unfinished sale, clears the screen and logs the
  // salesperson off. False when the user kept the sale.
  bool LogOff();
  const std::string& salesperson_key() const { return staff_key_; }
  const std::string& salesperson_name() const { return staff_name_; }
  int privilege_level() const { return staff_level_; }

  // --- What the window shows ---
  SaleScreenMode mode() const { return mode_; }
  const Transaction& sale() const { return sale_; }
  // New or draft sale in sale mode with a salesperson logged on, or edit mode.
  bool Changeable() const;
  std::string Title() const;
  std::vector<SaleRow> Rows() const;
  std::vector<PanelRow> TotalsRows() const;
  std::vector<PanelRow> PaymentRows() const;
  SaleCommands Commands() const;
  std::optional<Customer> CustomerDetails() const;
  const std::vector<size_t>& selected_rows() const { return selected_; }
  void SelectRows(std::vector<size_t> rows);

  // --- Adding rows (refused silently while the sale cannot be changed) ---
  // "Add Item": a FieldError for the code box (nothing typed, or no item with
  // that code); other refusals are message boxes. The window empties the box
  // unless a FieldError came back.
  std::optional<FieldError> AddItemByCode(const std::string& text);
  // The code box at the till: a code typed while the paid sale is still shown
  // starts the next sale first (a paid sale goes without a question), so the
  // cashier can scan the next customer's items at once.
  std::optional<FieldError> EnterItemCode(const std::string& text);
  // Whether the code box takes a code although the sale cannot be changed.
  bool NextSaleStartsOnEntry() const;
  // "Select Item": each picked code with quantity 1.
  void AddItemsByCodes(const std::vector<std::string>& codes);
  // "Manual Item Entry": the dialog's checks (nullopt/FieldError as the
  // dialog shows them), then the same-code check of the screen.
  std::optional<FieldError> AddManualItem(const ManualItemForm& form);
  // "Gift Card", issuing: the dialog's checks, then the card's sale row.
  std::optional<FieldError> IssueGiftCard(const GiftCardIssueForm& form);
  // "Gift Card", checking: `*result_text` is "Gift Card Balance: %s".
  std::optional<FieldError> CheckGiftCardBalance(const std::string& code,
                                                 std::string* result_text) const;

  // --- Adjusting rows ---
  // Before an adjust dialog opens: tells why the row cannot be adjusted
  // (and returns nullopt), else returns what the dialog shows.
  std::optional<AdjustValues> BeginAdjust(AdjustKind kind, size_t row);
  std::optional<FieldError> AdjustQuantity(size_t row, const std::string& quantity_text);
  std::optional<FieldError> AdjustDiscount(size_t row, const std::string& description,
                                           const std::string& discount_text);
  std::optional<FieldError> AdjustPrice(size_t row, const std::string& description,
                                        const std::string& price_text);
  // "Delete": tells or asks, then removes. True when rows were removed.
  bool DeleteRows(const std::vector<size_t>& rows);
  // "Shipping": the dialog shows ShippingText(); 0 removes the shipping.
  std::string ShippingText() const;
  std::optional<FieldError> SetShipping(const std::string& text);
  // "Select\nCustomer": false when there is no such customer.
  bool SelectCustomer(const std::string& key);

  // --- Paying, drafts, void ---
  // "Pay...": the payment dialog's session for the sale's total with "Cash"
  // selected. Show it; when it closes confirmed call CompletePayment.
  PaymentSession BeginPayment(CardCharger* charger, GiftCardCodeAsker ask_gift_card_code);
  // Stores the paid sale with the session's outcome. False when it could not
  // be stored (the sale stays on screen unpaid).
  bool CompletePayment(const PaymentOutcome& outcome);
  // "New Transaction": asks when an unfinished sale would be lost, then
  // clears. False when the user kept the sale.
  bool NewTransaction();
  // Clears the screen without the question (after the main window asked it
  // before logging off, exiting or backing up); a draft the sale was opened
  // from is deleted.
  void Void();
  // Ends the session with nobody left to ask (a till's input ran out): an
  // unfinished sale is voided, but one opened from a draft only leaves the
  // screen, and its draft stays as it was.
  void SetAside();
  // "Save As Draft": asks, saves and clears. True when saved.
  bool SaveAsDraft();
  // Stores the sale as a draft (a new draft code, or its own draft rewritten)
  // and keeps it on screen to go on with, as an order kept open across visits.
  // False when nothing was stored.
  bool KeepAsDraft();
  // "Open Draft": the question before the list of drafts, then the chosen
  // draft, a new sale that keeps its draft stored until it is paid, saved as
  // a draft again or voided. OpenDraft is false when there is no such draft,
  // or (after a message box) when the draft cannot be read; the screen is
  // then left as it was.
  bool ConfirmOpenDraft();
  bool OpenDraft(const std::string& code);
  // "View Receipt"/"Print Receipt" of an unsaved sale: saves it as a draft
  // first so there is a record to print from. The code to print, "" if none.
  std::string EnsureStoredForReceipt();

  // --- Stored sales ---
  // Loads a stored sale (Transactions, else TransactionsDrafts) to view or,
  // in edit mode, to edit. False when there is none.
  bool LoadStored(const std::string& code);
  // "Save Edits" (edit mode): see SaveEdits of transaction_store.h.
  SaveEditsResult SaveEdits(EditPaymentCollector& payments);

 private:
  void Recompute();
  // A catalogue item or coupon as a row; a value or amount the sale cannot
  // hold is refused with a message box.
  void AddCatalogueItem(const std::string& code, double quantity);
  void AddCoupon(const std::string& code);
  void AppendRow(SaleLine line);
  void AdoptSalesperson();
  std::string DiscountText(const SaleLine& line) const;
  std::string MoneyText(Money amount) const;

  const Business& folder_;
  Prompter& prompter_;
  SaleScreenMode mode_;
  std::string staff_key_;
  std::string staff_name_;
  int staff_level_ = 0;
  Transaction sale_;
  std::vector<size_t> selected_;
};

}  // namespace zentil

#endif  // ZENTIL_SALES_SALE_SCREEN_H_
