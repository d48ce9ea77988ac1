/*
 * Drives the sale window. It holds the transaction on screen (sale_), the selected rows and the
 * logged-on salesperson, and turns typed or scanned input into lines, adjustments, shipping,
 * payments and drafts. Most changes are first tried on a copy through FitsMoneyCap, which refuses
 * any line, shipping or recomputed total beyond kMaxParsedMoney; only then is sale_ changed and
 * its totals recomputed. Changeable decides from the mode, the paid status and the staff level
 * whether edits go through, and Commands derives the enabled commands from the same state. Paying,
 * voiding, drafts and stored sales are handed to sales helpers, after which the screen clears its
 * selection and recomputes.
 */
#include "sales/sale_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "catalogue/coupon_check.h"
#include "catalogue/item_record.h"
#include "catalogue/typed_values.h"
#include "journal/journal.h"
#include "log/activity_log.h"
#include "money/number_format.h"
#include "money/tax_settings.h"
#include "people/logon.h"
#include "people/staff.h"
#include "platform/clock.h"
#include "platform/shared_file.h"
#include "platform/text.h"
#include "platform/utf16.h"
#include "sales/numbering.h"
#include "sales/pending_payment.h"
#include "sales/transaction_record.h"

namespace zentil {
namespace {

// Descriptions are compared and kept to the length of the screen's fields.
constexpr size_t kDescriptionLimit = 259;
// Prices must stay below this many minor units.
constexpr Money kPriceLimit = 10000000000000;
// A catalogue row the sale cannot hold: the box's title and the quantity text.
constexpr char kRefusalTitle[] = "Error";
// Also shown when a merged or added line would push a total past the money cap.
constexpr char kBadQuantity[] = "Please enter a valid quantity.";

// Cuts by UTF-16 units, as the screen's fields count them, not by bytes.
std::string Cut(const std::string& text, size_t length) {
  return std::string(CutToUtf16Units(text, length));
}

// Percentages are kept as the screen shows them, to two decimals, so the
// arithmetic reads what the salesperson sees.
double AsShownPercent(double percent) {
  // For example 7.5 prints as 7.50 and reads back as 7.5, and 33.3333 comes back as 33.33.
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", percent);
  return std::strtod(text, nullptr);
}

// Fixed notation with six decimals, so a quantity of 2 is logged as 2.000000.
std::string FormatF(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%f", value);
  return text;
}

}  // namespace

SaleScreen::SaleScreen(const Business& folder, Prompter& prompter, SaleScreenMode mode)
    : folder_(folder), prompter_(prompter), mode_(mode) {}

std::string SaleScreen::MoneyText(Money amount) const {
  return FormatMoney(folder_.currency(), amount);
}

// --- Salesperson ---

std::optional<FieldError> SaleScreen::LogOn(const std::string& key, const std::string& password) {
  // A failed logon returns its field error and leaves the current salesperson as it was.
  LogonResult result = TryLogon(folder_.path(), key, password);
  if (result.error) return result.error;
  SetLoggedOn(result.key);
  LogSalespersonLoggedOn(staff_name_);
  return std::nullopt;
}

// An empty key, or one whose staff record cannot be loaded, logs everyone off: key and name are
// cleared and the level drops to kNobody, which makes Changeable false in sale mode.
void SaleScreen::SetLoggedOn(const std::string& key) {
  StaffMember member;
  if (!key.empty() && LoadStaffMember(folder_.path(), key, &member)) {
    staff_key_ = key;
    staff_name_ = member.DisplayName();
    staff_level_ = member.privileges;
  } else {
    staff_key_.clear();
    staff_name_.clear();
    staff_level_ = kNobody;
  }
  // The journal takes the new salesperson, possibly empty, before the unstored sale adopts it.
  SetJournalSalesperson(staff_key_);
  AdoptSalesperson();
}

// A sale not yet stored is rung up by whoever is logged on.
void SaleScreen::AdoptSalesperson() {
  // A sale that already has a code keeps the salesperson it was rung up by.
  if (mode_ != SaleScreenMode::kSale || !sale_.code.empty()) return;
  sale_.salesperson_key = staff_key_;
  sale_.salesperson_name = staff_name_;
}

bool SaleScreen::LogOff() {
  // In sale mode logging off voids the sale on screen once the salesperson confirms; declining
  // returns false and keeps them logged on.
  if (mode_ == SaleScreenMode::kSale) {
    if (!ConfirmVoid(sale_, prompter_)) return false;
    VoidSale(folder_, sale_, Changeable());
    sale_.customer_key.clear();
    selected_.clear();
  }
  if (!staff_name_.empty()) LogSalespersonLoggedOff(staff_name_);
  SetLoggedOn("");
  // Recomputed after the logoff, with the lowered privileges.
  RecomputeSaleTotals(folder_, sale_, Changeable());
  return true;
}

// --- What the window shows ---

bool SaleScreen::Changeable() const {
  // Edit mode always allows changes, and modes other than edit and sale never do. A sale needs an
  // unpaid status and a salesperson or administrator logged on.
  if (mode_ == SaleScreenMode::kEdit) return true;
  return mode_ == SaleScreenMode::kSale && sale_.status != kStatusPaid &&
         (staff_level_ == kSalespersonLevel || staff_level_ == kAdministratorLevel);
}

std::string SaleScreen::Title() const {
  // An unstored sale is New in every mode; otherwise only view mode tells drafts apart from other
  // stored transactions.
  if (sale_.code.empty()) return "New Transaction";
  if (mode_ != SaleScreenMode::kView) return "Edit Transaction [" + sale_.code + "]";
  if (sale_.status == kStatusDraft) return "Draft Transaction [" + sale_.code + "]";
  return "Transaction [" + sale_.code + "]";
}

std::string SaleScreen::DiscountText(const SaleLine& line) const {
  if (line.discount_is_amount) return MoneyText(line.discount_amount);
  return FormatPercent(folder_.currency().decimal_symbol, line.discount_percent);
}

std::vector<SaleRow> SaleScreen::Rows() const {
  std::vector<SaleRow> rows;
  for (size_t i = 0; i < sale_.lines.size(); ++i) {
    const SaleLine& line = sale_.lines[i];
    SaleRow row;
    row.columns[kQuantityColumn] = FormatQuantity(folder_.currency(), line.quantity);
    row.columns[kCodeColumn] = line.code;
    row.columns[kDescriptionColumn] = line.description;
    row.columns[kUnitValueColumn] = MoneyText(line.unit_value);
    row.columns[kDiscountColumn] = DiscountText(line);
    // A coupon line shows its type in the tax column.
    if (line.IsCoupon()) {
      row.columns[kTaxColumn] = line.type;
      // What the coupon takes off, for show only: the amount, or the
      // percentage of the current subtotal.
      Money shown = 0;
      if (line.discount_is_amount) {
        shown = -line.discount_amount;
      } else if (line.type == kCouponLineType) {
        // Example: a 10% coupon with a subtotal of 2500 shows -250. A percentage line whose type
        // is not kCouponLineType shows 0.
        shown = TruncateToMoney(
            -(line.discount_percent * 0.01 * static_cast<double>(sale_.totals.sub_total)));
      }
      row.columns[kLineTotalColumn] = MoneyText(shown);
    } else {
      row.columns[kTaxColumn] = line.tax_name;
      row.columns[kLineTotalColumn] = MoneyText(line.line_total);
    }
    // row.selected follows selected_ by index.
    row.selected = std::find(selected_.begin(), selected_.end(), i) != selected_.end();
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<PanelRow> TotalsPanelRows(const Transaction& t, const TaxSettings& taxes,
                                      const CurrencyFormat& currency, bool every_line) {
  const TransactionTotals& totals = t.totals;
  std::vector<PanelRow> rows;
  auto add = [&](const std::string& caption, Money amount, bool shown) {
    if (shown || every_line) rows.push_back({caption, FormatMoney(currency, amount)});
  };
  const bool tax_charged = totals.tax[0] != 0 || totals.tax[1] != 0 || totals.tax[2] != 0;
  // The subtotal row is shown only when something sits between it and the total: coupon savings,
  // any tax or shipping.
  add("Subtotal: ", totals.sub_total, totals.coupon_savings != 0 || tax_charged || t.shipping != 0);
  add("Coupon Savings:", totals.coupon_savings, totals.coupon_savings != 0);
  add("Shipping:", t.shipping, t.shipping != 0);
  for (int k = 0; k < 3; ++k) {
    // With every_line, a tax that has a zero rate and charged nothing is still left out. Without
    // it, each tax row appears only when it charged something.
    if (every_line && taxes.rates[k] == 0 && totals.tax[k] == 0) continue;
    add(taxes.names[k], totals.tax[k], totals.tax[k] != 0);
  }
  // The total row appears only when nonzero, unless every_line is set.
  add("Total: ", totals.total, totals.total != 0);
  return rows;
}

std::vector<PanelRow> PaymentPanelRows(const Transaction& t, const CurrencyFormat& currency) {
  std::vector<PanelRow> rows;
  for (const Payment& payment : t.payments) {
    // The reference is added in brackets only when the payment has one.
    std::string text = payment.reference.empty()
                           ? payment.method
                           : payment.method + " (Ref: " + payment.reference + ")";
    rows.push_back({text, FormatMoney(currency, payment.amount)});
  }
  return rows;
}

std::vector<PanelRow> SaleScreen::TotalsRows() const {
  // Tax settings are read from the folder on each call.
  return TotalsPanelRows(sale_, LoadTaxSettings(folder_.path()), folder_.currency(), false);
}

std::vector<PanelRow> SaleScreen::PaymentRows() const {
  std::vector<PanelRow> rows = PaymentPanelRows(sale_, folder_.currency());
  // Rounding and change are listed only for a paid sale, and rounding only when it is nonzero.
  if (sale_.status == kStatusPaid) {
    if (sale_.rounding_amount != 0) rows.push_back({"Rounding", MoneyText(sale_.rounding_amount)});
    rows.push_back({"Change Given", MoneyText(sale_.change_given)});
  }
  return rows;
}

SaleCommands SaleScreen::Commands() const {
  SaleCommands c;
  const bool changeable = Changeable();
  const bool in_sale = mode_ == SaleScreenMode::kSale;
  // Only these two levels count as logged on for the log-off, draft and drawer commands.
  const bool logged_on = staff_level_ == kSalespersonLevel || staff_level_ == kAdministratorLevel;
  c.item_entry_shown = mode_ != SaleScreenMode::kView;
  // Adding items needs the entry box shown, that is any mode but view, and a changeable sale.
  c.add_item = c.item_entry_shown && changeable;
  // The adjust and delete commands answer a sale that cannot be changed with
  // their "not allowed" messages, so they stay enabled with a selection.
  c.adjust_quantity = selected_.size() == 1;
  c.adjust_discount = selected_.size() == 1;
  // Only administrators see the price command at all.
  c.adjust_price_shown = staff_level_ == kAdministratorLevel;
  c.adjust_price = c.adjust_price_shown && selected_.size() == 1;
  c.delete_rows = !selected_.empty();
  c.shipping = changeable;
  Record settings;
  OpenTransactionSettings(folder_.path(), settings);
  // A missing gift-card flag in the transaction settings counts as off.
  c.gift_card_shown = settings.GetFlag(kAllowGiftCardsField, false);
  settings.Close();
  c.gift_card = c.gift_card_shown && changeable && mode_ != SaleScreenMode::kView;
  // Choosing a customer is allowed exactly when adding items is.
  c.select_customer = c.add_item;
  c.log_on = in_sale;
  c.log_off = in_sale && logged_on;
  // Paying needs a changeable sale in sale mode that has at least one line.
  c.pay = in_sale && changeable && sale_.HasLines();
  c.new_transaction = in_sale;
  c.open_draft = in_sale && logged_on;
  c.save_as_draft = in_sale && changeable && sale_.HasLines();
  c.save_edits = mode_ == SaleScreenMode::kEdit;
  // The receipt is offered for any status but draft.
  c.receipt_shown = sale_.status != kStatusDraft;
  c.drawer_events = in_sale && logged_on;
  return c;
}

std::optional<Customer> SaleScreen::CustomerDetails() const {
  if (sale_.customer_key.empty()) return std::nullopt;
  return LoadCustomer(folder_.path(), sale_.customer_key);
}

// Rows past the end of the sale are dropped; duplicates and order are kept.
void SaleScreen::SelectRows(std::vector<size_t> rows) {
  rows.erase(std::remove_if(rows.begin(), rows.end(),
                            [this](size_t row) { return row >= sale_.lines.size(); }),
             rows.end());
  selected_ = std::move(rows);
}

// Takes the transaction by value, so recomputing its totals never touches sale_.
bool FitsMoneyCap(const Business& folder, Transaction candidate) {
  // Each line is checked before any sum is made, so no total can wrap.
  constexpr double kCap = static_cast<double>(kMaxParsedMoney);
  // Shipping must lie between 0 and kMaxParsedMoney.
  if (candidate.shipping < 0 || candidate.shipping > kMaxParsedMoney) return false;
  for (const SaleLine& line : candidate.lines) {
    double quantity = std::fabs(line.quantity);
    // Written as !(<=) so that a NaN quantity fails too.
    if (!(quantity <= kCap)) return false;
    // Coupon lines are left to the totals check below.
    if (!line.IsCoupon() && std::fabs(static_cast<double>(line.unit_value)) * quantity > kCap) {
      return false;
    }
  }
  // Recomputed as changeable, so the totals come from the lines rather than from stored taxes.
  RecomputeSaleTotals(folder, candidate, true);
  const TransactionTotals& t = candidate.totals;
  for (Money amount : {t.sub_total, t.total, t.coupon_savings, t.tax[0], t.tax[1], t.tax[2]}) {
    // Each total must stay within plus or minus kMaxParsedMoney.
    if (amount > kMaxParsedMoney || amount < -kMaxParsedMoney) return false;
  }
  return true;
}

void SaleScreen::Recompute() {
  const bool changeable = Changeable();
  RecomputeSaleTotals(folder_, sale_, changeable);
  // Only a sale that can still be changed logs its new total.
  if (changeable) WriteLog("New total: " + MoneyText(sale_.totals.total));
}

// --- Adding rows ---

bool SaleScreen::NextSaleStartsOnEntry() const {
  // After a paid sale, with a salesperson logged on, the next code typed starts a new transaction
  // instead of being ignored.
  return mode_ == SaleScreenMode::kSale && sale_.status == kStatusPaid && Commands().log_off;
}

std::optional<FieldError> SaleScreen::EnterItemCode(const std::string& text) {
  // Blank or whitespace-only input never starts a new sale.
  bool typed = text.find_first_not_of(" \t") != std::string::npos;
  if (typed && NextSaleStartsOnEntry()) NewTransaction();
  // When adding is disabled the entry is ignored without an error.
  if (!Commands().add_item) return std::nullopt;
  return AddItemByCode(text);
}

std::optional<FieldError> SaleScreen::AddItemByCode(const std::string& text) {
  if (!Changeable()) return std::nullopt;
  const std::string typed = Trim(text);
  // An empty code gives an error at the code box.
  if (typed.empty()) return FieldError{kItemCodeBoxField, "", "Please enter a valid item code."};
  // The lookup ignores case and returns the code as the catalogue stores it, which the line then
  // uses.
  std::string code = FindItemCodeIgnoringCase(folder_.path(), typed);
  ItemRecord item;
  if (code.empty() || !LoadItem(folder_.path(), code, &item)) {
    // Said at the code box rather than in a box: a box would swallow the
    // next scan while it is up.
    return FieldError{kItemCodeBoxField, "",
                      "No item with code '" + typed + "' could be found in the items list"};
  }
  if (item.IsCoupon()) {
    // A coupon code becomes a coupon line, and any other item is added with quantity 1.
    AddCoupon(code);
  } else {
    AddCatalogueItem(code, 1.0);
  }
  return std::nullopt;
}

// Codes that cannot be loaded are skipped without a message. Each item goes through the same
// coupon or merge path as a scan.
void SaleScreen::AddItemsByCodes(const std::vector<std::string>& codes) {
  if (!Changeable()) return;
  for (const std::string& code : codes) {
    ItemRecord item;
    if (!LoadItem(folder_.path(), code, &item)) continue;
    if (item.IsCoupon()) {
      AddCoupon(code);
    } else {
      AddCatalogueItem(code, 1.0);
    }
  }
}

// Builds the line from the catalogue and refuses values that ItemValueRefusal rejects. It then
// merges into the first same-code, non-coupon row the salesperson accepts, or appends a new row;
// either result is tried against FitsMoneyCap first.
void SaleScreen::AddCatalogueItem(const std::string& code, double quantity) {
  ItemRecord item;
  if (!LoadItem(folder_.path(), code, &item)) return;
  TaxSettings taxes = LoadTaxSettings(folder_.path());
  SaleLine line;
  line.code = code;
  line.description = Cut(item.description, kDescriptionLimit);
  line.quantity = quantity;
  line.unit_value = item.value;
  line.discount_percent = AsShownPercent(item.discount);
  line.tax_name = TaxNameForCode(taxes, item.tax_code);
  // The catalogue may hold any number when its files were changed by hand.
  if (std::optional<std::string> refusal = ItemValueRefusal(item.value)) {
    prompter_.Tell(kRefusalTitle, *refusal, PromptIcon::kError);
    return;
  }

  // Discounts are compared as shown text. A row with an amount discount therefore differs from the
  // catalogue's percentage even when both take off the same money.
  const std::string new_discount = DiscountText(line);
  for (size_t i = 0; i < sale_.lines.size(); ++i) {
    SaleLine& row = sale_.lines[i];
    if (row.code != code || row.IsCoupon()) continue;
    bool differs = Cut(row.description, kDescriptionLimit) != line.description ||
                   row.unit_value != line.unit_value || DiscountText(row) != new_discount ||
                   row.tax_name != line.tax_name;
    if (differs) {
      int answer = prompter_.Ask(
          "Merge Items", "Do you want to merge this item even if there are minor differences?",
          {"Yes, Merge", "No, Keep It Separate"}, PromptIcon::kQuestion);
      // Declining moves on to later rows with the same code; when none merges, a separate row is
      // added.
      if (answer != 0) continue;
    }
    SaleLine merged = row;
    // Accepting the differences takes the catalogue's current values and replaces any amount
    // discount with the catalogue percentage.
    if (differs) {
      merged.description = line.description;
      merged.unit_value = line.unit_value;
      merged.discount_is_amount = false;
      merged.discount_amount = 0;
      merged.discount_percent = line.discount_percent;
      merged.tax_name = line.tax_name;
    }
    // For example, a row holding 2 becomes 3 on another scan of the same code.
    merged.quantity += quantity;
    Transaction candidate = sale_;
    candidate.lines[i] = merged;
    if (!FitsMoneyCap(folder_, std::move(candidate))) {
      prompter_.Tell(kRefusalTitle, kBadQuantity, PromptIcon::kError);
      // A refused merge returns here without appending a separate row.
      return;
    }
    row = std::move(merged);
    // The merged row becomes the only selection.
    selected_ = {i};
    if (Changeable()) {
      WriteLog("Quantity increased to " + FormatF(row.quantity) + ". Item code: " + code);
    }
    Recompute();
    return;
  }
  // No row merged: the item is tried as a new row.
  Transaction candidate = sale_;
  candidate.lines.push_back(line);
  if (!FitsMoneyCap(folder_, std::move(candidate))) {
    prompter_.Tell(kRefusalTitle, kBadQuantity, PromptIcon::kError);
    return;
  }
  AppendRow(std::move(line));
}

// Only the first 20 UTF-16 units of the description are logged.
void SaleScreen::AppendRow(SaleLine line) {
  WriteLog("Item added. Item: " + Cut(line.description, 20) + "; Code: " + line.code);
  sale_.lines.push_back(std::move(line));
  // Only an unstored sale moves the selection to the new row.
  if (sale_.code.empty()) selected_ = {sale_.lines.size() - 1};
  Recompute();
}

void SaleScreen::AddCoupon(const std::string& code) {
  ItemRecord coupon;
  if (!LoadItem(folder_.path(), code, &coupon)) return;
  // The coupon is checked against the current time; a refusal is shown and nothing is added.
  if (std::optional<CouponRefusal> refusal = CheckCouponAtTill(coupon, CurrentClock().Now())) {
    prompter_.Tell(refusal->title, refusal->message, refusal->icon);
    return;
  }
  SaleLine line;
  line.code = code;
  line.description = Cut(coupon.description, kDescriptionLimit);
  line.quantity = 1.0;
  line.unit_value = coupon.value;
  line.type = kCouponLineType;
  // A percentage coupon keeps its rate rounded as shown; any other coupon takes off a fixed
  // amount.
  if (coupon.IsPercentageCoupon()) {
    line.discount_percent = AsShownPercent(coupon.discount);
  } else {
    line.discount_is_amount = true;
    // The fixed amount is converted with the currency's number of digits.
    line.discount_amount = CouponAmount(coupon.discount, folder_.currency().currency_digits);
  }
  Transaction candidate = sale_;
  candidate.lines.push_back(line);
  if (!FitsMoneyCap(folder_, std::move(candidate))) {
    prompter_.Tell(kRefusalTitle, "Please enter a valid amount.", PromptIcon::kError);
    return;
  }
  sale_.lines.push_back(std::move(line));
  if (sale_.code.empty()) selected_ = {sale_.lines.size() - 1};
  if (Changeable()) WriteLog("Coupon applied. Coupon code: " + code);
  Recompute();
}

// Refuses a code already on the sale with another description. The same code with the same
// description is allowed and becomes a separate line, since this path never merges.
std::optional<SaleLine> ManualItemLine(const Business& folder, const std::vector<SaleLine>& lines,
                                       const ManualItem& item, Prompter& prompter) {
  for (const SaleLine& row : lines) {
    if (row.code == item.code && row.description != item.description) {
      prompter.Tell("Error adding manual item",
                    "An item with the same code, but different description, already exists in "
                    "the current transaction.",
                    PromptIcon::kError);
      return std::nullopt;
    }
  }
  TaxSettings taxes = LoadTaxSettings(folder.path());
  SaleLine line;
  line.code = item.code;
  line.description = item.description;
  line.quantity = item.quantity;
  line.unit_value = item.unit_value;
  line.discount_percent = AsShownPercent(item.discount_percent);
  line.tax_name = TaxNameForCode(taxes, item.tax_code);
  return line;
}

// The form is validated first; a refusal from ManualItemLine has already been shown, so it returns
// no field error.
std::optional<FieldError> SaleScreen::AddManualItem(const ManualItemForm& form) {
  if (!Changeable()) return std::nullopt;
  ManualItem item;
  if (std::optional<FieldError> error =
          EnterManualItem(folder_.path(), form, folder_.currency(), &item)) {
    return error;
  }
  std::optional<SaleLine> made = ManualItemLine(folder_, sale_.lines, item, prompter_);
  if (!made) return std::nullopt;
  SaleLine line = std::move(*made);
  Transaction candidate = sale_;
  candidate.lines.push_back(line);
  if (!FitsMoneyCap(folder_, std::move(candidate))) {
    return FieldError{kQuantityFormField, "", kBadQuantity};
  }
  AppendRow(std::move(line));
  return std::nullopt;
}

// An amount of zero or less adds nothing and returns no error.
std::optional<FieldError> SaleScreen::IssueGiftCard(const GiftCardIssueForm& form) {
  if (!Changeable()) return std::nullopt;
  Money amount = 0;
  if (std::optional<FieldError> error =
          IssueGiftCardFromDialog(folder_.path(), form, folder_.currency(), &amount)) {
    return error;
  }
  if (amount <= 0) return std::nullopt;
  SaleLine line;
  line.code = kGiftCardLineCode;
  line.description = GiftCardLineDescription(form.code);
  line.quantity = 1.0;
  line.unit_value = amount;
  line.tax_name = kNoneTaxName;
  AppendRow(std::move(line));
  return std::nullopt;
}

std::optional<FieldError> SaleScreen::CheckGiftCardBalance(const std::string& code,
                                                           std::string* result_text) const {
  return CheckGiftCardBalanceFromDialog(folder_.path(), code, folder_.currency(), result_text);
}

// --- Adjusting rows ---

std::optional<AdjustValues> SaleScreen::BeginAdjust(AdjustKind kind, size_t row) {
  // A price adjustment by a non-administrator returns nothing without a message, while the other
  // refusals say why.
  if (row >= sale_.lines.size()) return std::nullopt;
  if (kind == AdjustKind::kPrice && staff_level_ != kAdministratorLevel) return std::nullopt;
  // Both tables are indexed by AdjustKind, so their entries must stay in the order quantity,
  // discount, price.
  static const char* const kNotAllowed[] = {"Adjusting quantity is not allowed.",
                                            "Adjusting discount is not allowed.",
                                            "Adjusting price is not allowed."};
  static const char* const kCoupon[] = {"Adjusting quantity for a coupon is not allowed.",
                                        "Adjusting discount for a coupon is not allowed.",
                                        "Adjusting price for a coupon is not allowed."};
  const int which = static_cast<int>(kind);
  if (!Changeable()) {
    prompter_.Tell("Editing Not Allowed", kNotAllowed[which], PromptIcon::kError);
    return std::nullopt;
  }
  const SaleLine& line = sale_.lines[row];
  // Any line type containing COUPON is refused here.
  if (line.type.find("COUPON") != std::string::npos) {
    prompter_.Tell("Error", kCoupon[which], PromptIcon::kError);
    return std::nullopt;
  }
  AdjustValues values;
  values.quantity_text = FormatQuantity(folder_.currency(), line.quantity);
  values.description = line.description;
  values.discount_text = DiscountText(line);
  values.price_text = MoneyText(line.unit_value);
  return values;
}

std::optional<FieldError> SaleScreen::AdjustQuantity(size_t row, const std::string& text) {
  if (row >= sale_.lines.size() || !Changeable() || sale_.lines[row].IsCoupon()) {
    return std::nullopt;
  }
  std::optional<double> quantity = ParseTypedNumber(folder_.currency().decimal_symbol, Trim(text));
  Transaction candidate = sale_;
  // The candidate changes only when the text parsed; a parse failure and a cap failure give the
  // same error.
  if (quantity) candidate.lines[row].quantity = *quantity;
  if (!quantity || !FitsMoneyCap(folder_, std::move(candidate))) {
    return FieldError{kAdjustQuantityField, "", "Please enter a valid new quantity."};
  }
  // A code scanned into the quantity box must not pass unnoticed.
  if (std::fabs(*quantity) >= kLargeQuantity &&
      prompter_.Ask("Confirm Quantity", "Quantity " + Trim(text) + " is unusually large. Use it?",
                    {"Use It", "Cancel"}, PromptIcon::kQuestion) != 0) {
    return std::nullopt;
  }
  SaleLine& line = sale_.lines[row];
  line.quantity = *quantity;
  WriteLog("Quantity changed to " + Trim(text) + ". Item code: " + line.code);
  Recompute();
  return std::nullopt;
}

std::optional<FieldError> SaleScreen::AdjustDiscount(size_t row, const std::string& description,
                                                     const std::string& discount_text) {
  if (row >= sale_.lines.size() || !Changeable() || sale_.lines[row].IsCoupon()) {
    return std::nullopt;
  }
  if (description.empty()) {
    return FieldError{kAdjustDescriptionField, "", "Please enter an item description."};
  }
  SaleLine& line = sale_.lines[row];
  const CurrencyFormat& currency = folder_.currency();
  std::string text = Trim(discount_text);
  // An amount discount is recognised by the currency symbol in the text; with no symbol
  // configured, every entry is read as a percentage.
  bool is_amount =
      !currency.currency_symbol.empty() && text.find(currency.currency_symbol) != std::string::npos;
  Money amount = 0;
  double percent = 0.0;
  if (is_amount) {
    std::optional<Money> typed = ParseTypedMoney(currency, text);
    // The amount cannot exceed the unit value: with a unit value of 500, a typed 600 is refused.
    if (!typed || *typed < 0 || *typed > line.unit_value) {
      return FieldError{kAdjustDiscountField, "", "Please enter a valid amount."};
    }
    amount = *typed;
  } else {
    // A trailing % is dropped, and text left empty means 0 percent, so "%" alone clears the
    // discount.
    if (!text.empty() && text.back() == '%') text.pop_back();
    std::optional<double> typed = ParseTypedNumber(currency.decimal_symbol, Trim(text));
    if (text.empty()) typed = 0.0;
    if (!typed || *typed < 0 || *typed > 100) {
      return FieldError{kAdjustDiscountField, "",
                        "Please enter a valid discount percentage between 0 and 100."};
    }
    // Stored rounded to two decimals, as the screen shows it.
    percent = AsShownPercent(*typed);
  }
  Transaction candidate = sale_;
  candidate.lines[row].discount_is_amount = is_amount;
  candidate.lines[row].discount_amount = amount;
  candidate.lines[row].discount_percent = percent;
  if (!FitsMoneyCap(folder_, std::move(candidate))) {
    return FieldError{kAdjustDiscountField, "",
                      is_amount ? "Please enter a valid amount."
                                : "Please enter a valid discount percentage between 0 and 100."};
  }
  line.discount_is_amount = is_amount;
  line.discount_amount = amount;
  line.discount_percent = percent;
  // The rename is judged against the uncut description before it is cut.
  bool renamed = line.description != description;
  line.description = Cut(description, kDescriptionLimit);
  WriteLog("Discount adjusted to " + DiscountText(line) + ". Item code: " + line.code);
  if (renamed) {
    WriteLog("Item Description changed while adjusting the discount. Item code: " + line.code);
  }
  Recompute();
  return std::nullopt;
}

std::optional<FieldError> SaleScreen::AdjustPrice(size_t row, const std::string& description,
                                                  const std::string& price_text) {
  if (row >= sale_.lines.size() || !Changeable() || sale_.lines[row].IsCoupon() ||
      staff_level_ != kAdministratorLevel) {
    return std::nullopt;
  }
  if (description.empty()) {
    return FieldError{kAdjustDescriptionField, "", "Please enter an item description."};
  }
  // An empty or unparsable price gives the currency-value error; zero is allowed for
  // description-only lines.
  std::optional<Money> value = ParseTypedMoney(folder_.currency(), Trim(price_text));
  if (!value) {
    return FieldError{kAdjustPriceField, "",
                      "Enter a proper currency value. For description only (non charge items) "
                      "enter 0."};
  }
  if (*value < 0) return FieldError{kAdjustPriceField, "", "The item value must be positive."};
  // The limit itself is refused: the value must stay strictly below kPriceLimit.
  if (*value >= kPriceLimit) {
    return FieldError{kAdjustPriceField, "",
                      "The item value must be no more than " + std::to_string(kPriceLimit) + "."};
  }
  Transaction candidate = sale_;
  candidate.lines[row].unit_value = *value;
  if (!FitsMoneyCap(folder_, std::move(candidate))) {
    return FieldError{kAdjustPriceField, "",
                      "Enter a proper currency value. For description only (non charge items) "
                      "enter 0."};
  }
  SaleLine& line = sale_.lines[row];
  line.unit_value = *value;
  bool renamed = line.description != description;
  line.description = Cut(description, kDescriptionLimit);
  WriteLog("Unit value adjusted to " + MoneyText(line.unit_value) + ". Item code: " + line.code);
  if (renamed) {
    WriteLog("Item Description changed while adjusting the discount. Item code: " + line.code);
  }
  Recompute();
  return std::nullopt;
}

// Out-of-range and repeated rows are dropped before anything is asked.
bool SaleScreen::DeleteRows(const std::vector<size_t>& rows) {
  std::vector<size_t> doomed;
  for (size_t row : rows) {
    if (row < sale_.lines.size() && std::find(doomed.begin(), doomed.end(), row) == doomed.end()) {
      doomed.push_back(row);
    }
  }
  if (doomed.empty()) return false;
  // Refused only after the empty check, so a selection of nothing gives no message.
  if (!Changeable()) {
    prompter_.Tell("Deletion Not Allowed",
                   "Deleting the item(s) not allowed from this transaction.", PromptIcon::kError);
    return false;
  }
  const char* question = doomed.size() == 1
                             ? "Are you sure you want to remove the item from the transaction?"
                             : "Are you sure you want to remove the selected item(s) from the "
                               "transaction?";
  if (prompter_.Ask("Confirm Delete", question, {"Delete", "Cancel"}, PromptIcon::kQuestion) != 0) {
    return false;
  }
  // Logged in ascending order, then erased from the highest index down so earlier indexes stay
  // valid: rows 1 and 3 of five are erased as 3, then 1.
  std::sort(doomed.begin(), doomed.end());
  for (size_t row : doomed)
    WriteLog("ITEM REMOVED. Item code: " + sale_.lines[row].code, kLogNotable);
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
    sale_.lines.erase(sale_.lines.begin() + static_cast<std::ptrdiff_t>(*it));
  }
  selected_.clear();
  Recompute();
  return true;
}

std::string SaleScreen::ShippingText() const { return MoneyText(sale_.shipping); }

std::optional<FieldError> SaleScreen::SetShipping(const std::string& text) {
  if (!Changeable()) return std::nullopt;
  // Shipping must parse, be non-negative and pass the cap; otherwise the sale keeps its old value.
  std::optional<Money> amount = ParseTypedMoney(folder_.currency(), Trim(text));
  Transaction candidate = sale_;
  if (amount) candidate.shipping = *amount;
  if (!amount || *amount < 0 || !FitsMoneyCap(folder_, std::move(candidate))) {
    return FieldError{kShippingField, "", "Please enter a valid shipping cost."};
  }
  sale_.shipping = *amount;
  Recompute();
  return std::nullopt;
}

bool SaleScreen::SelectCustomer(const std::string& key) {
  if (!Changeable()) return false;
  // Only a customer whose record loads can be set on the sale.
  if (!LoadCustomer(folder_.path(), key)) return false;
  sale_.customer_key = key;
  return true;
}

// --- Paying, drafts, void ---

PaymentSession SaleScreen::BeginPayment(CardCharger* charger,
                                        GiftCardCodeAsker ask_gift_card_code) {
  // Totals are recomputed first so the session opens on the current total, with cash as the
  // starting method.
  RecomputeSaleTotals(folder_, sale_, Changeable());
  return OpenPaymentSession(folder_, sale_.totals.total, kCashMethodName, false, prompter_, charger,
                            std::move(ask_gift_card_code));
}

bool SaleScreen::CompletePayment(const PaymentOutcome& outcome) {
  // Taken before storing, so a disk warning raised while storing can be told apart from earlier
  // ones.
  const unsigned long long disk_warnings = DiskWarningCount();
  if (Status stored = SavePaidSale(folder_, sale_, outcome); !stored.ok()) {
    // Nothing of the sale was stored: its gift-card debits go back, so paying
    // again spends each card once.
    if (!outcome.token.empty()) FinishPendingPayment(folder_.path(), outcome.token, false);
    std::string text =
        "The sale could not be stored. Check that the data folder can be written, then pay "
        "again.\r\n\r\nCause: " +
        stored.ToString();
    std::string charged;
    for (const Payment& payment : outcome.payments) {
      // Payments with a reference and no gift-card code were charged outside the sale and are
      // listed so they can be re-entered instead of charged again.
      if (payment.gift_card_code.empty() && !payment.reference.empty()) {
        charged += "\r\n" + payment.method + " (Ref: " + payment.reference +
                   "): " + MoneyText(payment.amount);
      }
    }
    if (!charged.empty()) {
      text +=
          "\r\n\r\nThese payments were already taken and are not undone; record them "
          "again with the same reference instead of charging again:" +
          charged;
    }
    prompter_.Tell("Error", text, PromptIcon::kError);
    WriteLog("The paid sale could not be stored: " + stored.ToString(), kLogError);
    return false;
  }
  // The sale was stored, but a disk warning came up meanwhile, so the salesperson is told.
  if (DiskWarningCount() != disk_warnings) TellStoredWithDiskWarning(prompter_, sale_.code, false);
  selected_.clear();
  // The paid sale cannot be changed any more: its stored taxes are shown.
  RecomputeSaleTotals(folder_, sale_, Changeable());
  return true;
}

bool SaleScreen::NewTransaction() {
  // Declining to void keeps the sale on screen and returns false.
  if (!ConfirmVoid(sale_, prompter_)) return false;
  Void();
  return true;
}

void SaleScreen::Void() {
  VoidSale(folder_, sale_, Changeable());
  sale_.customer_key.clear();
  selected_.clear();
  AdoptSalesperson();
  RecomputeSaleTotals(folder_, sale_, Changeable());
}

void SaleScreen::SetAside() {
  // A sale not opened from a draft is voided when it has lines and may be changed. One opened from
  // a draft is cleared without voiding, which leaves that draft as it was.
  if (sale_.opened_draft.empty()) {
    if (sale_.HasLines() && Changeable()) Void();
    return;
  }
  WriteLog("Draft transaction kept as it was. Draft transaction code: " + sale_.opened_draft);
  ClearSale(sale_, false);
  sale_.customer_key.clear();
  selected_.clear();
  AdoptSalesperson();
  RecomputeSaleTotals(folder_, sale_, Changeable());
}

bool SaleScreen::SaveAsDraft() {
  if (!Changeable() || sale_.status == kStatusPaid) return false;
  // SaveAsDraftCommand may clear the sale, and an empty code afterwards is how that is recognised.
  bool saved = SaveAsDraftCommand(folder_, sale_, Changeable(), prompter_);
  if (sale_.code.empty()) {
    // The screen was cleared for a new sale.
    sale_.customer_key.clear();
    selected_.clear();
    AdoptSalesperson();
    RecomputeSaleTotals(folder_, sale_, Changeable());
  }
  return saved;
}

// Saves without prompting and reports only whether the save succeeded.
bool SaleScreen::KeepAsDraft() {
  if (!Changeable() || sale_.status == kStatusPaid || !sale_.HasLines()) return false;
  return zentil::SaveAsDraft(folder_, sale_).ok();
}

bool SaleScreen::ConfirmOpenDraft() { return zentil::ConfirmOpenDraft(sale_, prompter_); }

bool SaleScreen::OpenDraft(const std::string& code) {
  if (mode_ != SaleScreenMode::kSale) return false;
  Transaction draft;
  // A missing draft returns false without a message.
  const DraftRead read = ReadDraft(folder_, code, &draft);
  if (read == DraftRead::kMissing) return false;
  // A draft that cannot be read, or holds what no sale can, is left as it is.
  if (read == DraftRead::kUnreadable || !FitsMoneyCap(folder_, draft)) {
    prompter_.Tell("Open Draft",
                   "The draft " + code +
                       " could not be read, so it was not opened. It is kept among the drafts "
                       "as it is.",
                   PromptIcon::kError);
    WriteLog("Draft transaction could not be read. Draft transaction code: " + code, kLogError);
    return false;
  }
  // The salesperson agreed to void the sale on screen before choosing; the
  // draft that sale came from goes, unless it is the one opened again.
  if (sale_.opened_draft == code) sale_.opened_draft.clear();
  // Voided with the rights of the sale being replaced, before the draft's lines take its place.
  VoidSale(folder_, sale_, Changeable());
  WriteLog("Draft transaction opened. Draft transaction Code: " + code);
  sale_.lines = std::move(draft.lines);
  sale_.salesperson_key = draft.salesperson_key;
  sale_.salesperson_name = draft.salesperson_name;
  sale_.customer_key = draft.customer_key;
  sale_.shipping = draft.shipping;
  sale_.opened_draft = code;
  selected_.clear();
  // A draft stored without a salesperson goes to whoever is logged on.
  if (sale_.salesperson_key.empty()) {
    sale_.salesperson_key = staff_key_;
    sale_.salesperson_name = staff_name_;
  }
  RecomputeSaleTotals(folder_, sale_, Changeable());
  return true;
}

std::string SaleScreen::EnsureStoredForReceipt() {
  // An unstored sale with lines is saved as a draft so the receipt has a code; if that save fails,
  // the empty code is returned.
  if (sale_.code.empty() && sale_.HasLines()) (void)zentil::SaveAsDraft(folder_, sale_);
  return sale_.code;
}

// --- Stored sales ---

bool SaleScreen::LoadStored(const std::string& code) {
  // Invalid codes are refused before any lookup.
  if (!IsValidKey(code)) return false;
  Record record;
  if (!FindTransaction(folder_, code, record)) return false;
  TaxSettings taxes = LoadTaxSettings(folder_.path());
  // Read with the current tax settings and currency digits, and the record is closed once read.
  sale_ = ReadTransaction(record, taxes, folder_.currency().currency_digits);
  record.Close();
  selected_.clear();
  RecomputeSaleTotals(folder_, sale_, Changeable());
  return true;
}

SaveEditsResult SaleScreen::SaveEdits(EditPaymentCollector& payments) {
  // Edits are saved only in edit mode; other modes report failure.
  if (mode_ != SaleScreenMode::kEdit) return SaveEditsResult::kFailed;
  return zentil::SaveEdits(folder_, sale_, payments);
}

}  // namespace zentil
