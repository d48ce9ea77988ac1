// Gift cards: a stored balance under a code (table GiftCards, keyed by the code
// exactly as typed). Here are the card operations the payment dialog calls
// when a card is spent, given back or issued as a refund, and the engine of
// the "Gift Cards" dialog of the sales screen. Every operation opens, writes
// and closes the record within the call; user-interface thread.
#ifndef ZENTIL_CATALOGUE_GIFT_CARD_H_
#define ZENTIL_CATALOGUE_GIFT_CARD_H_

#include <optional>
#include <string>

#include "money/currency_format.h"
#include "money/money.h"
#include "platform/field_error.h"
#include "platform/prompter.h"

namespace zentil {

// GiftCards record fields, as the data folder stores them.
inline constexpr char kGiftCardInitialAmountField[] = "InitialAmount";
inline constexpr char kGiftCardAvailableAmountField[] = "AvailableAmount";
// "0" on issue, "1" on delete; a record without it counts as deleted.
inline constexpr char kGiftCardDeletedField[] = "Deleted";

// The payment method's name and the sale line of a sold card.
inline constexpr char kGiftCardMethodName[] = "Gift Card";
inline constexpr char kGiftCardLineCode[] = "Gift Card";
// "Gift Card: %s" with the card code.
std::string GiftCardLineDescription(const std::string& code);

struct GiftCard {
  std::string code;
  Money initial_amount = 0;
  Money available_amount = 0;
};

// `folder` below is the business's data folder path.

// Open card: the card when its record can be opened and is not deleted.
std::optional<GiftCard> OpenGiftCard(const std::string& folder, const std::string& code);
// The balance of an existing card; 0 for a missing or deleted one.
Money GiftCardBalance(const std::string& folder, const std::string& code);

// Issue card: InitialAmount = AvailableAmount = amount and Deleted "0", written
// at once (over an existing record of that code). False only when the record
// cannot be written (an unusable code or folder).
bool IssueGiftCard(const std::string& folder, const std::string& code, Money amount);
// Spend: AvailableAmount - amount, written at once; false when the card does
// not exist or holds less than `amount` at that moment. With a `hold` name the
// amount is also added to the card's field "Hold-<hold>" in the same write, so
// a debit whose sale never arrives can be found and given back (see
// ReleaseGiftCardHold).
bool SpendGiftCard(const std::string& folder, const std::string& code, Money amount,
                   const std::string& hold = "");
// Give back (undoing a sale's gift-card payment): AvailableAmount + amount,
// and the `hold` lowered by it; false when the card does not exist.
bool GiveBackToGiftCard(const std::string& folder, const std::string& code, Money amount,
                        const std::string& hold = "");
// Ends a hold: the held amount goes back to the card when `give_back` (the
// sale was not stored), and the hold field goes in both cases. Returns the
// amount given back (0 when there was no hold or nothing went back).
Money ReleaseGiftCardHold(const std::string& folder, const std::string& code,
                          const std::string& hold, bool give_back);
// Delete card: Deleted "1"; true when the card existed and the change was stored.
bool DeleteGiftCard(const std::string& folder, const std::string& code);

// Paying a sale with a card on the payment dialog ("Apply Gift Card").
struct GiftCardPaymentResult {
  bool applied = false;
  Money amount = 0;     // what was spent from the card (the amount to record)
  std::string message;  // the refusal to show when nothing was applied and the
                        // user did not simply decline; "" otherwise
};
// Checks the card, asks "Insufficient Funds" when the balance is below
// `tendered` (accepting lowers the amount to the balance; declining cancels),
// then spends the amount from the card.
GiftCardPaymentResult ApplyGiftCardPayment(const std::string& folder, const std::string& code,
                                           Money tendered, const CurrencyFormat& currency,
                                           Prompter& prompter, const std::string& hold = "");

// Refunding onto a new card: refuses a code that already has a card (the
// message is returned), otherwise issues a card for `amount`.
std::optional<std::string> IssueRefundGiftCard(const std::string& folder, const std::string& code,
                                               Money amount);

// Undoing one gift-card payment (removing it or cancelling all payments): a
// sale gives the amount back to the card, a refund deletes the card it issued.
// Cards that no longer exist are left alone.
void UndoGiftCardPayment(const std::string& folder, const std::string& code, Money amount,
                         bool refund, const std::string& hold = "");

// The "Gift Cards" dialog.
inline constexpr char kGiftCardsDialogTitle[] = "Gift Cards";
inline constexpr char kGiftCardCodeField[] = "Code";
inline constexpr char kGiftCardAmountField[] = "Amount";

struct GiftCardIssueForm {
  std::string code;         // "Enter the gift card code:"
  std::string amount_text;  // "Enter the gift card amount:" as typed
};
// "Add" while issuing: the checks, then the card is issued. On success
// `*amount` holds the card's value so the sales screen can add the sale line
// (GiftCardLineDescription, tax "None", quantity 1, the amount as unit value).
std::optional<FieldError> IssueGiftCardFromDialog(const std::string& folder,
                                                  const GiftCardIssueForm& form,
                                                  const CurrencyFormat& currency, Money* amount);

// "Retrieve" while checking: an error for an empty code, else the result text
// "Gift Card Balance: %s" (0 for a code without a card) in `*result_text`.
std::optional<FieldError> CheckGiftCardBalanceFromDialog(const std::string& folder,
                                                         const std::string& code,
                                                         const CurrencyFormat& currency,
                                                         std::string* result_text);

}  // namespace zentil

#endif  // ZENTIL_CATALOGUE_GIFT_CARD_H_
