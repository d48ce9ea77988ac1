// Charging a card through the gateway's payment component: the card details
// the card dialog collects, the checks made before a charge, the charge
// itself (run on the charge task's thread), the account test, and the
// CardCharger the payment dialog calls. Nothing about the card is stored or
// logged; only the gateway's reference leaves this code.
#ifndef ZENTIL_CARDS_CARD_CHARGE_H_
#define ZENTIL_CARDS_CARD_CHARGE_H_

#include <array>
#include <atomic>
#include <functional>
#include <optional>
#include <string>

#include "cards/gateway_account.h"
#include "money/business.h"
#include "money/money.h"
#include "platform/prompter.h"
#include "sales/payment.h"

namespace zentil {

inline constexpr char kChooseProvider[] = "Please choose a provider.";
inline constexpr char kUnsupportedTransactionType[] = "Unsupported credit card transaction type";
inline constexpr char kCardPresentNotSupported[] =
    "Card Present transactions are not supported for this gateway at this time.";
inline constexpr char kChargeWindowTitle[] = "Charge Customer by Credit Card";
inline constexpr char kPleaseWait[] = "Please wait...";

// Transaction kinds: 1 a typed-in card, 2 a swiped card.
inline constexpr int kTypedCard = 1;
inline constexpr int kSwipedCard = 2;

// What the card dialog collects. The billing texts go to slots 11 to 18:
// first name, last name, street, city, state, postal code, country (by name;
// sent as its two-letter code), e-mail.
struct CardDetails {
  int kind = kTypedCard;
  std::string holder;
  std::string number;      // typed card
  std::string track_data;  // swiped card: the raw text of the swipe
  std::string card_type;   // the provider chosen ("Visa", ...)
  int expiry_month = 0;
  int expiry_year = 0;
  std::string verification;
  std::array<std::string, 8> billing;
};

// The checks before a charge that concern the card: a provider chosen, then
// the expiry and Luhn checks. The message to show, or nullopt.
std::optional<std::string> CheckCardDetails(const CardDetails& card, std::time_t now);

struct CardChargeOutcome {
  int code = 3;  // 0 success, 1 cancelled, 2 failed, 3 not attempted
  std::string reference;
  std::string message;
};

// One charge of `amount_cents` through `component_folder`'s component for the
// account. Blocks until the component answers; `cancel` set from another
// thread asks it to stop; `progress` (may be empty) gets its percentages on
// this thread. A success without a reference is turned into a failure.
CardChargeOutcome RunCardCharge(const GatewayAccount& account, const CardDetails& card,
                                int64_t amount_cents, const std::string& reference,
                                const std::string& description, const std::string& component_folder,
                                const std::atomic<bool>& cancel,
                                const std::function<void(int)>& progress = {});

// The "Test account" button: the fixed test request through the component.
// The title and text to show ("Test succeeded" / "Test failed").
struct AccountTestOutcome {
  bool succeeded = false;
  std::string title;
  std::string text;
};
AccountTestOutcome RunAccountTest(const GatewayAccount& account,
                                  const std::string& component_folder);

// The CardCharger of the payment dialog: asks for the card, checks it, runs
// the charge through `run_in_background` (the progress window, which calls
// the work on another thread and lets the user cancel it) and answers.
class ComponentCardCharger : public CardCharger {
 public:
  // The card dialog: the details, or nullopt when it was cancelled.
  using DetailsAsker = std::function<std::optional<CardDetails>(Money amount)>;
  // Runs `work` to the end, passing the cancel flag the user can set.
  using BackgroundRunner =
      std::function<void(const std::function<void(const std::atomic<bool>& cancel)>& work)>;

  // `folder` (the business, which may switch) must outlive the charger.
  ComponentCardCharger(const Business& folder, Prompter& prompter, DetailsAsker ask_details,
                       BackgroundRunner run_in_background);
  CardChargeResult Charge(Money amount, const std::string& gateway) override;

 private:
  const Business& folder_;
  Prompter& prompter_;
  DetailsAsker ask_details_;
  BackgroundRunner run_in_background_;
};

// A runner that does the work on the calling thread with no way to cancel.
void RunInForeground(const std::function<void(const std::atomic<bool>& cancel)>& work);

}  // namespace zentil

#endif  // ZENTIL_CARDS_CARD_CHARGE_H_
