/*
 * Runs the restaurant terminal: a table is opened from the Tables table, its CurrentOrder draft is
 * loaded into a fresh SaleScreen, menu items are added and stored after each one, and voiding or
 * paying clears CurrentOrder and frees the table. A non-null screen_ is what marks a table as
 * open, and table_ mirrors that table's record. RecordCurrentOrder writes the record before
 * updating table_.current_order, so the in-memory code never runs ahead of the stored one.
 */
#include "restaurant/terminal.h"

#include "catalogue/item_record.h"
#include "restaurant/tables.h"
#include "sales/transaction_record.h"
#include "sales/transaction_store.h"
#include "store/record.h"

namespace zentil {

RestaurantTerminal::RestaurantTerminal(const Business& folder, Prompter& prompter)
    : folder_(folder), prompter_(prompter) {}

RestaurantTerminal::~RestaurantTerminal() = default;

void RestaurantTerminal::SetLoggedOn(const std::string& staff_key) {
  staff_key_ = staff_key;
  if (screen_ != nullptr) screen_->SetLoggedOn(staff_key_);
}

std::vector<TableInfo> RestaurantTerminal::Tables() const { return ActiveTables(folder_.path()); }

// Each flag is the negation of its input, and the text is picked from three cases; for example,
// tables present and no menus gives menus true and the menu-only text, while both present leaves
// the text empty.
TerminalSetup TerminalSetupNeeded(bool has_tables, bool has_menus) {
  TerminalSetup setup;
  setup.tables = !has_tables;
  setup.menus = !has_menus;
  if (!has_tables && !has_menus) {
    setup.text =
        "Orders are taken at tables from menus, and neither is set up yet. Add the tables of "
        "the dining room, and a menu with its categories and items; then come back here.";
  } else if (!has_tables) {
    setup.text =
        "Orders are taken at tables. Add the tables of the dining room; then come back "
        "here.";
  } else if (!has_menus) {
    setup.text = "There is no menu to order from yet. Add a menu with its categories and items.";
  }
  return setup;
}

std::vector<MenuTreeMenu> RestaurantTerminal::Menus() const {
  return BuildMenuTree(folder_.path());
}

bool RestaurantTerminal::OpenTable(const std::string& table_key) {
  Record record;
  // An unknown key or a deleted table returns false before the current screen and table_ are
  // touched.
  if (!record.Open(TablesTablePath(folder_.path()), table_key)) return false;
  TableInfo table = ReadTable(record);
  if (table.deleted) return false;
  // A fresh screen per table: the previous order is stored, so nothing of it
  // is cleared (or logged as cleared) here.
  screen_ = std::make_unique<SaleScreen>(folder_, prompter_);
  screen_->SetLoggedOn(staff_key_);
  table_ = std::move(table);
  const std::string& code = table_.current_order;
  if (code.empty()) return true;
  // The stored code counts only when its draft record still exists, loads, and is still a draft. A
  // code left behind by a paid or removed draft falls back to a new, empty screen and clears the
  // table's CurrentOrder.
  bool loaded = Record::Exists(folder_.drafts_path(), code) && screen_->LoadStored(code) &&
                screen_->sale().status == kStatusDraft;
  if (!loaded) {
    screen_ = std::make_unique<SaleScreen>(folder_, prompter_);
    screen_->SetLoggedOn(staff_key_);
    // The result is ignored: the table still opens with an empty order even if clearing
    // CurrentOrder fails.
    RecordCurrentOrder("");
  }
  return true;
}

void RestaurantTerminal::CloseTable() {
  screen_.reset();
  table_ = TableInfo();
}

std::string RestaurantTerminal::Title() const {
  if (screen_ == nullptr) return kSelectTableHeading;
  std::string title = TableLabel(table_.number);
  if (!screen_->sale().code.empty()) title += " - Order " + screen_->sale().code;
  return title;
}

bool RestaurantTerminal::CanOrder() const { return screen_ != nullptr && screen_->Changeable(); }

// Voiding and paying need at least one line, on top of everything CanOrder needs.
bool RestaurantTerminal::CanSettle() const { return CanOrder() && screen_->sale().HasLines(); }

bool RestaurantTerminal::AddMenuItem(const std::string& code) {
  if (!CanOrder()) return false;
  ItemRecord item;
  // Unknown codes and coupons are refused before anything reaches the sale.
  if (!LoadItem(folder_.path(), code, &item) || item.IsCoupon()) return false;
  screen_->AddItemsByCodes({code});
  // The draft is stored first. The table record is written only when the code changes: the first
  // item gives the order a new code and writes it, and later items keep that code and skip the
  // write.
  if (!screen_->KeepAsDraft()) return false;
  const std::string& order_code = screen_->sale().code;
  return order_code == table_.current_order || RecordCurrentOrder(order_code);
}

bool RestaurantTerminal::VoidOrder() {
  if (!CanSettle() || !ConfirmVoid(screen_->sale(), prompter_)) return false;
  const std::string code = screen_->sale().code;
  // The stored draft is removed only for a non-empty code that is a valid key.
  if (!code.empty() && IsValidKey(code)) Record::Remove(folder_.drafts_path(), code);
  // Logs the order as cleared without recording.
  screen_->Void();
  RecordCurrentOrder("");
  return true;
}

PaymentSession RestaurantTerminal::BeginPayment(const std::string& method, CardCharger* charger,
                                                GiftCardCodeAsker ask_gift_card_code) {
  // screen_ is used without a check, so a table must be open.
  PaymentSession session = screen_->BeginPayment(charger, std::move(ask_gift_card_code));
  session.SelectMethodQuietly(method);
  return session;
}

bool RestaurantTerminal::CompletePayment(const PaymentOutcome& outcome) {
  if (!CanSettle()) return false;
  // The paid sale replaces the draft (which the sales engine deletes) before
  // the table lets go of it.
  if (!screen_->CompletePayment(outcome)) return false;
  // Taken before CloseTable resets the screen and the table.
  last_paid_code_ = screen_->sale().code;
  last_change_ = outcome.change;
  // This must run before CloseTable, because RecordCurrentOrder uses table_.key.
  RecordCurrentOrder("");
  CloseTable();
  return true;
}

bool RestaurantTerminal::RecordCurrentOrder(const std::string& code) {
  Record record;
  if (!record.Open(TablesTablePath(folder_.path()), table_.key)) return false;
  record.SetText(kTableCurrentOrderField, code);
  if (!record.Flush().ok()) return false;
  table_.current_order = code;
  return true;
}

}  // namespace zentil
