// The payment dialog's engine: one PaymentSession holds what a sale (or a
// refund) has been paid so far, offers the methods and the suggested amount,
// and runs every step of adding, removing, confirming and cancelling
// payments, with cash rounding, gift cards and card charges. The desktop's
// payment dialog and `zentilctl till` bind to it; user-interface thread.
#ifndef ZENTIL_SALES_PAYMENT_H_
#define ZENTIL_SALES_PAYMENT_H_

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "money/business.h"
#include "money/currency_format.h"
#include "money/money.h"
#include "money/option_fields.h"
#include "money/rounding.h"
#include "platform/field_error.h"
#include "platform/prompter.h"
#include "sales/transaction.h"
#include "sales/transaction_store.h"

namespace zentil {

// Misc/Options fields the payment dialog reads (and ShowVKeyPad writes).
inline constexpr char kShowVKeyPadField[] = "ShowVKeyPad";
inline constexpr char kPayMethodOptionField[] = "PayMethod";

// Field identifiers of the payment dialog's FieldErrors.
inline constexpr char kPaymentAmountField[] = "Amount";
inline constexpr char kPaymentMethodField[] = "Method";
inline constexpr char kPaymentGiftCardField[] = "GiftCardCode";

// What the dialog reads from the business when it opens.
struct PaymentSettings {
  std::vector<std::string> methods_list = {"Cash", "Credit", "Check"};  // PaymentMethodsList
  std::string card_method = "Credit";                                   // PaymentMethodCC
  bool allow_gift_cards = false;                                        // AllowGiftCards
  bool charge_card = false;                                             // ChargeCard
  std::string gateway;                                                  // PayMethod
  bool show_keypad = true;                                              // ShowVKeyPad != 0
  RoundingSettings rounding;
  CurrencyFormat currency;
};
PaymentSettings LoadPaymentSettings(const Business& folder);
// Splits PaymentMethodsList at commas; entries are trimmed, empty ones dropped.
std::vector<std::string> SplitPaymentMethods(const std::string& list);

// The outcome of one card charge through the payment component.
struct CardChargeResult {
  enum class Status {
    kCharged,     // the gateway took the charge; `reference` is its number
    kFailed,      // the gateway refused; `message` says why
    kNotCharged,  // the card dialog was cancelled or refused the card itself
                  // (it has already told the user)
  };
  Status status = Status::kNotCharged;
  std::string reference;
  std::string message;
};

// Runs the card details dialog and the charge for `amount` minor units. The
// card payments code implements it; the payment session has already checked
// that a gateway is set up and that the currency has two digits.
class CardCharger {
 public:
  virtual ~CardCharger() = default;
  virtual CardChargeResult Charge(Money amount, const std::string& gateway) = 0;
};

// The "Apply Gift Card" dialog ("Enter the gift card code:", "Apply Gift
// Code"): the typed code, or nullopt/"" when the dialog was closed.
using GiftCardCodeAsker = std::function<std::optional<std::string>()>;

// The captions that differ between a sale and a refund.
struct PaymentTexts {
  std::string title;            // "Payment" / "Process Refund"
  std::string due_label;        // "Total Amount Due:" / "Total Refund Due:"
  std::string amount_label;     // "Amount Tendered:" / "Refund Amount:"
  std::string reference_label;  // "Payment Reference:" / "Refund Reference:"
  std::string add_button;       // "Add Payment" / "Add Refund"
  std::string method_column;    // "Payment Method" / "Refund Method"
  std::string amount_column;    // "Amount Applied"
  std::string remove_button;    // "Remove Payment"
  std::string confirm_button;   // "Record"
};

// One row of the payments list: "%s (Ref: %s)" or the method, and the amount.
struct PaymentRow {
  std::string method_text;
  std::string amount_text;

  bool operator==(const PaymentRow&) const = default;
};

struct ConfirmResult {
  bool closed = false;  // the dialog closes as confirmed
  std::optional<FieldError> error;
};

class PaymentSession {
 public:
  // `amount_due` is the sale's Total less what stored payments already kept;
  // `default_method` is selected at the start ("Cash" from the sales screen).
  // `prompter`, `charger` (may be null: no payment component) and the asker
  // must outlive the session.
  PaymentSession(const Business& folder, PaymentSettings settings, Money amount_due,
                 std::string default_method, bool refund_mode, Prompter& prompter,
                 CardCharger* charger, GiftCardCodeAsker ask_gift_card_code);

  const PaymentTexts& texts() const { return texts_; }
  bool refund_mode() const { return refund_mode_; }
  // The methods offered, in order: the list, then "Gift Card" when allowed;
  // the card method is left out in refund mode.
  const std::vector<std::string>& methods() const { return methods_; }
  // The methods as the list shows them, numbered for the keyboard: "1  Cash",
  // "2  Credit", ...; from the tenth on without a number.
  std::vector<std::string> MethodLabels() const;
  // The line under the list that says how to choose by keys.
  std::string MethodHint() const;
  const std::string& selected_method() const { return selected_method_; }
  // The amount and reference fields as the dialog shows them.
  const std::string& amount_text() const { return amount_text_; }
  const std::string& reference() const { return reference_; }
  void set_amount_text(std::string text) { amount_text_ = std::move(text); }
  void set_reference(std::string text) { reference_ = std::move(text); }

  Money amount_due() const { return amount_due_; }
  Money remaining() const { return state_.due; }
  Money change() const { return state_.change; }
  Money rounding_amount() const { return state_.rounding_amount; }
  const std::vector<Payment>& payments() const { return payments_; }
  std::vector<PaymentRow> PaymentRows() const;
  // The business currency, and an amount as money in it.
  const CurrencyFormat& currency() const { return settings_.currency; }
  std::string MoneyText(Money amount) const;

  // The amount proposed for a tender of `method`: the remaining amount,
  // rounded when cash rounding applies to that method.
  Money SuggestedAmount(const std::string& method) const;

  // Changing the method: empties the reference and, when the amount field
  // differs from the suggestion, asks "Update Amount?". False for a method
  // that is not offered.
  bool SelectMethod(const std::string& method);
  // Selects without the question and puts the suggestion in the field.
  bool SelectMethodQuietly(const std::string& method);

  // "Add Payment" with the selected method and the fields. nullopt when the
  // payment was added or the attempt ended without a message (a closed gift
  // card dialog, a declined question, a card charge that already reported).
  std::optional<FieldError> AddPayment();
  // Selects `method` quietly, fills the fields and adds.
  std::optional<FieldError> AddPayment(const std::string& method, const std::string& amount_text,
                                       const std::string& reference);

  // "Remove Payment" for the payment at `index` (0-based): asks, undoes a
  // gift-card payment on its card and logs. True when it was removed.
  bool RemovePayment(size_t index);

  // "Record".
  ConfirmResult Confirm();
  // The Enter key: adds the amount in the field with the selected method and
  // closes once nothing remains due. A part payment is taken without the
  // "Apply Payment?" question or the "cannot be less" hint, so a split tender
  // is the amounts, the methods and Enter.
  ConfirmResult Enter();
  // Closing the dialog: asks when payments were taken and, on "Remove
  // Payments", undoes the gift-card payments. True when the dialog closes.
  bool Cancel();
  // The dialog goes away without a choice (the program is closing): the
  // gift-card payments are undone without a question.
  void Abandon();

  // What the sales screen takes over after a confirmed dialog.
  PaymentOutcome Outcome() const;

  // The on-screen keypad and its toggle ("Hide Keypad" / "Show Keypad"); the
  // choice is stored in ShowVKeyPad.
  bool keypad_shown() const { return keypad_shown_; }
  std::string KeypadButtonText() const;
  void ToggleKeypad();

 private:
  enum class AddStatus { kAdded, kRefused, kEnded };
  AddStatus TryAdd(std::optional<FieldError>* error);
  bool MethodOffered(const std::string& method) const;
  // Re-runs the money arithmetic of every payment from the amount due, so a
  // removal leaves remaining, change and rounding as if it never happened.
  void Replay();
  void ApplyAmount(const Payment& payment);
  void UndoGiftCard(const Payment& payment);
  void RefreshSuggestion();

  std::string folder_;
  PaymentSettings settings_;
  Money amount_due_;
  bool refund_mode_;
  Prompter& prompter_;
  CardCharger* charger_;
  GiftCardCodeAsker ask_gift_card_code_;
  PaymentTexts texts_;
  std::vector<std::string> methods_;
  std::string selected_method_;
  std::string amount_text_;
  std::string reference_;
  PaymentState state_;
  std::vector<Payment> payments_;
  bool keypad_shown_;
  std::string token_;  // names the holds on the cards debited; "" until one is
};

// Opens a session with the business's settings.
PaymentSession OpenPaymentSession(const Business& folder, Money amount_due,
                                  const std::string& default_method, bool refund_mode,
                                  Prompter& prompter, CardCharger* charger,
                                  GiftCardCodeAsker ask_gift_card_code);

// The payment taken for a changed paid sale during "Save Edits": opens a
// session for the amount due with "Cash" selected and hands it to
// `run_dialog`, which shows it and returns whether it closed confirmed.
class SessionPaymentCollector : public EditPaymentCollector {
 public:
  using RunDialog = std::function<bool(PaymentSession& session)>;
  SessionPaymentCollector(const Business& folder, Prompter& prompter, CardCharger* charger,
                          GiftCardCodeAsker ask_gift_card_code, RunDialog run_dialog);
  bool CollectPayment(Money amount_due, PaymentOutcome* outcome) override;

 private:
  const Business& folder_;
  Prompter& prompter_;
  CardCharger* charger_;
  GiftCardCodeAsker ask_gift_card_code_;
  RunDialog run_dialog_;
};

}  // namespace zentil

#endif  // ZENTIL_SALES_PAYMENT_H_
