/*
 * Tests PaymentSession, the logic behind the payment dialog: adding tenders, change and
 * remainders, cash rounding, gift cards spent or issued, card charges, removal and cancelling, and
 * loading its settings from the business. The fixture holds a Business over the test data folder,
 * a ScriptedPrompter whose queued answers play the user's choices in each question and whose log
 * records every question and message, an optional CardCharger, and the gift code that the
 * session's callback returns. Open builds a session for an amount due with "Cash" selected, so
 * tests change settings_, charger_ or gift_code_ before calling it. Money is in minor units: with
 * the default two-digit currency 1000 shows as "$10.00".
 */
#include "sales/payment.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/gift_card.h"
#include "log/activity_log.h"
#include "money/business.h"
#include "store/record.h"
#include "store/table.h"
#include "support/test_env.h"

namespace zentil {
namespace {

using testing::ScriptedPrompter;

// Records every amount it is asked to charge and returns whatever result the test set, so a test
// can check both what was charged and how the session reacts to an approval or a decline.
class FakeCharger : public CardCharger {
 public:
  CardChargeResult result;
  std::vector<Money> charged;
  CardChargeResult Charge(Money amount, const std::string&) override {
    charged.push_back(amount);
    return result;
  }
};

class PaymentTest : public testing::ZentilTest {
 protected:
  void SetUp() override {
    ZentilTest::SetUp();
    folder_ = std::make_unique<Business>(data_folder());
    settings_.currency = CurrencyFormat();  // "$", two digits
    // Collects the text of each live log line; TearDown clears the listener so nothing writes into
    // log_ after the fixture is gone.
    SetLiveLogListener(
        [this](const std::string&, const std::string& text, uint8_t) { log_.push_back(text); });
  }
  void TearDown() override {
    SetLiveLogListener(nullptr);
    ZentilTest::TearDown();
  }

  // The gift code callback reads gift_code_ each time it is called, so a test can change the code
  // between payments; nullopt means the code dialog was closed.
  PaymentSession Open(Money due, bool refund = false) {
    return PaymentSession(*folder_, settings_, due, "Cash", refund, prompter_, charger_,
                          [this]() { return gift_code_; });
  }
  // Cash-only rounding to 5 minor units: with the default rule, a due of 1003 suggests 1005 for
  // cash, and a due of 1002 rounds down to 1000.
  void RoundCashOnly(int rule = kRoundNearestMiddleUp) {
    settings_.rounding.type = kRoundingCashOnly;
    settings_.rounding.interval_index = 0;  // 5 minor units
    settings_.rounding.rule = rule;
  }

  std::unique_ptr<Business> folder_;
  PaymentSettings settings_;
  ScriptedPrompter prompter_;
  CardCharger* charger_ = nullptr;
  std::optional<std::string> gift_code_;
  std::vector<std::string> log_;
};

// Worked case: due 1000, cash 600 plus check 500 is 1100, so remaining is 0 and change is 100; a
// check amount typed with "$" parses the same as one without.
TEST_F(PaymentTest, OverpaymentBecomesChangeAndConfirmCloses) {
  struct Tender {
    const char* method;
    const char* amount;
  };
  struct Case {
    const char* what;
    std::vector<Tender> tenders;
    Money change;
  } cases[] = {
      {"one cash payment of twice the amount", {{"Cash", "20.00"}}, 1000},
      {"cash then check", {{"Cash", "6.00"}, {"Check", "$5.00"}}, 100},
      {"exact amount", {{"Credit", "10"}}, 0},
  };
  // Each case opens a fresh session, so payments from one case never count toward the next.
  for (const Case& c : cases) {
    PaymentSession session = Open(1000);
    for (const Tender& t : c.tenders)
      EXPECT_EQ(session.AddPayment(t.method, t.amount, ""), std::nullopt) << c.what;
    EXPECT_EQ(session.remaining(), 0) << c.what;
    EXPECT_EQ(session.change(), c.change) << c.what;
    EXPECT_TRUE(session.Confirm().closed) << c.what;
    EXPECT_EQ(session.Outcome().change, c.change) << c.what;
    EXPECT_EQ(session.Outcome().payments.size(), c.tenders.size()) << c.what;
  }
  // Sessions that are fully covered close without asking anything.
  EXPECT_TRUE(prompter_.log().empty());
}

// A refused amount adds nothing, so only the 10.00 payment is left; once the due is covered, any
// further amount counts as an overpayment.
TEST_F(PaymentTest, RefusesOverpaymentAndNonPositiveAmounts) {
  PaymentSession session = Open(1000);
  const std::string positive =
      "Amount must be positive value. Enter a proper currency value for Amount Tendered.";
  EXPECT_EQ(session.AddPayment("Cash", "-1.00", "")->message, positive);
  EXPECT_EQ(session.AddPayment("Cash", "abc", "")->message, positive);
  EXPECT_EQ(session.AddPayment("Cash", "0", "")->message, positive);
  ASSERT_EQ(session.AddPayment("Cash", "10.00", ""), std::nullopt);
  EXPECT_EQ(session.AddPayment("Cash", "1.00", "")->message, "Overpayment not allowed.");
  EXPECT_EQ(session.payments().size(), 1u);
}

// With no payments in the list, Confirm validates the amount field itself, and "0" fails the same
// positive-value check as AddPayment.
TEST_F(PaymentTest, ConfirmWithNothingAddedAndZeroEntered) {
  PaymentSession session = Open(1000);
  session.set_amount_text("0");
  ConfirmResult result = session.Confirm();
  EXPECT_FALSE(result.closed);
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->message,
            "Amount must be positive value. Enter a proper currency value for Amount Tendered.");
  EXPECT_TRUE(session.payments().empty());
}

// Confirm adds the field's amount as a payment: 400 of 1000 is taken, leaving 600, and the dialog
// stays open with a message.
TEST_F(PaymentTest, ConfirmAddsTheFieldAndAsksAboutARemainder) {
  PaymentSession session = Open(1000);
  EXPECT_EQ(session.amount_text(), "$10.00");  // the suggestion for "Cash"
  session.set_amount_text("4.00");
  ConfirmResult short_first = session.Confirm();
  EXPECT_FALSE(short_first.closed);
  EXPECT_EQ(short_first.error->message,
            "Total amount tendered cannot be less than total amount due.");
  EXPECT_EQ(session.remaining(), 600);
  // With a payment in the list the remainder is offered; "No" stays open.
  EXPECT_FALSE(session.Confirm().closed);
  prompter_.Answer("Apply Payment");
  EXPECT_TRUE(session.Confirm().closed);
  // The same question is logged twice, once for each Confirm that had a remainder.
  EXPECT_EQ(prompter_.log(),
            (std::vector<std::string>{
                "? Apply Payment? | Do you want to apply the remaining payment amount? | Apply "
                "Payment | No",
                "? Apply Payment? | Do you want to apply the remaining payment amount? | Apply "
                "Payment | No"}));
  EXPECT_EQ(session.payments().size(), 2u);
}

// Due 1003 with cash rounding: cash suggests $10.05, and Credit, which is not rounded, suggests
// $10.03. Switching methods clears the reference and asks before replacing the amount, and an
// unknown method is refused.
TEST_F(PaymentTest, ChangingTheMethodOffersTheSuggestedAmount) {
  RoundCashOnly();
  PaymentSession session = Open(1003);
  EXPECT_EQ(session.amount_text(), "$10.05");  // cash is rounded
  session.set_reference("r1");
  prompter_.Answer("Yes, Update Amount");
  ASSERT_TRUE(session.SelectMethod("Credit"));
  EXPECT_EQ(session.reference(), "");
  EXPECT_EQ(session.amount_text(), "$10.03");
  // The field already shows the suggestion for "Check": no question.
  ASSERT_TRUE(session.SelectMethod("Check"));
  EXPECT_EQ(prompter_.log(),
            (std::vector<std::string>{"? Update Amount? | Do you want to adjust the payment "
                                      "amount from $10.05 to $10.03? | Yes, Update Amount | No"}));
  EXPECT_FALSE(session.SelectMethod("Bitcoin"));
}

// "cash" in the methods list is treated as cash even in lower case, while "Credit" is never
// rounded.
TEST_F(PaymentTest, CashRoundingAppliesToCashInAnyLetterCaseOnly) {
  RoundCashOnly();
  settings_.methods_list = {"cash", "Credit"};
  {
    PaymentSession session = Open(1002);
    ASSERT_EQ(session.AddPayment("Credit", "10.00", ""), std::nullopt);
    EXPECT_EQ(session.remaining(), 2);  // a card payment is never rounded
    EXPECT_EQ(session.rounding_amount(), 0);
  }
  {
    PaymentSession session = Open(1002);
    ASSERT_EQ(session.AddPayment("cash", "10.00", ""), std::nullopt);
    // Due 1002: the 2 left after 1000 in cash rounds to 0 and is written off, recorded as a
    // rounding amount of -2.
    EXPECT_EQ(session.remaining(), 0);  // 2 owed is written off
    EXPECT_EQ(session.rounding_amount(), -2);
    EXPECT_TRUE(session.Confirm().closed);
  }
  {
    // Overpaid by 3 in cash: the change is rounded to 5.
    PaymentSession session = Open(1002);
    // 1005 in cash against 1002: the due rounds down to 1000, so the change is 5 and the rounding
    // amount is -2.
    ASSERT_EQ(session.AddPayment("cash", "10.05", ""), std::nullopt);
    EXPECT_EQ(session.change(), 5);
    EXPECT_EQ(session.rounding_amount(), -2);
  }
  {
    // A remainder that rounds to nothing may be settled with a 0 payment.
    PaymentSession session = Open(1002);
    ASSERT_EQ(session.AddPayment("Credit", "10.00", ""), std::nullopt);
    // After 1000 by card the 2 left rounds to 0 for cash, and a 0 cash payment, refused as
    // non-positive elsewhere, settles it.
    EXPECT_EQ(session.SuggestedAmount("cash"), 0);
    EXPECT_EQ(session.AddPayment("cash", "0", ""), std::nullopt);
    EXPECT_EQ(session.remaining(), 0);
    EXPECT_EQ(session.rounding_amount(), -2);
  }
}

// Enter takes a part payment without a question or a hint, so cash and a gift
// card are the amounts, the methods and Enter; the method recorded is the
// one selected when Enter was pressed.
TEST_F(PaymentTest, EnterTakesPartPaymentsQuietlyAndClosesWhenCovered) {
  settings_.allow_gift_cards = true;
  ASSERT_TRUE(IssueGiftCard(data_folder(), "G1", 5000));
  PaymentSession session = Open(2215);
  session.set_amount_text("10");
  // 1000 of 2215 is taken silently; the field is then refilled with the remaining 1215.
  ConfirmResult part = session.Enter();
  EXPECT_FALSE(part.closed);
  EXPECT_EQ(part.error, std::nullopt);
  EXPECT_EQ(session.remaining(), 1215);
  EXPECT_EQ(session.amount_text(), "$12.15");  // the rest, ready for the next method

  ASSERT_TRUE(session.SelectMethod("Gift Card"));
  gift_code_ = "G1";
  // The gift card holds 5000, so Enter takes the field's $12.15 from it and the sale is covered,
  // which closes the dialog.
  EXPECT_TRUE(session.Enter().closed);
  EXPECT_TRUE(prompter_.log().empty());
  ASSERT_EQ(session.payments().size(), 2u);
  EXPECT_EQ(session.payments()[0].method, "Cash");
  EXPECT_EQ(session.payments()[0].amount, 1000);
  EXPECT_EQ(session.payments()[1].method, "Gift Card");
  EXPECT_EQ(session.payments()[1].amount, 1215);
  EXPECT_EQ(GiftCardBalance(data_folder(), "G1"), 5000 - 1215);

  // Once covered, Enter only closes; it never adds an overpayment.
  EXPECT_TRUE(session.Enter().closed);
  EXPECT_EQ(session.payments().size(), 2u);

  // A refused amount keeps the dialog open with its message, as Record does.
  PaymentSession other = Open(1000);
  other.set_amount_text("abc");
  // "abc" fails the positive-value check, and Enter reports it the same way AddPayment does.
  ConfirmResult refused = other.Enter();
  EXPECT_FALSE(refused.closed);
  ASSERT_TRUE(refused.error);
  EXPECT_EQ(refused.error->message,
            "Amount must be positive value. Enter a proper currency value for Amount Tendered.");
  // A gift card dialog closed without a code adds nothing and says nothing.
  ASSERT_TRUE(other.SelectMethodQuietly("Gift Card"));
  gift_code_ = std::nullopt;
  ConfirmResult ended = other.Enter();
  EXPECT_FALSE(ended.closed);
  EXPECT_EQ(ended.error, std::nullopt);
  EXPECT_TRUE(other.payments().empty());
}

// The card holds 300 against a 500 request. "No" adds nothing and spends nothing; "Apply" takes
// the 300 the card has, leaving 700. Declining is not an error, so AddPayment returns nullopt both
// times.
TEST_F(PaymentTest, GiftCardWithTooLittleBalanceAndItsRemoval) {
  settings_.allow_gift_cards = true;
  ASSERT_TRUE(IssueGiftCard(data_folder(), "G1", 300));
  PaymentSession session = Open(1000);
  // Gift Card is appended to the method list only when allow_gift_cards is set; the labels number
  // each method for the Alt+digit shortcuts.
  EXPECT_EQ(session.methods(), (std::vector<std::string>{"Cash", "Credit", "Check", "Gift Card"}));
  EXPECT_EQ(session.MethodLabels(),
            (std::vector<std::string>{"1  Cash", "2  Credit", "3  Check", "4  Gift Card"}));
  EXPECT_EQ(session.MethodHint(), "Alt+1..4 or the arrows choose");

  gift_code_ = "G1";
  // Declining the question adds nothing and spends nothing.
  prompter_.Answer("No");
  EXPECT_EQ(session.AddPayment("Gift Card", "5.00", ""), std::nullopt);
  EXPECT_TRUE(session.payments().empty());
  EXPECT_EQ(GiftCardBalance(data_folder(), "G1"), 300);

  prompter_.Answer("Apply");
  EXPECT_EQ(session.AddPayment("Gift Card", "5.00", ""), std::nullopt);
  ASSERT_EQ(session.payments().size(), 1u);
  EXPECT_EQ(session.payments()[0].amount, 300);
  EXPECT_EQ(session.remaining(), 700);
  EXPECT_EQ(GiftCardBalance(data_folder(), "G1"), 0);
  EXPECT_EQ(session.PaymentRows()[0].method_text, "Gift Card (Ref: G1)");
  EXPECT_EQ(prompter_.log().back(),
            "? Insufficient Funds | This gift card only has $3.00. Apply this amount to the "
            "purchase? | Apply | No | Cancel");

  // A card spent down to nothing is refused.
  EXPECT_EQ(session.AddPayment("Gift Card", "1.00", "")->message,
            "The balance for this gift card is empty.");

  prompter_.Answer("Remove");
  // Removing the gift card payment puts its 300 back on the card and writes a line to the live log
  // naming the method, the code and the amount.
  ASSERT_TRUE(session.RemovePayment(0));
  EXPECT_EQ(GiftCardBalance(data_folder(), "G1"), 300);
  EXPECT_EQ(session.remaining(), 1000);
  EXPECT_EQ(log_.back(), "Removed payment. Method: Gift Card; Ref: G1; Amount: $3.00");
  EXPECT_EQ(prompter_.log().back(),
            "? Remove Payment | Are you sure you want to remove this payment?\r\n\r\nCredit card "
            "payments will not refund automatically. | Remove | No");
}

// An unknown code is refused with a message; a closed code dialog adds nothing and gives no
// message, and in both cases the remainder is unchanged.
TEST_F(PaymentTest, GiftCardRefusalsLeaveTheStateAlone) {
  settings_.allow_gift_cards = true;
  PaymentSession session = Open(1000);
  gift_code_ = "NOPE";
  EXPECT_EQ(session.AddPayment("Gift Card", "5.00", "")->message,
            "No gift code matches the entered code. Enter a different code.");
  gift_code_.reset();  // the "Apply Gift Card" dialog was closed
  EXPECT_EQ(session.AddPayment("Gift Card", "5.00", ""), std::nullopt);
  EXPECT_TRUE(session.payments().empty());
  EXPECT_EQ(session.remaining(), 1000);
}

// The overpayment check runs before the card is touched, so the balance stays at 5000.
TEST_F(PaymentTest, OverpaymentIsRefusedBeforeTheGiftCardIsSpent) {
  settings_.allow_gift_cards = true;
  ASSERT_TRUE(IssueGiftCard(data_folder(), "G1", 5000));
  PaymentSession session = Open(1000);
  ASSERT_EQ(session.AddPayment("Cash", "10.00", ""), std::nullopt);
  gift_code_ = "G1";
  EXPECT_EQ(session.AddPayment("Gift Card", "5.00", "")->message, "Overpayment not allowed.");
  EXPECT_EQ(GiftCardBalance(data_folder(), "G1"), 5000);
}

// 2000 on a due of 1000 gives 1000 of change; removing that payment takes the change back, so a
// later exact payment leaves no change in the Outcome.
TEST_F(PaymentTest, RemovingAnOverpaymentTakesItsChangeBack) {
  PaymentSession session = Open(1000);
  ASSERT_EQ(session.AddPayment("Cash", "20.00", ""), std::nullopt);
  prompter_.Answer("Remove");
  ASSERT_TRUE(session.RemovePayment(0));
  EXPECT_EQ(session.remaining(), 1000);
  EXPECT_EQ(session.change(), 0);
  ASSERT_EQ(session.AddPayment("Cash", "10.00", ""), std::nullopt);
  EXPECT_EQ(session.Outcome().change, 0);
}

// With payments in the list, Cancel asks first: left unanswered it returns false and keeps
// everything, while "Remove Payments" returns the 400 to the gift card. Card payments are only
// warned about, not refunded.
TEST_F(PaymentTest, CancellingUndoesGiftCardsAndWarnsAboutCards) {
  settings_.allow_gift_cards = true;
  ASSERT_TRUE(IssueGiftCard(data_folder(), "G1", 5000));
  PaymentSession session = Open(1000);
  gift_code_ = "G1";
  ASSERT_EQ(session.AddPayment("Gift Card", "4.00", ""), std::nullopt);
  ASSERT_EQ(session.AddPayment("Credit", "1.00", ""), std::nullopt);
  EXPECT_FALSE(session.Cancel());  // closed without a choice: stays
  prompter_.Answer("Remove Payments");
  EXPECT_TRUE(session.Cancel());
  EXPECT_EQ(GiftCardBalance(data_folder(), "G1"), 5000);
  EXPECT_EQ(prompter_.log().back(),
            "? Cancel Payments | Do you want to cancel the payment(s)?\r\n\r\nNote that credit "
            "card payments will not be refunded automatically. | Remove Payments | No");
  // Without payments the dialog closes at once.
  PaymentSession empty = Open(1000);
  prompter_.Clear();
  EXPECT_TRUE(empty.Cancel());
  EXPECT_TRUE(prompter_.log().empty());
}

// In refund mode Credit is left out, and a gift card payment issues a new card holding the
// refunded amount rather than spending one. An existing code is refused, and cancelling removes
// the issued card.
TEST_F(PaymentTest, RefundModeIssuesNewCardsAndLeavesOutTheCardMethod) {
  settings_.allow_gift_cards = true;
  ASSERT_TRUE(IssueGiftCard(data_folder(), "OLD", 100));
  PaymentSession session = Open(800, /*refund=*/true);
  EXPECT_EQ(session.texts().title, "Process Refund");
  EXPECT_EQ(session.texts().add_button, "Add Refund");
  EXPECT_EQ(session.methods(), (std::vector<std::string>{"Cash", "Check", "Gift Card"}));
  gift_code_ = "OLD";
  EXPECT_EQ(session.AddPayment("Gift Card", "8.00", "")->message,
            "Gift card code already exists so enter new gift card code.");
  gift_code_ = "NEW";
  ASSERT_EQ(session.AddPayment("Gift Card", "8.00", ""), std::nullopt);
  EXPECT_EQ(GiftCardBalance(data_folder(), "NEW"), 800);
  prompter_.Answer("Remove Payments");
  ASSERT_TRUE(session.Cancel());
  EXPECT_FALSE(OpenGiftCard(data_folder(), "NEW").has_value());
}

// With charge_card set, Credit payments go through charger_: no gateway shows a setup message and
// adds nothing, a decline adds nothing, and an approval stores the charger's transaction reference
// in place of the typed one.
TEST_F(PaymentTest, CardChargesGoThroughTheCharger) {
  settings_.charge_card = true;
  {
    // No gateway set up (and no payment component yet).
    PaymentSession session = Open(1000);
    EXPECT_EQ(session.AddPayment("Credit", "10.00", ""), std::nullopt);
    EXPECT_TRUE(session.payments().empty());
    EXPECT_EQ(prompter_.log().back(),
              "! Results | Please set up a payment account under Options -> Credit Card "
              "Gateways.");
  }
  settings_.gateway = "Authorize";
  FakeCharger charger;
  charger_ = &charger;
  {
    charger.result = {CardChargeResult::Status::kFailed, "", "Declined"};
    PaymentSession session = Open(1000);
    EXPECT_EQ(session.AddPayment("Credit", "10.00", ""), std::nullopt);
    EXPECT_TRUE(session.payments().empty());
    EXPECT_EQ(prompter_.log().back(), "! Results | Charge failed.  Declined");
  }
  {
    charger.result = {CardChargeResult::Status::kCharged, "T-77", "Approved"};
    PaymentSession session = Open(1100);
    ASSERT_EQ(session.AddPayment("Credit", "10.00", "typed"), std::nullopt);
    EXPECT_EQ(session.payments()[0].reference, "T-77");
    EXPECT_EQ(prompter_.log().back(),
              "! Results | Charge succeeded. Transaction reference number T-77. Approved");
    // Cash is never charged.
    ASSERT_EQ(session.AddPayment("Cash", "1.00", ""), std::nullopt);
  }
  // Only the two Credit attempts reach the charger, the declined one and the approved one, both
  // 1000; the cash payment never does.
  EXPECT_EQ(charger.charged, (std::vector<Money>{1000, 1000}));
  {
    settings_.currency.currency_digits = 0;
    PaymentSession session = Open(1000);
    EXPECT_EQ(session.AddPayment("Credit", "1000", ""), std::nullopt);
    EXPECT_TRUE(session.payments().empty());
    EXPECT_EQ(prompter_.log().back(),
              "! Error | Credit card processing currently only supports US Dollars with two "
              "digits for cents.");
  }
}

// The methods list is split on commas, trimmed, and empty entries are dropped, so "Cash,
// Voucher,,Card" gives three methods. With no keypad setting stored, show_keypad loads as true.
TEST_F(PaymentTest, SettingsComeFromTheBusiness) {
  Record settings;
  settings.OpenOrNew(TablePath(data_folder(), kMiscTable), kTransactionRecord);
  settings.SetText("PaymentMethodsList", "Cash, Voucher,,Card");
  settings.SetText("PaymentMethodCC", "Card");
  settings.SetText("AllowGiftCards", "1");
  settings.Flush();
  PaymentSettings loaded = LoadPaymentSettings(*folder_);
  EXPECT_EQ(loaded.methods_list, (std::vector<std::string>{"Cash", "Voucher", "Card"}));
  EXPECT_EQ(loaded.card_method, "Card");
  EXPECT_TRUE(loaded.allow_gift_cards);
  EXPECT_TRUE(loaded.show_keypad);

  // OpenPaymentSession loads its settings from the business instead of taking settings_.
  PaymentSession session = OpenPaymentSession(*folder_, 500, "Cash", false, prompter_, nullptr, {});
  EXPECT_EQ(session.KeypadButtonText(), "Hide Keypad");
  // Toggling the keypad writes the choice back to the business, so a fresh load sees show_keypad
  // as false.
  session.ToggleKeypad();
  EXPECT_EQ(session.KeypadButtonText(), "Show Keypad");
  EXPECT_FALSE(LoadPaymentSettings(*folder_).show_keypad);
}

}  // namespace
}  // namespace zentil
