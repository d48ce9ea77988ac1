// The refunds window's engine: a refund rung up against an earlier sale
// (brought in by its code or by browsing), catalogue, coupon and manual
// lines, adjustments within the sale's limits, and processing through the
// payment dialog in refund mode into a record of TransactionsRefunds. A
// stored refund is shown read-only. Questions and refusals go through the
// Prompter; dialog checks come back as FieldErrors. User-interface thread.
#ifndef ZENTIL_SALES_REFUND_SCREEN_H_
#define ZENTIL_SALES_REFUND_SCREEN_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/item_forms.h"
#include "money/business.h"
#include "platform/field_error.h"
#include "platform/prompter.h"
#include "sales/payment.h"
#include "sales/sale_screen.h"
#include "sales/transaction.h"

namespace zentil {

// Field identifiers of the refunds window's FieldErrors.
inline constexpr char kRefundCodeField[] = "TransactionCode";
inline constexpr char kRefundQuantityField[] = "Quantity";
inline constexpr char kRefundUnitValueField[] = "UnitValue";

// Within this of each other two quantities count as equal.
inline constexpr double kQuantityTolerance = 0.0000001;

// What earlier processed refunds of one sale took back of one code (every
// line with that code counts: its quantity, or 1 for a coupon) or of the
// shipping, and the codes of those refunds joined by ",".
struct RefundedBefore {
  double quantity = 0.0;
  Money shipping = 0;
  std::string refund_codes;
};

// The earlier refunds of one sale, read once so every line of the sale is
// looked up without another pass over the refunds table.
class EarlierRefunds {
 public:
  EarlierRefunds() = default;
  static EarlierRefunds Of(const Business& folder, const std::string& sale_code);
  RefundedBefore For(const std::string& code) const;
  RefundedBefore Shipping() const;

 private:
  struct Refund {
    std::string code;
    std::vector<SaleLine> lines;
    Money shipping = 0;
  };
  std::vector<Refund> refunds_;
};

// The browse window's lower list: the lines of a sale, then its shipping as
// a row "Shipping" with tax "None" when it has any.
struct BrowseSale {
  std::string code;
  Transaction sale;
  std::vector<SaleRow> rows;
  bool has_shipping_row = false;
};
// False when no sale has that code.
bool LoadBrowseSale(const Business& folder, const std::string& code, BrowseSale* browse);
// Column captions of the refund lines (also the browse window's lines).
const std::vector<std::string>& RefundLineColumns();
// Column captions of the browse window's sales list.
const std::vector<std::string>& BrowseSaleColumns();

// Whether a key typed while the window has the focus elsewhere goes into the
// transaction-code field: letters A-Z, a-z and digits, in a new refund.
bool RefundCodeFieldTakesKey(char32_t key, bool editable, bool focus_in_code_field);

// The help the window's help button shows.
inline constexpr char kRefundsHelpTitle[] = "Refunds Help";
inline constexpr char kRefundsHelpText[] =
    "Type or scan the receipt's transaction code and press Enter to bring in the sale, or "
    "click 'Browse Transaction' to pick items from past sales. Add catalogue or manual items, "
    "adjust quantities and unit values, then click 'Process Refund' to pay the refund back.";

// The tool tips of the window's buttons, by caption.
struct RefundButton {
  const char* caption;
  const char* tip;
};
inline constexpr RefundButton kRefundButtons[] = {
    {"Add Transaction", "Add all items to the refund list from the entered transaction."},
    {"Browse Transaction", "Browse past transactions for items to refund."},
    {"Select Item", "Select and add item(s) from the items list."},
    {"Manual Item Entry", "Manually enter an item to refund."},
    {"Adjust Quantity", "Adjust the quantity of the selected item."},
    {"Adjust Unit Value", "Adjust the unit value of the selected item."},
    {"Process Refund", "Process the refund for the listed items."},
    {"Clear", "Clear to process a new refund."},
    {"Print Receipt", "Print the receipt for this refund."},
    {"View Receipt", "View the receipt for this refund."},
    {"Help", "Open help manual for refunds."},
};

enum class RefundAdjustKind { kQuantity, kUnitValue };

class RefundScreen {
 public:
  // A new, editable refund. `folder` and `prompter` must outlive the screen.
  RefundScreen(const Business& folder, Prompter& prompter);

  // The salesperson whose name the refund records.
  void SetSalesperson(const std::string& key);
  const std::string& salesperson_name() const { return refund_.salesperson_name; }
  // Shows a stored refund read-only. False when there is none.
  bool LoadStored(const std::string& code);

  bool editable() const { return editable_; }
  // "Refunds" for a new refund, "Refund [%s]" for a stored one.
  std::string Title() const;
  const std::string& code() const { return refund_.code; }
  const std::string& bound_sale() const { return bound_sale_; }
  const Transaction& refund() const { return refund_; }
  std::vector<SaleRow> Rows() const;
  std::vector<PanelRow> TotalsRows() const;
  std::vector<PanelRow> PaymentRows() const;
  // The date and time labels: the stored refund's, else now.
  std::string DateText() const;
  std::string TimeText() const;
  bool CanProcess() const { return editable_ && !refund_.lines.empty(); }

  // "Add Transaction" with the code field's text. A FieldError for an empty
  // field; other refusals are message boxes. The window empties the field
  // unless a FieldError came back.
  std::optional<FieldError> AddTransaction(const std::string& text);
  // "Browse Transaction" may start: asks to void a refund that has lines.
  bool ConfirmBrowse();
  // "Refund Selected" in the browse window with rows of `browse` selected.
  // True when the browse window closes (the lines were brought in).
  bool RefundSelected(const BrowseSale& browse, const std::vector<size_t>& selected);
  // The items window in picker mode: each code once with quantity 1. Every
  // way of adding or raising a line asks before the refund returns more of
  // a code of the bound sale than that sale has left after earlier refunds.
  void AddCatalogueItems(const std::vector<std::string>& codes);
  // "Manual Item Entry".
  std::optional<FieldError> AddManualItem(const ManualItemForm& form);

  // Before an adjust dialog opens: tells why the row cannot be adjusted
  // (and returns nullopt), else returns what the dialog shows.
  std::optional<AdjustValues> BeginAdjust(RefundAdjustKind kind, size_t row);
  // A quantity above the row's sold quantity is refused; one that returns
  // more of the code than the sale has left asks first (No keeps the row).
  std::optional<FieldError> AdjustQuantity(size_t row, const std::string& text);
  std::optional<FieldError> AdjustUnitValue(size_t row, const std::string& text);
  // "Delete" in the row menu: tells or asks. True when the row was removed.
  bool DeleteRow(size_t row);
  // The clear button: asks when the refund has lines, then starts a new one.
  bool ClearRefund();

  // "Process Refund": the payment dialog's session in refund mode for the
  // refund total with "Cash" selected. Show it; when it closes confirmed
  // call CompleteProcess.
  PaymentSession BeginProcess(CardCharger* charger, GiftCardCodeAsker ask_gift_card_code);
  // Stores the refund with the session's outcome. False when it could not
  // be stored (the refund stays editable).
  bool CompleteProcess(const PaymentOutcome& outcome);

 private:
  bool ConfirmVoidRefund();
  void Reset();
  void BringIn(const Transaction& sale, const std::vector<size_t>* selected,
               bool shipping_selected);
  // How much of `code` the item rows of the refund return, leaving out `row`.
  double Returning(const std::string& code, size_t except_row = SIZE_MAX) const;
  // Whether the refund may return `wanted` of `line`'s code in all: yes when
  // that is no more than the bound sale has left of it after earlier refunds
  // or no more than `returning` now; otherwise asks, and logs a yes.
  bool MayReturn(const SaleLine& line, double wanted, double returning);
  // "Yes" to returning more than is left, with the log line that records it.
  bool ConfirmBeyondLeft(const std::string& title, const std::string& text,
                         const std::string& what);
  void Recompute();
  std::string MoneyText(Money amount) const;
  std::string DiscountText(const SaleLine& line) const;

  const Business& folder_;
  Prompter& prompter_;
  bool editable_ = true;
  std::string staff_key_;
  Transaction refund_;
  std::string bound_sale_;
  // The bound sale's lines and its earlier refunds, for the limits while the
  // window is open.
  std::vector<SaleLine> sale_lines_;
  EarlierRefunds earlier_;
};

}  // namespace zentil

#endif  // ZENTIL_SALES_REFUND_SCREEN_H_
