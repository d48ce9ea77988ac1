/*
 * Drives gift cards stored as records in the gift cards table, each holding InitialAmount,
 * AvailableAmount and a Deleted flag. Issuing, spending, giving back and deleting change those
 * fields; a record without Deleted, or marked deleted, counts as no card, and its file stays on
 * disk. Payment and dialog helpers work on top of these, asking the prompter when a card cannot
 * cover a sale, and two forked processes check that concurrent spends are neither lost nor
 * overdrawn.
 */
#include "catalogue/gift_card.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "store/record.h"
#include "store/table.h"
#include "support/test_env.h"

namespace zentil::testing {
namespace {

class GiftCardTest : public ZentilTest {
 protected:
  std::string table() const { return TablePath(data_folder(), kGiftCardsTable); }
  CurrencyFormat currency;
};

TEST_F(GiftCardTest, IssueSpendGiveBackDelete) {
  // No record exists yet, so opening fails.
  EXPECT_FALSE(OpenGiftCard(data_folder(), "GC1"));
  ASSERT_TRUE(IssueGiftCard(data_folder(), "GC1", 5000));
  // A new card stores both amounts equal and Deleted=0 on one line.
  EXPECT_EQ(ReadFile(RecordPath(table(), "GC1")),
            "InitialAmount=5000&AvailableAmount=5000&Deleted=0");
  // 5000 - 1250 + 250 leaves 4000 available, while the initial amount is untouched.
  EXPECT_TRUE(SpendGiftCard(data_folder(), "GC1", 1250));
  EXPECT_TRUE(GiveBackToGiftCard(data_folder(), "GC1", 250));
  auto card = OpenGiftCard(data_folder(), "GC1");
  ASSERT_TRUE(card);
  EXPECT_EQ(card->initial_amount, 5000);
  EXPECT_EQ(card->available_amount, 4000);

  // Issuing an existing code again resets both amounts.
  ASSERT_TRUE(IssueGiftCard(data_folder(), "GC1", 700));
  EXPECT_EQ(OpenGiftCard(data_folder(), "GC1")->initial_amount, 700);
  EXPECT_EQ(GiftCardBalance(data_folder(), "GC1"), 700);

  EXPECT_TRUE(DeleteGiftCard(data_folder(), "GC1"));
  // A deleted card cannot be deleted again, spent from or topped up, and its balance reads 0.
  EXPECT_FALSE(DeleteGiftCard(data_folder(), "GC1"));
  EXPECT_FALSE(SpendGiftCard(data_folder(), "GC1", 1));
  EXPECT_FALSE(GiveBackToGiftCard(data_folder(), "GC1", 1));
  EXPECT_EQ(GiftCardBalance(data_folder(), "GC1"), 0);
}

TEST_F(GiftCardTest, TwoTillsSpendingFromOneCardLoseNothingAndNeverOverdraw) {
  ASSERT_TRUE(IssueGiftCard(data_folder(), "SHARED", 10000));
  // Two processes each try 60 spends of 1.00 from a card holding 100.00: every
  // spend must be counted, and the card must stop at zero.
  constexpr int kTills = 2;
  // Each child exits with its count of successful spends, at most 60, which fits in an exit
  // status.
  constexpr int kTries = 60;
  pid_t tills[kTills];
  for (pid_t& till : tills) {
    till = fork();
    if (till == 0) {
      int spent = 0;
      for (int i = 0; i < kTries; ++i) spent += SpendGiftCard(data_folder(), "SHARED", 100) ? 1 : 0;
      _exit(spent);
    }
  }
  int spent = 0;
  for (pid_t till : tills) {
    int status = 0;
    waitpid(till, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    spent += WEXITSTATUS(status);
  }
  // 120 attempts against 100 units: exactly 100 must succeed and the balance must end at 0, so no
  // spend was lost or counted twice.
  EXPECT_EQ(spent, 100);
  EXPECT_EQ(GiftCardBalance(data_folder(), "SHARED"), 0);
}

TEST_F(GiftCardTest, RecordWithoutDeletedFieldDoesNotExist) {
  // Written by hand without Deleted, the record is treated as absent, and a spend must leave its
  // file unchanged.
  WriteFile(RecordPath(table(), "HAND"), "InitialAmount=100&AvailableAmount=100");
  EXPECT_FALSE(OpenGiftCard(data_folder(), "HAND"));
  EXPECT_FALSE(SpendGiftCard(data_folder(), "HAND", 10));
  EXPECT_EQ(ReadFile(RecordPath(table(), "HAND")), "InitialAmount=100&AvailableAmount=100");
}

TEST_F(GiftCardTest, UnusableCodesAreRefused) {
  // Empty, "." and ".." codes and codes with either slash are refused for both issue and open.
  for (const char* code : {"", ".", "..", "a/b", "a\\b"}) {
    EXPECT_FALSE(IssueGiftCard(data_folder(), code, 100)) << code;
    EXPECT_FALSE(OpenGiftCard(data_folder(), code)) << code;
  }
  // An empty code must not fall back to a numbered record such as "1".
  EXPECT_FALSE(Record::Exists(table(), "1")) << "an empty code must not take a number";
}

TEST_F(GiftCardTest, PaymentSteps) {
  IssueGiftCard(data_folder(), "TWENTY", 2000);
  IssueGiftCard(data_folder(), "EMPTY", 0);
  const struct {
    const char* name;
    const char* code;
    Money tendered;
    const char* answer;  // to "Insufficient Funds"; "" when not asked
    bool applied;
    Money amount;
    const char* message;
    Money balance_after;
  } cases[] = {
      {"no card", "NONE", 500, "", false, 0,
       "No gift code matches the entered code. Enter a "
       "different code.",
       0},
      {"empty card", "EMPTY", 500, "", false, 0, "The balance for this gift card is empty.", 0},
      {"within balance", "TWENTY", 500, "", true, 500, "", 1500},
      {"above balance, declined", "TWENTY", 3000, "Cancel", false, 0, "", 1500},
      {"above balance, applied", "TWENTY", 3000, "Apply", true, 1500, "", 0},
      {"spent down to 0", "TWENTY", 100, "", false, 0, "The balance for this gift card is empty.",
       0},
  };
  // Cases run in order against shared cards, so TWENTY's balance carries over: 500 from 2000
  // leaves 1500, asking 3000 and answering Cancel leaves 1500, Apply takes the whole 1500 down to
  // 0, and then 100 finds it empty; a prompt appears only when an answer is scripted.
  for (const auto& c : cases) {
    ScriptedPrompter prompter;
    if (*c.answer) prompter.Answer(c.answer);
    const GiftCardPaymentResult r =
        ApplyGiftCardPayment(data_folder(), c.code, c.tendered, currency, prompter);
    EXPECT_EQ(r.applied, c.applied) << c.name;
    EXPECT_EQ(r.amount, c.amount) << c.name;
    EXPECT_EQ(r.message, c.message) << c.name;
    EXPECT_EQ(prompter.log().size(), *c.answer ? 1u : 0u) << c.name;
    EXPECT_EQ(GiftCardBalance(data_folder(), c.code), c.balance_after) << c.name;
  }
}

TEST_F(GiftCardTest, InsufficientFundsQuestionNamesTheBalance) {
  IssueGiftCard(data_folder(), "GC", 2000);
  ScriptedPrompter prompter;
  prompter.Answer("Apply");
  const auto r = ApplyGiftCardPayment(data_folder(), "GC", 3000, currency, prompter);
  EXPECT_EQ(r.amount, 2000);
  // The prompt states the card's balance in currency format and offers Apply, No and Cancel.
  EXPECT_EQ(prompter.log(),
            std::vector<std::string>{"? Insufficient Funds | This gift card only has $20.00. "
                                     "Apply this amount to the purchase? | Apply | No | Cancel"});
}

TEST_F(GiftCardTest, RefundOntoANewCardAndUndo) {
  IssueGiftCard(data_folder(), "TAKEN", 100);
  // A refund card needs a fresh code; an existing code returns the message and keeps its balance.
  EXPECT_EQ(IssueRefundGiftCard(data_folder(), "TAKEN", 900),
            "Gift card code already exists so enter new gift card code.");
  EXPECT_EQ(GiftCardBalance(data_folder(), "TAKEN"), 100);

  // Success returns no message and issues the refund amount on the new card.
  EXPECT_FALSE(IssueRefundGiftCard(data_folder(), "NEW", 900));
  EXPECT_EQ(GiftCardBalance(data_folder(), "NEW"), 900);
  // Undoing a refund card deletes it and leaves Deleted=1 in its file.
  UndoGiftCardPayment(data_folder(), "NEW", 900, /*refund=*/true);
  EXPECT_FALSE(OpenGiftCard(data_folder(), "NEW"));
  EXPECT_NE(ReadFile(RecordPath(table(), "NEW")).find("Deleted=1"), std::string::npos);

  SpendGiftCard(data_folder(), "TAKEN", 60);
  // Undoing a spend gives the amount back to the card.
  UndoGiftCardPayment(data_folder(), "TAKEN", 60, /*refund=*/false);
  EXPECT_EQ(GiftCardBalance(data_folder(), "TAKEN"), 100);
}

TEST_F(GiftCardTest, GiftCardsDialog) {
  const struct {
    const char* name;
    GiftCardIssueForm form;
    const char* field;  // nullptr: issued
    Money amount;
  } cases[] = {
      {"no code", {"", "10.00"}, kGiftCardCodeField, 0},
      {"zero", {"G1", "0"}, kGiftCardAmountField, 0},
      {"negative", {"G1", "-5.00"}, kGiftCardAmountField, 0},
      {"not a number", {"G1", "abc"}, kGiftCardAmountField, 0},
      {"issued", {"G1", "$25.50"}, nullptr, 2550},
  };
  // An error names its field and leaves no card behind; success reports the parsed amount, so
  // $25.50 becomes 2550.
  for (const auto& c : cases) {
    // -1 shows whether the call wrote the amount.
    Money amount = -1;
    const auto error = IssueGiftCardFromDialog(data_folder(), c.form, currency, &amount);
    if (c.field == nullptr) {
      EXPECT_FALSE(error) << c.name;
      EXPECT_EQ(amount, c.amount) << c.name;
      EXPECT_EQ(GiftCardBalance(data_folder(), c.form.code), c.amount) << c.name;
    } else {
      ASSERT_TRUE(error) << c.name;
      EXPECT_EQ(error->field, c.field) << c.name;
      EXPECT_EQ(error->message, std::string(c.field) == kGiftCardCodeField
                                    ? "Please enter the new gift card code to be created."
                                    : "Please enter the gift card value, the value should be "
                                      "greater than zero.")
          << c.name;
      EXPECT_FALSE(OpenGiftCard(data_folder(), c.form.code)) << c.name;
    }
  }
  EXPECT_EQ(GiftCardLineDescription("G1"), "Gift Card: G1");

  std::string text;
  // An empty code is an error; a known code fills the text with its balance; an unknown code is no
  // error and shows $0.00.
  const auto error = CheckGiftCardBalanceFromDialog(data_folder(), "", currency, &text);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->message, "Please enter the gift card code to be checked.");
  EXPECT_FALSE(CheckGiftCardBalanceFromDialog(data_folder(), "G1", currency, &text));
  EXPECT_EQ(text, "Gift Card Balance: $25.50");
  EXPECT_FALSE(CheckGiftCardBalanceFromDialog(data_folder(), "NEVER", currency, &text));
  EXPECT_EQ(text, "Gift Card Balance: $0.00");
}

}  // namespace
}  // namespace zentil::testing
