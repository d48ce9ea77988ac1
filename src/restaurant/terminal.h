// The restaurant terminal's engine: choosing a table, the table's open order
// kept as a draft sale whose code the table records in CurrentOrder, menu
// items added to the order from the menus, and voiding or paying the order
// through the sales engine. The desktop's full-screen terminal is a thin view
// over it. User-interface thread.
//
// The order is stored after every change: the draft first, then the table's
// CurrentOrder, so a kill in between leaves at worst a draft that the Drafts
// list still shows. A CurrentOrder whose draft is gone (paid or opened at the
// sales screen) counts as no order.
#ifndef ZENTIL_RESTAURANT_TERMINAL_H_
#define ZENTIL_RESTAURANT_TERMINAL_H_

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "money/business.h"
#include "platform/prompter.h"
#include "restaurant/menu_forms.h"
#include "restaurant/restaurant_records.h"
#include "sales/payment.h"
#include "sales/sale_screen.h"

namespace zentil {

inline constexpr char kSelectTableHeading[] = "Select Table";
inline constexpr char kNoTablesText[] = "Please add tables";
// The ways from an empty terminal to the windows that fill it.
inline constexpr char kSetUpTablesCommand[] = "Set Up Tables";
inline constexpr char kSetUpMenusCommand[] = "Set Up Menus";

// What the table page says when the terminal has nothing to take orders at
// or from, and which set-up commands it offers.
struct TerminalSetup {
  bool tables = false;  // offer "Set Up Tables"
  bool menus = false;   // offer "Set Up Menus"
  std::string text;     // "" when both are there
};
TerminalSetup TerminalSetupNeeded(bool has_tables, bool has_menus);
// The terminal's commands; the last three are also the payment methods chosen.
inline constexpr char kVoidCommand[] = "Void";
inline constexpr char kCashCommand[] = "Cash";
inline constexpr char kCreditCommand[] = "Credit";
inline constexpr char kCheckCommand[] = "Check";

class RestaurantTerminal {
 public:
  // `folder` and `prompter` must outlive the terminal.
  RestaurantTerminal(const Business& folder, Prompter& prompter);
  ~RestaurantTerminal();

  // The salesperson who takes the orders ("" for no one).
  void SetLoggedOn(const std::string& staff_key);

  // The tables not deleted, by number, each shown as TableLabel.
  std::vector<TableInfo> Tables() const;
  // The menus with their categories and items, as the buttons show them.
  std::vector<MenuTreeMenu> Menus() const;

  // Opens a table not deleted with its open order (an empty one when it has
  // none). False when there is no such table.
  bool OpenTable(const std::string& table_key);
  // Back to the table choice; the order stays stored at the table.
  void CloseTable();
  bool table_open() const { return screen_ != nullptr; }
  const TableInfo& table() const { return table_; }
  // The order on screen (only while a table is open).
  const SaleScreen& order() const { return *screen_; }
  // "Table 4", and the order's code once it has one: "Table 4 - Order DFT12".
  std::string Title() const;

  // Whether the order can take items, and can be voided or paid.
  bool CanOrder() const;
  bool CanSettle() const;

  // Adds one of the menu item `code` to the order and stores it. False when
  // nothing was added or the order could not be stored.
  bool AddMenuItem(const std::string& code);

  // "Void": asks, deletes the stored order and frees the table. True when voided.
  bool VoidOrder();

  // "Cash", "Credit", "Check": the payment session of the order's total with
  // that method selected. Show it; when it closes confirmed call
  // CompletePayment, which stores the sale, frees the table and closes it.
  PaymentSession BeginPayment(const std::string& method, CardCharger* charger,
                              GiftCardCodeAsker ask_gift_card_code);
  bool CompletePayment(const PaymentOutcome& outcome);
  // The code and change of the last order paid here ("" and 0 before one).
  const std::string& last_paid_code() const { return last_paid_code_; }
  Money last_change() const { return last_change_; }

 private:
  // Writes CurrentOrder of the open table; false when it could not be stored.
  bool RecordCurrentOrder(const std::string& code);

  const Business& folder_;
  Prompter& prompter_;
  std::string staff_key_;
  TableInfo table_;
  std::unique_ptr<SaleScreen> screen_;
  std::string last_paid_code_;
  Money last_change_ = 0;
};

}  // namespace zentil

#endif  // ZENTIL_RESTAURANT_TERMINAL_H_
