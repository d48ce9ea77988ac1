/*
 * Builds refunds, either against a stored sale or from catalogue and manual items, and stores them
 * as paid. EarlierRefunds gathers the paid refunds already made against a sale; BringIn, MayReturn
 * and AdjustQuantity use it, with the sale's own lines in sale_lines_, to keep each item code to
 * what is left. Going past that needs a Yes from the salesperson and writes a log line. editable_
 * separates a refund being built from a stored refund shown by LoadStored, and Recompute only
 * works while it is set. CompleteProcess stores the refund under a new code, commits its journal
 * entry, queues stock, marks items used, then shows the stored copy read-only.
 */
#include "sales/refund_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>

#include "catalogue/item_record.h"
#include "catalogue/typed_values.h"
#include "log/activity_log.h"
#include "money/number_format.h"
#include "money/tax_settings.h"
#include "people/staff.h"
#include "platform/clock.h"
#include "platform/shared_file.h"
#include "platform/text.h"
#include "sales/numbering.h"
#include "sales/sale_journal.h"
#include "sales/sale_screen.h"
#include "sales/stock_queue.h"
#include "sales/totals.h"
#include "sales/transaction_list.h"
#include "sales/transaction_record.h"
#include "sales/transaction_store.h"
#include "sales/transaction_summaries.h"
#include "store/record.h"

namespace zentil {
namespace {

// AdjustUnitValue refuses a value equal to or above this, and prints it in its message as a bare
// integer.
constexpr Money kUnitValueLimit = 10000000000000;
// Caption of the extra row that LoadBrowseSale appends after a sale's lines when the sale has
// shipping.
constexpr char kShippingRowCaption[] = "Shipping";

// Percentages are kept as shown, to two decimals.
double AsShownPercent(double percent) {
  // Printing with %.2f and parsing the text back rounds to what the screen shows, e.g. 33.3333
  // becomes "33.33" and then 33.33.
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", percent);
  return std::strtod(text, nullptr);
}

// The two coupon types treated as percentage coupons; BeginAdjust and AdjustUnitValue refuse to
// change their value.
bool IsPercentCouponType(const std::string& type) { return type == "COUPON2" || type == "COUPON3"; }

// Codes of refunds sort by their number: RFD9 before RFD10.
bool RefundCodeBefore(const std::string& a, const std::string& b) {
  // Shorter codes come first, then plain text order, so "RFD9" (length 4) sorts before "RFD10"
  // (length 5). This only matches numeric order when the codes share a prefix and have no leading
  // zeros.
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

// Comma-separated with no spaces; an empty list gives "".
std::string Joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) {
    if (!text.empty()) text += ",";
    text += part;
  }
  return text;
}

std::string ItemLabel(const SaleLine& line) {
  // Quoted code and description, used in every message about a line.
  return "'(" + line.code + ") " + line.description + "'";
}

std::string FullyRefundedText(const SaleLine& line, const RefundedBefore& before) {
  return "The item " + ItemLabel(line) +
         " was previously fully refunded in the refund(s): " + before.refund_codes +
         ".\nDo you wish to refund the item again?";
}

// What the sale sold of an item code on all its lines; 0 for no code.
double SoldOf(const std::vector<SaleLine>& sale_lines, const std::string& code) {
  double sold = 0.0;
  for (const SaleLine& line : sale_lines) {
    if (!code.empty() && !line.IsCoupon() && line.code == code) sold += line.quantity;
  }
  return sold;
}

// Live date and time for a refund still being built; a stored refund shows its own.
std::string TodayText() { return DayText(DayOf(CurrentClock().Now())); }

std::string NowTimeText() {
  std::tm t = LocalTime(CurrentClock().Now());
  char text[48];
  std::snprintf(text, sizeof text, "%.2d:%.2d:%.2d", t.tm_hour, t.tm_min, t.tm_sec);
  return text;
}

}  // namespace

// --- Earlier refunds ---

EarlierRefunds EarlierRefunds::Of(const Business& folder, const std::string& sale_code) {
  // An empty sale code gives no earlier refunds, so an unbound refund is never checked against
  // any.
  EarlierRefunds earlier;
  if (sale_code.empty()) return earlier;
  TaxSettings taxes = LoadTaxSettings(folder.path());
  const int digits = folder.currency().currency_digits;
  // The summaries find the refunds of this sale; only those are decoded.
  for (const TransactionSummary& summary : ReadTransactionSummaries(folder.refunds_path())) {
    // The summaries are a cheap filter: only paid refunds that name this sale are opened.
    if (summary.original_key != sale_code || summary.status != kStatusPaid) continue;
    Record record;
    if (!record.Open(folder.refunds_path(), summary.code)) continue;
    // The record itself decides: it may have changed since the summary.
    if (record.GetShortText(kOriginalTranKeyField) != sale_code) continue;
    if (GetStatus(record) != kStatusPaid) continue;
    // Decoded with today's tax settings and currency digits, the same way the sale itself is read.
    Transaction stored = ReadTransaction(record, taxes, digits);
    Refund refund;
    refund.code = record.key();
    refund.lines = std::move(stored.lines);
    refund.shipping = stored.shipping;
    earlier.refunds_.push_back(std::move(refund));
  }
  // Kept in refund-number order, so the code lists built by For and Shipping read oldest first.
  std::sort(earlier.refunds_.begin(), earlier.refunds_.end(),
            [](const Refund& a, const Refund& b) { return RefundCodeBefore(a.code, b.code); });
  return earlier;
}

RefundedBefore EarlierRefunds::For(const std::string& code) const {
  // Each coupon line counts as 1 and each item line as its quantity. A refund's code is listed
  // once even when several of its lines match: lines of 2 and 1 in RFD4 give quantity 3 and codes
  // "RFD4".
  RefundedBefore result;
  std::vector<std::string> codes;
  for (const Refund& refund : refunds_) {
    bool counted = false;
    // Every line counts: a refund that brought in a sale selling the code on
    // two lines returned both.
    for (const SaleLine& line : refund.lines) {
      if (line.code != code) continue;
      result.quantity += line.IsCoupon() ? 1.0 : line.quantity;
      counted = true;
    }
    // Listed only when the refund held the code, so refund_codes names only the refunds that
    // returned it.
    if (counted) codes.push_back(refund.code);
  }
  result.refund_codes = Joined(codes);
  return result;
}

RefundedBefore EarlierRefunds::Shipping() const {
  // Only refunds that returned shipping are summed and listed, e.g. 4 in RFD2 and 3 in RFD5 give 7
  // and "RFD2,RFD5".
  RefundedBefore result;
  std::vector<std::string> codes;
  for (const Refund& refund : refunds_) {
    if (refund.shipping <= 0) continue;
    result.shipping += refund.shipping;
    codes.push_back(refund.code);
  }
  result.refund_codes = Joined(codes);
  return result;
}

// --- Browsing ---

const std::vector<std::string>& RefundLineColumns() {
  // The header order of the refund grid; the first column has no caption.
  static const std::vector<std::string> columns = {"",           "Qty",      "Item", "Description",
                                                   "Unit Value", "Discount", "Tax",  "Line Total"};
  return columns;
}

const std::vector<std::string>& BrowseSaleColumns() {
  static const std::vector<std::string> columns = {"Date", "Transaction", "Salesperson", "Amount"};
  return columns;
}

// Reads the sale into rows for the browse dialog. On a bad or unknown code it returns false and
// leaves *browse untouched.
bool LoadBrowseSale(const Business& folder, const std::string& code, BrowseSale* browse) {
  if (!IsValidKey(code)) return false;
  Record record;
  if (!record.Open(folder.transactions_path(), code)) return false;
  TaxSettings taxes = LoadTaxSettings(folder.path());
  BrowseSale result;
  result.code = code;
  result.sale = ReadTransaction(record, taxes, folder.currency().currency_digits);
  record.Close();
  const CurrencyFormat& currency = folder.currency();
  for (const SaleLine& line : result.sale.lines) {
    SaleRow row;
    row.columns[kQuantityColumn] = FormatQuantity(currency, line.quantity);
    row.columns[kCodeColumn] = line.code;
    row.columns[kDescriptionColumn] = line.description;
    row.columns[kUnitValueColumn] = FormatMoney(currency, line.unit_value);
    row.columns[kDiscountColumn] =
        line.discount_is_amount ? FormatMoney(currency, line.discount_amount)
                                : FormatPercent(currency.decimal_symbol, line.discount_percent);
    // A coupon shows its type where an item shows its tax.
    row.columns[kTaxColumn] = line.IsCoupon() ? line.type : line.tax_name;
    row.columns[kLineTotalColumn] =
        FormatMoney(currency, line.IsCoupon() && line.discount_is_amount ? -line.discount_amount
                                                                         : line.line_total);
    result.rows.push_back(std::move(row));
  }
  // The shipping row comes after every sale line, so its index equals the number of lines;
  // RefundSelected relies on this.
  if (result.sale.shipping > 0) {
    SaleRow row;
    row.columns[kQuantityColumn] = FormatQuantity(currency, 1.0);
    row.columns[kDescriptionColumn] = kShippingRowCaption;
    row.columns[kUnitValueColumn] = FormatMoney(currency, result.sale.shipping);
    row.columns[kTaxColumn] = kNoneTaxName;
    row.columns[kLineTotalColumn] = FormatMoney(currency, result.sale.shipping);
    result.rows.push_back(std::move(row));
    result.has_shipping_row = true;
  }
  *browse = std::move(result);
  return true;
}

bool RefundCodeFieldTakesKey(char32_t key, bool editable, bool focus_in_code_field) {
  // Typing lands in the refund code field only while the refund can be edited and the focus is
  // elsewhere, and only for ASCII letters and digits.
  if (!editable || focus_in_code_field) return false;
  return (key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z') || (key >= '0' && key <= '9');
}

// --- The refund ---

RefundScreen::RefundScreen(const Business& folder, Prompter& prompter)
    : folder_(folder), prompter_(prompter) {
  // Works out the totals of the empty refund at once, so the panels have figures before anything
  // is added.
  Recompute();
}

void RefundScreen::SetSalesperson(const std::string& key) {
  // staff_key_ always follows the choice, while the refund's own salesperson changes only while
  // editable, so a stored refund keeps the name it was stored with. An unknown or empty key clears
  // both.
  StaffMember member;
  staff_key_.clear();
  if (editable_) refund_.salesperson_name.clear();
  if (!key.empty() && LoadStaffMember(folder_.path(), key, &member)) {
    staff_key_ = key;
    if (editable_) refund_.salesperson_name = member.DisplayName();
  }
  if (editable_) refund_.salesperson_key = staff_key_;
}

bool RefundScreen::LoadStored(const std::string& code) {
  // Shows a stored refund read-only. The sale lines and earlier refunds are dropped because
  // nothing is checked against them while nothing can be edited.
  if (!IsValidKey(code)) return false;
  Record record;
  if (!record.Open(folder_.refunds_path(), code)) return false;
  TaxSettings taxes = LoadTaxSettings(folder_.path());
  refund_ = ReadTransaction(record, taxes, folder_.currency().currency_digits);
  bound_sale_ = record.GetShortText(kOriginalTranKeyField);
  record.Close();
  sale_lines_.clear();
  earlier_ = EarlierRefunds();
  editable_ = false;
  return true;
}

std::string RefundScreen::Title() const {
  // A refund being built, or one with no code, shows the plain title.
  if (editable_ || refund_.code.empty()) return "Refunds";
  return "Refund [" + refund_.code + "]";
}

std::string RefundScreen::MoneyText(Money amount) const {
  return FormatMoney(folder_.currency(), amount);
}

std::string RefundScreen::DiscountText(const SaleLine& line) const {
  // Also serves AddCatalogueItems as the key for merging lines, so two discounts that print the
  // same count as equal.
  if (line.discount_is_amount) return MoneyText(line.discount_amount);
  return FormatPercent(folder_.currency().decimal_symbol, line.discount_percent);
}

std::vector<SaleRow> RefundScreen::Rows() const {
  std::vector<SaleRow> rows;
  for (const SaleLine& line : refund_.lines) {
    SaleRow row;
    row.columns[kQuantityColumn] = FormatQuantity(folder_.currency(), line.quantity);
    row.columns[kCodeColumn] = line.code;
    row.columns[kDescriptionColumn] = line.description;
    row.columns[kUnitValueColumn] = MoneyText(line.unit_value);
    row.columns[kDiscountColumn] = DiscountText(line);
    // A percentage coupon shows 0 as its line total and an amount coupon shows minus its amount;
    // the coupon's effect reaches the totals panel instead.
    if (line.IsCoupon()) {
      row.columns[kTaxColumn] = line.type;
      row.columns[kLineTotalColumn] =
          MoneyText(line.discount_is_amount ? -line.discount_amount : 0);
    } else {
      row.columns[kTaxColumn] = line.tax_name;
      row.columns[kLineTotalColumn] = MoneyText(line.line_total);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<PanelRow> RefundScreen::TotalsRows() const {
  return TotalsPanelRows(refund_, LoadTaxSettings(folder_.path()), folder_.currency(), true);
}

std::vector<PanelRow> RefundScreen::PaymentRows() const {
  return PaymentPanelRows(refund_, folder_.currency());
}

// While editable the time is read again on each call, so the display moves with the clock.
std::string RefundScreen::DateText() const { return editable_ ? TodayText() : refund_.date; }

std::string RefundScreen::TimeText() const { return editable_ ? NowTimeText() : refund_.time; }

void RefundScreen::Recompute() {
  // The status is set back to new on each recompute, so a refund being built never carries a paid
  // status.
  if (!editable_) return;
  refund_.status = kStatusNew;
  RecomputeTotals(refund_, LoadTotalsContext(folder_.path()));
}

void RefundScreen::Reset() {
  // Only the lines, payments, money fields and the link to a sale are cleared; the salesperson and
  // the other fields of refund_ stay.
  refund_.code.clear();
  refund_.lines.clear();
  refund_.payments.clear();
  refund_.shipping = 0;
  refund_.change_given = 0;
  refund_.rounding_amount = 0;
  bound_sale_.clear();
  sale_lines_.clear();
  earlier_ = EarlierRefunds();
  Recompute();
}

bool RefundScreen::ConfirmVoidRefund() {
  // An empty refund is voided without a question; button 0 is "Void".
  if (refund_.lines.empty() && refund_.shipping == 0) return true;
  return prompter_.Ask("Confirm Clear Transaction",
                       "Are you sure you want to void the current transaction?  To save the "
                       "transaction, click Cancel and Process Refund.",
                       {"Void", "Cancel"}, PromptIcon::kQuestion) == 0;
}

bool RefundScreen::ClearRefund() {
  // Leaving a stored refund on show starts an empty one. The kept staff_key_ is put back on it,
  // and Reset then works out its totals.
  if (!editable_) {
    // A stored refund on show gives way to a new one without a question.
    editable_ = true;
    refund_ = Transaction();
    SetSalesperson(staff_key_);
    Reset();
    return true;
  }
  // Declining the question leaves the refund as it was and returns false.
  if (!ConfirmVoidRefund()) return false;
  Reset();
  return true;
}

// --- Bringing in a sale ---

std::optional<FieldError> RefundScreen::AddTransaction(const std::string& text) {
  // A refund on show only is left alone. An empty code gives a field error without asking
  // anything.
  if (!editable_) return std::nullopt;
  const std::string code = Trim(text);
  if (code.empty()) {
    return FieldError{kRefundCodeField, "",
                      "Please enter a valid transaction code. You can also browse for items by "
                      "clicking 'Browse Transaction' button."};
  }
  // Declining the void keeps the current refund; the code is not looked up.
  if (!ConfirmVoidRefund()) return std::nullopt;
  // The refund is cleared before the lookup, so an unknown code leaves an empty refund behind.
  Reset();
  Record record;
  if (!IsValidKey(code) || !record.Open(folder_.transactions_path(), code)) {
    prompter_.Tell("Transaction Not Found",
                   "No transaction with code '" + code +
                       "' could be found in the transaction list. You can also browse for items "
                       "by clicking 'Browse Transaction' button.",
                   PromptIcon::kError);
    return std::nullopt;
  }
  TaxSettings taxes = LoadTaxSettings(folder_.path());
  Transaction sale = ReadTransaction(record, taxes, folder_.currency().currency_digits);
  record.Close();
  // With no selection every line is offered, shipping included.
  BringIn(sale, nullptr, true);
  return std::nullopt;
}

bool RefundScreen::ConfirmBrowse() {
  // Browsing is open only while editable and once any current refund has been voided.
  if (!editable_) return false;
  return ConfirmVoidRefund();
}

// Index N, where the sale has N lines, stands for the shipping row when there is one. Any index
// past that is ignored.
bool RefundScreen::RefundSelected(const BrowseSale& browse, const std::vector<size_t>& selected) {
  if (!editable_) return false;
  std::vector<size_t> lines;
  bool shipping = false;
  for (size_t index : selected) {
    if (index < browse.sale.lines.size()) {
      lines.push_back(index);
    } else if (browse.has_shipping_row && index == browse.sale.lines.size()) {
      shipping = true;
    }
  }
  if (lines.empty() && !shipping) {
    prompter_.Tell("Error", "No items are selected.", PromptIcon::kError);
    return false;
  }
  // A selection made only of coupons has nothing for them to apply to, so it is refused. Shipping
  // on its own is allowed.
  bool only_coupons = !shipping && std::all_of(lines.begin(), lines.end(), [&](size_t i) {
    return browse.sale.lines[i].IsCoupon();
  });
  if (only_coupons) {
    prompter_.Tell("Error", "Select an item other than a coupon in order to issue a refund.",
                   PromptIcon::kError);
    return false;
  }
  // The current refund was already confirmed for voiding by ConfirmBrowse, so it is cleared here
  // with no question.
  Reset();
  BringIn(browse.sale, &lines, shipping);
  return true;
}

void RefundScreen::BringIn(const Transaction& sale, const std::vector<size_t>* selected,
                           bool shipping_selected) {
  // Binds the refund to the sale. From here MayReturn, AdjustQuantity and AdjustUnitValue compare
  // against these lines and earlier refunds.
  bound_sale_ = sale.code;
  sale_lines_ = sale.lines;
  earlier_ = EarlierRefunds::Of(folder_, sale.code);
  auto is_selected = [selected](size_t index) {
    return selected == nullptr ||
           std::find(selected->begin(), selected->end(), index) != selected->end();
  };
  // What earlier refunds returned of a code is set against the sale's lines
  // of that code in their order, so a code sold on two lines is not taken
  // as refunded twice over.
  std::map<std::string, double> not_set_against;
  // Lines are walked in sale order, with coupons handled apart from item lines.
  for (size_t i = 0; i < sale.lines.size(); ++i) {
    SaleLine line = sale.lines[i];
    if (line.IsCoupon()) {
      // An unselected coupon is dropped with a notice, so the refund is priced without it.
      if (!is_selected(i)) {
        prompter_.Tell("Refund Item",
                       "The coupon " + ItemLabel(line) +
                           " was not selected, so it will not be applied to the refund price.",
                       PromptIcon::kInformation);
        continue;
      }
      // Only amount coupons are warned about. A percentage coupon used in an earlier refund is
      // added without a word.
      if (line.discount_is_amount) {
        RefundedBefore before = earlier_.For(line.code);
        if (before.quantity > 0) {
          prompter_.Tell(
              "Coupon in Refund",
              "The coupon " + ItemLabel(line) +
                  " has already been applied in the refund(s): " + before.refund_codes +
                  ".\nYou may need to review the previous refund to see how much of the coupon "
                  "has actually been used and whether to apply it to this refund.  An applied "
                  "coupon may mean a smaller refund.",
              PromptIcon::kInformation);
        }
      }
      refund_.lines.push_back(std::move(line));
      continue;
    }
    RefundedBefore before = earlier_.For(line.code);
    // Worked case: code X sold 3 on line A and 2 on line B, with 4 returned before. Line A takes
    // min(4,3)=3 and leaves 1 open, so it counts as fully refunded; line B takes min(1,2)=1 and is
    // offered with quantity 1.
    double& open = not_set_against.try_emplace(line.code, before.quantity).first->second;
    const double returned = std::max(0.0, std::min(open, line.quantity));
    open -= returned;
    // The setting-off above runs before this test, so unselected lines still use up earlier
    // returns in order.
    if (!is_selected(i)) continue;
    if (returned > kQuantityTolerance) {
      if (line.quantity - returned <= kQuantityTolerance) {
        // The quantity in the log is what the refund would then hold of the code: the full line on
        // top of rows already added.
        const double wanted = Returning(line.code) + line.quantity;
        if (!ConfirmBeyondLeft("Refund Item", FullyRefundedText(line, before),
                               "Item code: " + line.code +
                                   "; Quantity: " + FormatQuantity(folder_.currency(), wanted) +
                                   "; Earlier refunds: " + before.refund_codes)) {
          // A No drops the line from the refund.
          continue;
        }
      } else {
        prompter_.Tell("Refund Item",
                       "The item " + ItemLabel(line) +
                           " was previously partially refunded in the refund(s): " +
                           before.refund_codes + ".\nOnly the remaining quantity will be shown.",
                       PromptIcon::kInformation);
        // Only what is left of the line is offered: 5 sold, 2 returned before gives 3.
        line.quantity -= returned;
      }
    }
    refund_.lines.push_back(std::move(line));
  }
  // Shipping follows the same three cases: none refunded before gives it all; 4 of 10 refunded
  // gives 6; all of it refunded needs a Yes to give the full amount again.
  if (sale.shipping > 0 && shipping_selected) {
    RefundedBefore before = earlier_.Shipping();
    if (before.shipping <= 0) {
      refund_.shipping = sale.shipping;
    } else if (before.shipping < sale.shipping) {
      prompter_.Tell("Refund Shipping",
                     "The shipping was previously partially refunded in the refund(s): " +
                         before.refund_codes + ".\nOnly the remaining amount will be shown.",
                     PromptIcon::kInformation);
      refund_.shipping = sale.shipping - before.shipping;
    } else if (ConfirmBeyondLeft("Refund Shipping",
                                 "The shipping was previously fully refunded in the refund(s): " +
                                     before.refund_codes +
                                     ".\nDo you wish to refund the shipping again?",
                                 "Shipping: " + MoneyText(sale.shipping) +
                                     "; Earlier refunds: " + before.refund_codes)) {
      refund_.shipping = sale.shipping;
    }
  }
  // When nothing was kept, the refund is cleared, which also drops the link to the sale.
  if (refund_.lines.empty() && refund_.shipping == 0) {
    Reset();
    return;
  }
  Recompute();
}

double RefundScreen::Returning(const std::string& code, size_t except_row) const {
  // Sums the quantity of non-coupon rows with the code. except_row is left out, which is how
  // AdjustQuantity keeps the row being changed out of the count.
  double returning = 0.0;
  for (size_t i = 0; i < refund_.lines.size(); ++i) {
    const SaleLine& line = refund_.lines[i];
    if (i != except_row && !line.IsCoupon() && line.code == code) returning += line.quantity;
  }
  return returning;
}

bool RefundScreen::MayReturn(const SaleLine& line, double wanted, double returning) {
  // An unbound refund, a coupon, or a code the sale never sold is never limited.
  if (bound_sale_.empty() || line.IsCoupon()) return true;
  const double sold = SoldOf(sale_lines_, line.code);
  // A code the sale does not have is no line of it to exceed.
  if (sold <= kQuantityTolerance) return true;
  const RefundedBefore before = earlier_.For(line.code);
  // What is left is what the sale sold less what earlier refunds returned, never below zero: sold
  // 5, returned 3 gives 2.
  const double left = std::max(0.0, sold - before.quantity);
  // It also passes when the new total is no more than what the refund already held, so lowering a
  // quantity never asks. Example: left 2 and returning 2, a wanted 3 goes on to the question.
  if (wanted <= left + kQuantityTolerance || wanted <= returning + kQuantityTolerance) return true;
  const CurrencyFormat& currency = folder_.currency();
  std::string text;
  // The question says which limit is passed: nothing refunded before, everything refunded before,
  // or only part left.
  if (before.quantity <= kQuantityTolerance) {
    text = "The item " + ItemLabel(line) + " was sold with a quantity of " +
           FormatQuantity(currency, sold) + " in the transaction " + bound_sale_ +
           ".\nDo you wish to refund more than was sold?";
  } else if (left <= kQuantityTolerance) {
    text = FullyRefundedText(line, before);
  } else {
    text = "The item " + ItemLabel(line) +
           " was previously partially refunded in the refund(s): " + before.refund_codes +
           ".\nOnly " + FormatQuantity(currency, left) + " of the " +
           FormatQuantity(currency, sold) +
           " sold is left to refund. Do you wish to refund the item again?";
  }
  std::string what = "Item code: " + line.code + "; Quantity: " + FormatQuantity(currency, wanted) +
                     "; Left: " + FormatQuantity(currency, left);
  if (!before.refund_codes.empty()) what += "; Earlier refunds: " + before.refund_codes;
  return ConfirmBeyondLeft("Refund Item", text, what);
}

bool RefundScreen::ConfirmBeyondLeft(const std::string& title, const std::string& text,
                                     const std::string& what) {
  // Only "Yes" (button 0) allows going past; each allowed case is logged as notable with the
  // sale's code.
  if (prompter_.Ask(title, text, {"Yes", "No"}, PromptIcon::kQuestion) != 0) return false;
  WriteLog("Refunding more than the sale has left. Transaction: " + bound_sale_ + "; " + what,
           kLogNotable);
  return true;
}

// --- Adding lines ---

void RefundScreen::AddCatalogueItems(const std::vector<std::string>& codes) {
  // Unknown codes are skipped without a message, and each code found adds quantity 1.
  if (!editable_) return;
  TaxSettings taxes = LoadTaxSettings(folder_.path());
  for (const std::string& code : codes) {
    ItemRecord item;
    if (!LoadItem(folder_.path(), code, &item)) continue;
    SaleLine line;
    line.code = code;
    line.description = item.description;
    line.quantity = 1.0;
    if (item.IsCoupon()) {
      // Only the value is checked: a coupon given back may have expired or
      // been used on the sale itself.
      if (item.discount < 0 || (item.IsPercentageCoupon() && item.discount > 100)) {
        prompter_.Tell("Invalid Coupon", "This coupon (" + code + "') has no funds or is invalid",
                       PromptIcon::kError);
        continue;
      }
      line.unit_value = item.value;
      // The line type is built from the item's discount type.
      line.type = "COUPON" + std::to_string(item.discount_type);
      if (item.IsPercentageCoupon()) {
        line.discount_percent = AsShownPercent(item.discount);
      } else {
        line.discount_is_amount = true;
        // The coupon's amount goes through CouponAmount with the currency's digits.
        line.discount_amount = CouponAmount(item.discount, folder_.currency().currency_digits);
      }
      // A coupon gets its own line each time and is never checked against the sale.
      refund_.lines.push_back(std::move(line));
      continue;
    }
    line.unit_value = item.value;
    line.discount_percent = AsShownPercent(item.discount);
    line.tax_name = TaxNameForCode(taxes, item.tax_code);
    const std::string discount = DiscountText(line);
    // A catalogue item merges into an existing row only when code, description, unit value,
    // discount as shown and type all match. Otherwise it opens a new row.
    auto same = std::find_if(refund_.lines.begin(), refund_.lines.end(), [&](const SaleLine& row) {
      return row.code == line.code && row.description == line.description &&
             row.unit_value == line.unit_value && DiscountText(row) == discount &&
             row.type == line.type;
    });
    const double returning = Returning(code);
    // The check uses one more than the rows already hold; a No skips this code and goes on with
    // the rest.
    if (!MayReturn(line, returning + 1.0, returning)) continue;
    if (same != refund_.lines.end()) {
      same->quantity += 1.0;
    } else {
      refund_.lines.push_back(std::move(line));
    }
  }
  Recompute();
}

std::optional<FieldError> RefundScreen::AddManualItem(const ManualItemForm& form) {
  if (!editable_) return std::nullopt;
  ManualItem item;
  // Errors in the form come back as field errors for the dialog to show.
  if (std::optional<FieldError> error =
          EnterManualItem(folder_.path(), form, folder_.currency(), &item)) {
    return error;
  }
  // An empty result from ManualItemLine ends here with nothing added.
  std::optional<SaleLine> line = ManualItemLine(folder_, refund_.lines, item, prompter_);
  if (!line) return std::nullopt;
  // As at the sale: a refund whose totals would pass the cap is refused.
  Transaction candidate = refund_;
  candidate.lines.push_back(*line);
  if (!FitsMoneyCap(folder_, std::move(candidate))) {
    return FieldError{kQuantityFormField, "", "Please enter a valid quantity."};
  }
  const double returning = Returning(line->code);
  // Checked like a catalogue item, using the line's whole quantity on top of what the refund
  // already holds of the code.
  if (!MayReturn(*line, returning + line->quantity, returning)) return std::nullopt;
  refund_.lines.push_back(std::move(*line));
  Recompute();
  return std::nullopt;
}

// --- Adjusting ---

std::optional<AdjustValues> RefundScreen::BeginAdjust(RefundAdjustKind kind, size_t row) {
  // A row past the end is ignored with no message. The returned texts fill the adjust dialog.
  if (row >= refund_.lines.size()) return std::nullopt;
  const bool quantity = kind == RefundAdjustKind::kQuantity;
  if (!editable_) {
    prompter_.Tell(
        "Editing Not Allowed",
        quantity ? "Adjusting quantity is not allowed." : "Adjusting unit value is not allowed.",
        PromptIcon::kError);
    return std::nullopt;
  }
  const SaleLine& line = refund_.lines[row];
  // Coupons have no quantity to change, only an amount coupon's value.
  if (quantity && line.IsCoupon()) {
    prompter_.Tell("Editing Not Allowed",
                   "Editing a coupon is not allowed. However, you may adjust the Unit Value for "
                   "items.",
                   PromptIcon::kError);
    return std::nullopt;
  }
  if (!quantity && IsPercentCouponType(line.type)) {
    prompter_.Tell("Error", "Adjusting discount for a coupon in percentage is not allowed.",
                   PromptIcon::kError);
    return std::nullopt;
  }
  AdjustValues values;
  values.quantity_text = FormatQuantity(folder_.currency(), line.quantity);
  values.description = line.description;
  values.discount_text = DiscountText(line);
  // For an amount coupon the value shown and edited is its discount amount, not its unit value.
  values.price_text = MoneyText(line.IsCoupon() && line.discount_is_amount ? line.discount_amount
                                                                           : line.unit_value);
  return values;
}

std::optional<FieldError> RefundScreen::AdjustQuantity(size_t row, const std::string& text) {
  // Bad rows, coupons and refunds on show are ignored with no message.
  if (row >= refund_.lines.size() || !editable_ || refund_.lines[row].IsCoupon()) {
    return std::nullopt;
  }
  std::optional<double> quantity = ParseTypedNumber(folder_.currency().decimal_symbol, Trim(text));
  // The cap is checked on a copy, so a refused quantity leaves the refund unchanged.
  Transaction candidate = refund_;
  if (quantity) candidate.lines[row].quantity = *quantity;
  // Goods come back: a quantity below zero would pay the customer less.
  if (!quantity || *quantity < 0 || !FitsMoneyCap(folder_, std::move(candidate))) {
    return FieldError{kRefundQuantityField, "", "Please enter a valid new quantity."};
  }
  SaleLine& line = refund_.lines[row];
  if (!bound_sale_.empty()) {
    // No row returns more than the sale sold of the code; above what earlier
    // refunds left of it the salesperson is asked.
    if (*quantity > SoldOf(sale_lines_, line.code) + kQuantityTolerance) {
      return FieldError{kRefundQuantityField, "",
                        "New quantity can not be more than actual sold quantity."};
    }
    // What the other rows already hold of the code. Passing others plus this row's current
    // quantity as "returning" lets a lower quantity through without a question.
    const double others = Returning(line.code, row);
    if (!MayReturn(line, others + *quantity, others + line.quantity)) return std::nullopt;
  }
  line.quantity = *quantity;
  Recompute();
  return std::nullopt;
}

std::optional<FieldError> RefundScreen::AdjustUnitValue(size_t row, const std::string& text) {
  // Percentage coupons are ignored here, as BeginAdjust refuses them.
  if (row >= refund_.lines.size() || !editable_ || IsPercentCouponType(refund_.lines[row].type)) {
    return std::nullopt;
  }
  std::optional<Money> value = ParseTypedMoney(folder_.currency(), Trim(text));
  if (!value) {
    return FieldError{kRefundUnitValueField, "",
                      "Enter a proper currency value. For description only (non charge items) "
                      "enter 0."};
  }
  if (*value < 0) return FieldError{kRefundUnitValueField, "", "The item value must be positive."};
  if (*value >= kUnitValueLimit) {
    return FieldError{
        kRefundUnitValueField, "",
        "The item value must be no more than " + std::to_string(kUnitValueLimit) + "."};
  }
  SaleLine& line = refund_.lines[row];
  const bool coupon_amount = line.IsCoupon() && line.discount_is_amount;
  if (!bound_sale_.empty()) {
    // Only the first sale line with the code is compared, so a code sold at two prices is held to
    // the first one's value.
    auto first = std::find_if(sale_lines_.begin(), sale_lines_.end(),
                              [&](const SaleLine& s) { return s.code == line.code; });
    if (first != sale_lines_.end()) {
      Money original = first->IsCoupon() && first->discount_is_amount ? first->discount_amount
                                                                      : first->unit_value;
      if (*value > original) {
        return FieldError{kRefundUnitValueField, "Error",
                          "New unit value can not be more than original unit value."};
      }
    }
  }
  // An amount coupon's edited value is its discount amount, matching what BeginAdjust showed.
  if (coupon_amount) {
    line.discount_amount = *value;
  } else {
    line.unit_value = *value;
  }
  Recompute();
  return std::nullopt;
}

bool RefundScreen::DeleteRow(size_t row) {
  // A row past the end returns false with no message; button 0 is "Delete".
  if (row >= refund_.lines.size()) return false;
  if (!editable_) {
    prompter_.Tell("Deletion Not Allowed",
                   "Deleting the item(s) not allowed from this transaction.", PromptIcon::kError);
    return false;
  }
  if (prompter_.Ask("Confirm Delete",
                    "Are you sure you want to remove the item from the transaction?",
                    {"Delete", "Cancel"}, PromptIcon::kQuestion) != 0) {
    return false;
  }
  refund_.lines.erase(refund_.lines.begin() + static_cast<std::ptrdiff_t>(row));
  Recompute();
  return true;
}

// --- Processing ---

PaymentSession RefundScreen::BeginProcess(CardCharger* charger,
                                          GiftCardCodeAsker ask_gift_card_code) {
  // Totals are worked out again so the payment session starts from the refund's current total,
  // offering cash first.
  Recompute();
  return OpenPaymentSession(folder_, refund_.totals.total, kCashMethodName, true, prompter_,
                            charger, std::move(ask_gift_card_code));
}

bool RefundScreen::CompleteProcess(const PaymentOutcome& outcome) {
  // The stock question is asked only when the inventory link is on, and is answered before
  // anything is stored.
  if (!CanProcess()) return false;
  const bool queue_stock = InventoryLinkEnabled(folder_.path()) &&
                           prompter_.Ask("Bodrell Synchronization",
                                         "Do you want to update Bodrell with the returned stock?",
                                         {"Yes, Receive Stock", "No"}, PromptIcon::kQuestion) == 0;
  TotalsContext context = LoadTotalsContext(folder_.path());
  // Processing works on a copy, so a failed store leaves refund_ as it was, still editable for
  // another try.
  Transaction refund = refund_;
  refund.status = kStatusPaid;
  refund.change_given = outcome.change;
  refund.rounding_amount = outcome.rounding;
  // The customer and the screen's payments are dropped; the payments stored are the outcome's,
  // passed to WriteTransactionFields.
  refund.customer_key.clear();
  refund.payments.clear();
  RecomputeTotals(refund, context);
  std::time_t now = CurrentClock().Now();
  Record record;
  WriteTransactionFields(record, refund, context.taxes, folder_.currency().currency_digits, now,
                         outcome.payments);
  record.Delete(kCustomerKeyField);
  // The link to the sale is stored only for a bound refund; EarlierRefunds::Of finds earlier
  // refunds through it.
  if (!bound_sale_.empty()) record.SetText(kOriginalTranKeyField, bound_sale_);
  // The refund is stored whole under a new code before the stock queue and
  // the usage dates, which a crash may lose but never the other way round.
  std::vector<RecordField> fields;
  // Fields marked deleted, such as the customer key, are not part of the stored refund.
  for (const RecordField& field : record.raw_fields()) {
    if (!field.deleted) fields.push_back(field);
  }
  // A change in this count after storing means the store met a disk warning, which is then shown
  // with the new code.
  const unsigned long long disk_warnings = DiskWarningCount();
  PendingJournalEntry journal;
  Status cause;
  const std::string code = StoreNewRefund(
      folder_, fields,
      [&](const std::string& candidate) {
        // The journal entry is begun for the code the refund is about to be stored under.
        journal = BeginTransactionEntry(folder_, kEventRefund, candidate, refund.salesperson_key,
                                        nullptr, &record);
        return true;
      },
      &cause);
  // On failure the journal entry and record are dropped, the cause is shown and logged, and the
  // refund stays on screen.
  if (code.empty()) {
    journal.Abandon();
    record.Discard();
    prompter_.Tell("Error",
                   "The refund could not be stored. Check that the data folder can be written, "
                   "then process it again.\r\n\r\nCause: " +
                       cause.ToString(),
                   PromptIcon::kError);
    WriteLog("The refund could not be stored: " + cause.ToString(), kLogError);
    return false;
  }
  // The new refund's file holds exactly the fields it was created with.
  journal.Commit(EncodeFields(fields));
  if (DiskWarningCount() != disk_warnings) TellStoredWithDiskWarning(prompter_, code, true);
  // Stock is queued from the written record as returned stock, only when the question above got a
  // Yes.
  if (queue_stock) QueueStockChanges(folder_, record, false);
  record.Discard();
  const std::string today = DayText(DayOf(now));
  std::vector<std::string> used;
  // Every row with a code, coupons included, is marked as used today.
  for (const SaleLine& line : refund.lines) {
    if (!line.code.empty()) used.push_back(line.code);
  }
  MarkItemsUsed(folder_.path(), std::move(used), today);
  Record stored;
  // The stored copy is read back so the screen shows what was written; if it cannot be opened, the
  // copy worked on here is shown under the new code.
  if (stored.Open(folder_.refunds_path(), code)) {
    refund_ = ReadTransaction(stored, context.taxes, folder_.currency().currency_digits);
    stored.Close();
  } else {
    refund_ = std::move(refund);
    refund_.code = code;
  }
  // From here the refund is read-only until ClearRefund starts a new one.
  editable_ = false;
  WriteLog("======> Refunds Processed. Refunded Amount: " + MoneyText(refund_.totals.total) +
           "     Refund Code: " + code);
  return true;
}

}  // namespace zentil
