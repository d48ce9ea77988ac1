// The restaurant terminal over a real data folder: a table's order kept as a
// draft across visits, paid or voided through the sales engine.
#include "restaurant/terminal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/item_record.h"
#include "log/activity_log.h"
#include "money/business.h"
#include "people/privileges.h"
#include "people/staff.h"
#include "restaurant/menu_forms.h"
#include "restaurant/tables.h"
#include "sales/transaction_record.h"
#include "store/record.h"
#include "store/table.h"
#include "support/test_env.h"

namespace zentil {
namespace {

using testing::ScriptedPrompter;

// Each test starts with a salesperson-level staff member and the Breakfast menu. The menu's Eggs
// category holds Benedict at 12.50 and Coffee at 3. Tables 5 and 2 are saved in that order, so the
// number order of Tables() is really tested. Live log texts are collected in log_.
class TerminalTest : public testing::ZentilTest {
 protected:
  void SetUp() override {
    ZentilTest::SetUp();
    folder_ = std::make_unique<Business>(data_folder());
    SetLiveLogListener(
        [this](const std::string&, const std::string& text, uint8_t) { log_.push_back(text); });
    Record staff;
    staff.New(TablePath(path(), kStaffTable));
    staff.SetText(kStaffFirstNameField, "Sam");
    staff.SetText(kStaffLastNameField, "Waiter");
    staff.SetInt(kStaffPrivilegesField, kSalespersonLevel);
    ASSERT_TRUE(staff.Flush().ok());
    // The record's key is read after Flush and is what SetLoggedOn receives.
    staff_ = staff.key();
    ASSERT_EQ(SaveMenuForm(path(), "", {"Breakfast", "Mornings"}), std::nullopt);
    CategoryForm eggs = NewCategoryForm(path(), Rgb{200, 100, 50});
    eggs.name = "Eggs";
    eggs.description = "Egg dishes";
    // Breakfast is the only menu at this point, so slot 0 of the form is Breakfast and ticking it
    // puts Eggs on that menu.
    eggs.menus[0].second = true;
    ASSERT_EQ(SaveCategoryForm(path(), "", eggs), std::nullopt);
    ASSERT_EQ(SaveMenuItemForm(path(), "", "Eggs", {"Benedict", "Eggs benedict", "12.50"}, money()),
              std::nullopt);
    ASSERT_EQ(SaveMenuItemForm(path(), "", "Eggs", {"Coffee", "Filter coffee", "3"}, money()),
              std::nullopt);
    ASSERT_EQ(SaveTableForm(path(), "", {5, 4, "", ""}, &table5_), std::nullopt);
    ASSERT_EQ(SaveTableForm(path(), "", {2, 2, "", ""}, &table2_), std::nullopt);
  }
  void TearDown() override {
    SetLiveLogListener(nullptr);
    ZentilTest::TearDown();
  }
  const std::string& path() const { return folder_->path(); }
  const CurrencyFormat& money() const { return folder_->currency(); }
  // Returns the draft code the table's record points at; an empty string means the table has no
  // order.
  std::string CurrentOrder(const std::string& table) {
    Record record;
    EXPECT_TRUE(record.Open(TablesTablePath(path()), table));
    return record.GetText(kTableCurrentOrderField);
  }
  // Each call builds a fresh terminal that shares folder_ and prompter_ and is logged on as the
  // staff member, so a test can stand in for a second visit.
  std::unique_ptr<RestaurantTerminal> Terminal() {
    auto terminal = std::make_unique<RestaurantTerminal>(*folder_, prompter_);
    terminal->SetLoggedOn(staff_);
    return terminal;
  }

  std::unique_ptr<Business> folder_;
  ScriptedPrompter prompter_;
  std::vector<std::string> log_;
  std::string staff_, table5_, table2_;
};

// Table 9 is deleted, so it is missing from Tables() and refused by OpenTable, and the title stays
// "Select Table". The labels come out 2 then 5, unlike the save order.
TEST_F(TerminalTest, TablesInNumberOrderWithoutDeletedOnes) {
  std::string table9;
  ASSERT_EQ(SaveTableForm(path(), "", {9, 2, "", ""}, &table9), std::nullopt);
  prompter_.Answer("Delete");
  ASSERT_TRUE(DeleteTables(path(), {table9}, prompter_));
  auto terminal = Terminal();
  std::vector<std::string> labels;
  for (const TableInfo& table : terminal->Tables()) labels.push_back(TableLabel(table.number));
  EXPECT_EQ(labels, (std::vector<std::string>{"Table 2", "Table 5"}));
  EXPECT_FALSE(terminal->OpenTable(table9));
  EXPECT_EQ(terminal->Title(), "Select Table");
}

// An empty terminal says what is missing and offers the way to each part.
TEST(TerminalSetupTest, SaysWhatToSetUpAndOffersTheWayThere) {
  // The first two flags say whether tables and menus exist. The setup offers each missing part,
  // and its text is empty only when both exist.
  struct Case {
    bool tables, menus;
    bool offer_tables, offer_menus;
  } cases[] = {
      {false, false, true, true},
      {false, true, true, false},
      {true, false, false, true},
      {true, true, false, false},
  };
  for (const Case& c : cases) {
    const TerminalSetup setup = TerminalSetupNeeded(c.tables, c.menus);
    EXPECT_EQ(setup.tables, c.offer_tables) << c.tables << c.menus;
    EXPECT_EQ(setup.menus, c.offer_menus) << c.tables << c.menus;
    EXPECT_EQ(setup.text.empty(), c.tables && c.menus) << c.tables << c.menus;
  }
  EXPECT_NE(TerminalSetupNeeded(false, false).text.find("menu"), std::string::npos);
}

// On the first visit, settling is refused while the order has no lines. The first item creates a
// draft whose code starts with "DFT"; the code is stored on the table record and appears in the
// title. An unknown item is refused.
TEST_F(TerminalTest, OrderIsKeptAtTheTablePaidInCashAndTheTableFreed) {
  std::string code;
  {
    auto terminal = Terminal();
    ASSERT_TRUE(terminal->OpenTable(table5_));
    EXPECT_EQ(terminal->Title(), "Table 5");
    EXPECT_FALSE(terminal->CanSettle());
    ASSERT_TRUE(terminal->AddMenuItem("Benedict"));
    code = terminal->order().sale().code;
    EXPECT_EQ(code.rfind("DFT", 0), 0u) << code;
    EXPECT_EQ(CurrentOrder(table5_), code);
    EXPECT_EQ(terminal->Title(), "Table 5 - Order " + code);
    EXPECT_TRUE(Record::Exists(folder_->drafts_path(), code));
    EXPECT_FALSE(terminal->AddMenuItem("NoSuchDish"));
    terminal->CloseTable();
  }
  // Another visit (or another terminal) finds the order and adds to it.
  auto terminal = Terminal();
  ASSERT_TRUE(terminal->OpenTable(table5_));
  ASSERT_EQ(terminal->order().sale().lines.size(), 1u);
  ASSERT_TRUE(terminal->AddMenuItem("Coffee"));
  // Adding Coffee twice merges into one line of quantity 2, so the total is 1250 + 2 * 300 = 1850
  // hundredths.
  ASSERT_TRUE(terminal->AddMenuItem("Coffee"));
  EXPECT_EQ(terminal->order().sale().code, code);
  ASSERT_EQ(terminal->order().sale().lines.size(), 2u);
  EXPECT_EQ(terminal->order().sale().lines[1].quantity, 2.0);
  EXPECT_EQ(terminal->order().sale().totals.total, 1850);
  EXPECT_EQ(CurrentOrder(table2_), "");

  // Paying 20.00 in cash against 18.50 leaves 150 in change. Completing the payment closes the
  // table, clears its order link, deletes the draft, and writes a paid transaction of 1850 under
  // last_paid_code.
  PaymentSession session = terminal->BeginPayment(kCashCommand, nullptr, {});
  EXPECT_EQ(session.selected_method(), "Cash");
  EXPECT_EQ(session.AddPayment("Cash", "20.00", ""), std::nullopt);
  ASSERT_TRUE(session.Confirm().closed);
  ASSERT_TRUE(terminal->CompletePayment(session.Outcome()));

  EXPECT_FALSE(terminal->table_open());
  EXPECT_EQ(terminal->last_change(), 150);
  EXPECT_EQ(CurrentOrder(table5_), "");
  EXPECT_FALSE(Record::Exists(folder_->drafts_path(), code));
  Record sale;
  ASSERT_TRUE(sale.Open(folder_->transactions_path(), terminal->last_paid_code()));
  EXPECT_EQ(GetStatus(sale), kStatusPaid);
  EXPECT_EQ(GetTotal(sale), 1850);

  // The table is free: the next guests start a new order.
  ASSERT_TRUE(terminal->OpenTable(table5_));
  EXPECT_FALSE(terminal->order().sale().HasLines());
  EXPECT_EQ(terminal->Title(), "Table 5");
}

// Each command preselects its own payment method. The amount due for one Coffee is shown as $3.00.
TEST_F(TerminalTest, OtherMethodsAreSelectedForTheCommand) {
  auto terminal = Terminal();
  ASSERT_TRUE(terminal->OpenTable(table2_));
  ASSERT_TRUE(terminal->AddMenuItem("Coffee"));
  for (const char* method : {kCheckCommand, kCreditCommand}) {
    PaymentSession session = terminal->BeginPayment(method, nullptr, {});
    EXPECT_EQ(session.selected_method(), method);
    EXPECT_EQ(session.amount_text(), "$3.00");
  }
}

// Answering Cancel keeps the order and its link on the table. Answering "Void transaction" clears
// the link, deletes the draft, empties the order and logs that nothing was recorded.
TEST_F(TerminalTest, VoidAsksThenDropsTheOrder) {
  auto terminal = Terminal();
  ASSERT_TRUE(terminal->OpenTable(table2_));
  ASSERT_TRUE(terminal->AddMenuItem("Benedict"));
  const std::string code = terminal->order().sale().code;

  prompter_.Answer("Cancel");
  EXPECT_FALSE(terminal->VoidOrder());
  EXPECT_EQ(prompter_.log().back(),
            "? Confirm Clear Transaction | Are you sure you want to void the current "
            "transaction? | Void transaction | Cancel");
  EXPECT_EQ(CurrentOrder(table2_), code);

  prompter_.Answer("Void transaction");
  ASSERT_TRUE(terminal->VoidOrder());
  EXPECT_EQ(CurrentOrder(table2_), "");
  EXPECT_FALSE(Record::Exists(folder_->drafts_path(), code));
  EXPECT_FALSE(terminal->order().sale().HasLines());
  EXPECT_NE(std::find(log_.begin(), log_.end(), "TRANSACTION CLEARED WITHOUT RECORDING"),
            log_.end());
}

// The table is pointed at DFT99, for which no draft record exists. Opening it shows an empty order
// and clears the link, and the next item starts a draft under a different code.
TEST_F(TerminalTest, AnOrderWhoseDraftIsGoneCountsAsNone) {
  {
    Record table;
    ASSERT_TRUE(table.Open(TablesTablePath(path()), table5_));
    table.SetText(kTableCurrentOrderField, "DFT99");
    ASSERT_TRUE(table.Flush().ok());
  }
  auto terminal = Terminal();
  ASSERT_TRUE(terminal->OpenTable(table5_));
  EXPECT_FALSE(terminal->order().sale().HasLines());
  EXPECT_EQ(CurrentOrder(table5_), "");
  ASSERT_TRUE(terminal->AddMenuItem("Coffee"));
  EXPECT_NE(terminal->order().sale().code, "DFT99");
}

}  // namespace
}  // namespace zentil
