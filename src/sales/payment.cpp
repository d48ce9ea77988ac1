/*
 * Builds and runs the payment dialog's state for a sale or a refund. LoadPaymentSettings reads the
 * methods and gift-card flag from Misc/Transaction and the card, gateway and keypad choices from
 * Misc/Options. PaymentSession turns them into the offered methods and keeps the taken payments
 * beside a PaymentState of due, change and rounding. Every added payment passes through TryAdd and
 * ApplyAmount, and any removal rebuilds that state from the amount due by Replay. A gift-card
 * debit first creates the session's token; Cancel and Abandon undo the debits and finish that
 * token's pending payment as not stored.
 */
#include "sales/payment.h"

#include <algorithm>
#include <utility>

#include "catalogue/gift_card.h"
#include "catalogue/typed_values.h"
#include "log/activity_log.h"
#include "money/number_format.h"
#include "platform/text.h"
#include "sales/numbering.h"
#include "sales/pending_payment.h"
#include "store/record.h"
#include "store/table.h"

namespace zentil {
namespace {

// Shown both for an unparsable or negative amount and for a zero tender that does not settle a
// remainder rounding away for its method.
constexpr char kAmountMustBePositive[] =
    "Amount must be positive value. Enter a proper currency value for Amount Tendered.";
constexpr char kOverpayment[] = "Overpayment not allowed.";
constexpr char kTenderedTooLittle[] = "Total amount tendered cannot be less than total amount due.";
constexpr char kNoGateway[] =
    "Please set up a payment account under Options -> Credit Card Gateways.";
// Shown before any charge when the business currency's digit count is not 2.
constexpr char kTwoDigitsOnly[] =
    "Credit card processing currently only supports US Dollars with two digits for cents.";
constexpr char kCancelQuestion[] = "Do you want to cancel the payment(s)?";
constexpr char kCardNotUsable[] =
    "The gift card could not be used: the data folder cannot be written.";
constexpr char kCardNotRefunded[] =
    "Note that credit card payments will not be refunded automatically.";

// Methods from 1 to 9 are picked by their number key.
constexpr size_t kNumberedMethods = 9;

// Ties a message to the amount field, so the dialog can mark that field.
FieldError AmountError(const char* message) { return FieldError{kPaymentAmountField, "", message}; }

// Only the captions that differ by mode switch; the amount column, remove and confirm captions are
// the same for sales and refunds.
PaymentTexts TextsFor(bool refund) {
  PaymentTexts texts;
  texts.title = refund ? "Process Refund" : "Payment";
  texts.due_label = refund ? "Total Refund Due:" : "Total Amount Due:";
  texts.amount_label = refund ? "Refund Amount:" : "Amount Tendered:";
  texts.reference_label = refund ? "Refund Reference:" : "Payment Reference:";
  texts.add_button = refund ? "Add Refund" : "Add Payment";
  texts.method_column = refund ? "Refund Method" : "Payment Method";
  texts.amount_column = "Amount Applied";
  texts.remove_button = "Remove Payment";
  texts.confirm_button = "Record";
  return texts;
}

}  // namespace

// The `<=` bound also examines the piece after the last comma. For "Cash, ,Check," this gives
// "Cash", drops the blank middle entry, gives "Check", then drops the empty tail. An empty list
// yields no methods.
std::vector<std::string> SplitPaymentMethods(const std::string& list) {
  std::vector<std::string> methods;
  size_t start = 0;
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    std::string entry = Trim(list.substr(start, comma - start));
    if (!entry.empty()) methods.push_back(entry);
    start = comma + 1;
  }
  return methods;
}

// Misc/Transaction is closed before the options are read. When the options record cannot be
// opened, the PaymentSettings defaults stand: no card charging, no gateway and the keypad shown.
PaymentSettings LoadPaymentSettings(const Business& folder) {
  PaymentSettings settings;
  Record transaction;
  OpenTransactionSettings(folder.path(), transaction);
  settings.methods_list =
      SplitPaymentMethods(transaction.GetText(kPaymentMethodsListField, kDefaultPaymentMethods));
  settings.card_method = transaction.GetText(kPaymentMethodCCField, kDefaultCardMethod);
  settings.allow_gift_cards = transaction.GetFlag(kAllowGiftCardsField, false);
  transaction.Close();

  Record options(OptionsRecordCipherKey());
  if (options.Open(TablePath(folder.path(), kMiscTable), kOptionsRecord)) {
    settings.charge_card = options.GetInt(kChargeCardField, 0) != 0;
    settings.gateway = options.GetText(kPayMethodOptionField);
    settings.show_keypad = options.GetInt(kShowVKeyPadField, 1) != 0;
  }
  settings.rounding = LoadRoundingSettings(folder.path());
  settings.currency = folder.currency();
  return settings;
}

// The card method is left out in refund mode, and "Gift Card" is appended when allowed. The
// default method is chosen only when offered, otherwise the first method, otherwise none. The
// amount field then starts at the suggestion for it.
PaymentSession::PaymentSession(const Business& folder, PaymentSettings settings, Money amount_due,
                               std::string default_method, bool refund_mode, Prompter& prompter,
                               CardCharger* charger, GiftCardCodeAsker ask_gift_card_code)
    : folder_(folder.path()),
      settings_(std::move(settings)),
      amount_due_(amount_due),
      refund_mode_(refund_mode),
      prompter_(prompter),
      charger_(charger),
      ask_gift_card_code_(std::move(ask_gift_card_code)),
      texts_(TextsFor(refund_mode)),
      keypad_shown_(settings_.show_keypad) {
  for (const std::string& method : settings_.methods_list) {
    // A refund is never charged to a card.
    if (refund_mode_ && method == settings_.card_method) continue;
    methods_.push_back(method);
  }
  if (settings_.allow_gift_cards) methods_.push_back(kGiftCardMethodName);
  state_.rounding = settings_.rounding;
  state_.total = amount_due_;
  state_.due = amount_due_;
  selected_method_ = MethodOffered(default_method) ? std::move(default_method)
                     : methods_.empty()            ? std::string()
                                                   : methods_.front();
  RefreshSuggestion();
}

std::string PaymentSession::MoneyText(Money amount) const {
  return FormatMoney(settings_.currency, amount);
}

bool PaymentSession::MethodOffered(const std::string& method) const {
  for (const std::string& offered : methods_) {
    if (offered == method) return true;
  }
  return false;
}

std::vector<std::string> PaymentSession::MethodLabels() const {
  std::vector<std::string> labels;
  for (size_t i = 0; i < methods_.size(); ++i) {
    // Only the first kNumberedMethods get a key number. With ten methods, the tenth is listed
    // bare.
    labels.push_back(i < kNumberedMethods ? std::to_string(i + 1) + "  " + methods_[i]
                                          : methods_[i]);
  }
  return labels;
}

std::string PaymentSession::MethodHint() const {
  // One method gives "Alt+1 or the arrows choose"; four give "Alt+1..4 or the arrows choose"; none
  // gives an empty hint.
  const size_t numbered = std::min(methods_.size(), kNumberedMethods);
  if (numbered == 0) return "";
  const std::string keys = numbered == 1 ? "Alt+1" : "Alt+1.." + std::to_string(numbered);
  return keys + " or the arrows choose";
}

Money PaymentSession::SuggestedAmount(const std::string& method) const {
  return AmountDueFor(state_, method);
}

void PaymentSession::RefreshSuggestion() {
  amount_text_ = MoneyText(SuggestedAmount(selected_method_));
}

std::vector<PaymentRow> PaymentSession::PaymentRows() const {
  std::vector<PaymentRow> rows;
  for (const Payment& payment : payments_) {
    std::string text = payment.reference.empty()
                           ? payment.method
                           : payment.method + " (Ref: " + payment.reference + ")";
    rows.push_back({text, MoneyText(payment.amount)});
  }
  return rows;
}

// An amount field that does not parse is shown as 0 in the question. Answer 0 ("Yes") puts the
// suggestion in the field, and any other answer keeps the typed text. The method changes either
// way.
bool PaymentSession::SelectMethod(const std::string& method) {
  if (!MethodOffered(method)) return false;
  selected_method_ = method;
  reference_.clear();
  Money suggested = SuggestedAmount(method);
  std::optional<Money> shown = ParseTypedMoney(settings_.currency, amount_text_);
  if (shown && *shown == suggested) return true;
  std::string question = "Do you want to adjust the payment amount from " +
                         MoneyText(shown.value_or(0)) + " to " + MoneyText(suggested) + "?";
  if (prompter_.Ask("Update Amount?", question, {"Yes, Update Amount", "No"},
                    PromptIcon::kQuestion) == 0) {
    amount_text_ = MoneyText(suggested);
  }
  return true;
}

bool PaymentSession::SelectMethodQuietly(const std::string& method) {
  if (!MethodOffered(method)) return false;
  selected_method_ = method;
  reference_.clear();
  RefreshSuggestion();
  return true;
}

std::optional<FieldError> PaymentSession::AddPayment() {
  std::optional<FieldError> error;
  TryAdd(&error);
  return error;
}

std::optional<FieldError> PaymentSession::AddPayment(const std::string& method,
                                                     const std::string& amount_text,
                                                     const std::string& reference) {
  // An unoffered method is refused before the amount and reference fields are touched.
  if (!SelectMethodQuietly(method)) {
    return FieldError{kPaymentMethodField, "", "Please choose a payment method."};
  }
  amount_text_ = amount_text;
  reference_ = reference;
  return AddPayment();
}

// The checks run from cheapest to costliest: method, parsed amount, zero tender, then overpayment.
// Only then are gift cards or credit cards touched, so a refusal by any of these checks spends
// nothing. kRefused carries a message, while kEnded means a dialog or prompt already ended the
// attempt.
PaymentSession::AddStatus PaymentSession::TryAdd(std::optional<FieldError>* error) {
  const std::string method = selected_method_;
  if (!MethodOffered(method)) {
    *error = FieldError{kPaymentMethodField, "", "Please choose a payment method."};
    return AddStatus::kRefused;
  }
  std::optional<Money> typed = ParseTypedMoney(settings_.currency, amount_text_);
  if (!typed || *typed < 0) {
    *error = AmountError(kAmountMustBePositive);
    return AddStatus::kRefused;
  }
  Payment payment;
  payment.method = method;
  payment.reference = reference_;
  // A typed amount is capped as money parsing caps it, so no stored tender or
  // change can pass kMaxParsedMoney.
  payment.amount = std::min(*typed, kMaxParsedMoney);
  // A nothing-payment only settles a remainder that rounds away for this method.
  if (payment.amount == 0 && (state_.due <= 0 || SuggestedAmount(method) != 0)) {
    *error = AmountError(kAmountMustBePositive);
    return AddStatus::kRefused;
  }
  // Refused before a card is spent or charged, so a refused overpayment
  // never takes money off a gift card or a credit card.
  if (state_.due <= 0) {
    *error = AmountError(kOverpayment);
    return AddStatus::kRefused;
  }

  // A closed code dialog ends quietly. In a refund the amount is issued onto the card. In a sale
  // the card is debited, and the applied amount replaces the typed one. Either way the code also
  // becomes the reference, overwriting any typed reference.
  if (method == kGiftCardMethodName) {
    std::optional<std::string> code = ask_gift_card_code_ ? ask_gift_card_code_() : std::nullopt;
    if (!code || code->empty()) return AddStatus::kEnded;
    if (refund_mode_) {
      if (std::optional<std::string> refusal =
              IssueRefundGiftCard(folder_, *code, payment.amount)) {
        *error = FieldError{kPaymentGiftCardField, "", *refusal};
        return AddStatus::kRefused;
      }
    } else {
      // The card is listed as pending before it is debited, so a debit whose
      // sale is never stored can be given back after a crash.
      if (token_.empty()) token_ = NewPaymentToken();
      // Every card of this session shares the one token. Cancel and Abandon later finish that
      // token as not stored.
      if (!NotePendingCard(folder_, token_, *code)) {
        *error = FieldError{kPaymentGiftCardField, "", kCardNotUsable};
        return AddStatus::kRefused;
      }
      GiftCardPaymentResult spent = ApplyGiftCardPayment(folder_, *code, payment.amount,
                                                         settings_.currency, prompter_, token_);
      if (!spent.applied) {
        if (spent.message.empty()) return AddStatus::kEnded;  // declined at the question
        *error = FieldError{kPaymentGiftCardField, "", spent.message};
        return AddStatus::kRefused;
      }
      payment.amount = spent.amount;
    }
    payment.gift_card_code = *code;
    payment.reference = *code;
  } else if (!refund_mode_ && settings_.charge_card && method == settings_.card_method) {
    if (settings_.gateway.empty() || charger_ == nullptr) {
      prompter_.Tell("Results", kNoGateway, PromptIcon::kInformation);
      return AddStatus::kEnded;
    }
    if (settings_.currency.currency_digits != 2) {
      prompter_.Tell("Error", kTwoDigitsOnly, PromptIcon::kError);
      return AddStatus::kEnded;
    }
    CardChargeResult charge = charger_->Charge(payment.amount, settings_.gateway);
    switch (charge.status) {
      case CardChargeResult::Status::kCharged:
        prompter_.Tell("Results",
                       "Charge succeeded. Transaction reference number " + charge.reference + ". " +
                           charge.message,
                       PromptIcon::kInformation);
        // The gateway's number replaces whatever reference was typed.
        payment.reference = charge.reference;
        break;
      case CardChargeResult::Status::kFailed:
        prompter_.Tell("Results", "Charge failed.  " + charge.message, PromptIcon::kError);
        return AddStatus::kEnded;
      case CardChargeResult::Status::kNotCharged:
        return AddStatus::kEnded;
    }
  }

  // The field is reset to the new suggestion, so after a part payment it shows what is still due.
  payments_.push_back(payment);
  ApplyAmount(payment);
  reference_.clear();
  RefreshSuggestion();
  return AddStatus::kAdded;
}

// An overpayment becomes change. With 10.00 due and a 12.00 tender, due reaches -2.00 (after any
// settling for the method), change grows by 2.00 and due is set to 0.
void PaymentSession::ApplyAmount(const Payment& payment) {
  state_.due -= payment.amount;
  SettleAfterPayment(state_, payment.method);
  if (state_.due < 0) {
    state_.change -= state_.due;
    state_.due = 0;
  }
}

// Change and rounding start again from zero, so payments applied in their original order reproduce
// the same figures without the removed one.
void PaymentSession::Replay() {
  state_.due = amount_due_;
  state_.change = 0;
  state_.rounding_amount = 0;
  for (const Payment& payment : payments_) ApplyAmount(payment);
}

// Only gift-card payments that carry a code have anything to give back; other methods, including
// charged cards, are left as they are.
void PaymentSession::UndoGiftCard(const Payment& payment) {
  if (payment.method != kGiftCardMethodName || payment.gift_card_code.empty()) return;
  UndoGiftCardPayment(folder_, payment.gift_card_code, payment.amount, refund_mode_, token_);
}

// Any answer other than "Remove" keeps the payment. The payment is copied before the erase so the
// log line can still name it.
bool PaymentSession::RemovePayment(size_t index) {
  if (index >= payments_.size()) return false;
  if (prompter_.Ask("Remove Payment",
                    "Are you sure you want to remove this payment?\r\n\r\nCredit card payments "
                    "will not refund automatically.",
                    {"Remove", "No"}, PromptIcon::kQuestion) != 0) {
    return false;
  }
  Payment payment = payments_[index];
  UndoGiftCard(payment);
  payments_.erase(payments_.begin() + static_cast<std::ptrdiff_t>(index));
  Replay();
  WriteLog("Removed payment. Method: " + payment.method + "; Ref: " + payment.reference +
           "; Amount: " + MoneyText(payment.amount));
  RefreshSuggestion();
  return true;
}

// When nothing is due the dialog closes at once. Otherwise the field's amount is added as a last
// payment, after a confirming question when earlier payments exist. For example, with 10.00 due
// and 6.00 typed, the 6.00 is kept and the dialog stays open with the "cannot be less" error.
ConfirmResult PaymentSession::Confirm() {
  ConfirmResult result;
  if (state_.due <= 0) {
    result.closed = true;
    return result;
  }
  if (!payments_.empty() &&
      prompter_.Ask("Apply Payment?", "Do you want to apply the remaining payment amount?",
                    {"Apply Payment", "No"}, PromptIcon::kQuestion) != 0) {
    return result;
  }
  if (TryAdd(&result.error) != AddStatus::kAdded) return result;
  if (state_.due > 0) {
    result.error = AmountError(kTenderedTooLittle);
    return result;
  }
  result.closed = true;
  return result;
}

ConfirmResult PaymentSession::Enter() {
  ConfirmResult result;
  // With nothing due no payment is added, and the dialog just closes.
  if (state_.due > 0 && TryAdd(&result.error) != AddStatus::kAdded) return result;
  result.closed = state_.due <= 0;
  return result;
}

// Without payments the dialog closes without a question. A card-method payment adds the warning
// that charges are not refunded; only gift-card payments are given back.
bool PaymentSession::Cancel() {
  if (payments_.empty()) return true;
  bool by_card = false;
  for (const Payment& payment : payments_)
    by_card = by_card || payment.method == settings_.card_method;
  std::string question = kCancelQuestion;
  if (by_card) question = question + "\r\n\r\n" + kCardNotRefunded;
  if (prompter_.Ask("Cancel Payments", question, {"Remove Payments", "No"},
                    PromptIcon::kQuestion) != 0) {
    return false;
  }
  for (const Payment& payment : payments_) UndoGiftCard(payment);
  payments_.clear();
  Replay();
  if (!token_.empty()) FinishPendingPayment(folder_, token_, false);
  return true;
}

// This is the same undo as Cancel, without a question, for when no answer can be awaited.
void PaymentSession::Abandon() {
  for (const Payment& payment : payments_) UndoGiftCard(payment);
  payments_.clear();
  Replay();
  if (!token_.empty()) FinishPendingPayment(folder_, token_, false);
}

// The token lets the sales screen finish the pending gift-card payment once the sale is stored.
PaymentOutcome PaymentSession::Outcome() const {
  PaymentOutcome outcome;
  outcome.payments = payments_;
  outcome.change = state_.change;
  outcome.rounding = state_.rounding_amount;
  outcome.token = token_;
  return outcome;
}

std::string PaymentSession::KeypadButtonText() const {
  return keypad_shown_ ? "Hide Keypad" : "Show Keypad";
}

// Options are opened with OpenOrNew, so a business without the record gets one. A failed flush is
// discarded and not reported.
void PaymentSession::ToggleKeypad() {
  keypad_shown_ = !keypad_shown_;
  Record options(OptionsRecordCipherKey());
  options.OpenOrNew(TablePath(folder_, kMiscTable), kOptionsRecord);
  options.SetInt(kShowVKeyPadField, keypad_shown_ ? 1 : 0);
  // The choice is a convenience: when it cannot be stored the keypad still
  // toggles for this dialog.
  if (!options.Flush().ok()) options.Discard();
}

PaymentSession OpenPaymentSession(const Business& folder, Money amount_due,
                                  const std::string& default_method, bool refund_mode,
                                  Prompter& prompter, CardCharger* charger,
                                  GiftCardCodeAsker ask_gift_card_code) {
  return PaymentSession(folder, LoadPaymentSettings(folder), amount_due, default_method,
                        refund_mode, prompter, charger, std::move(ask_gift_card_code));
}

SessionPaymentCollector::SessionPaymentCollector(const Business& folder, Prompter& prompter,
                                                 CardCharger* charger,
                                                 GiftCardCodeAsker ask_gift_card_code,
                                                 RunDialog run_dialog)
    : folder_(folder),
      prompter_(prompter),
      charger_(charger),
      ask_gift_card_code_(std::move(ask_gift_card_code)),
      run_dialog_(std::move(run_dialog)) {}

// Always opens with "Cash" selected and sale mode. Without a dialog, or when it does not close
// confirmed, false is returned and `outcome` is left untouched.
bool SessionPaymentCollector::CollectPayment(Money amount_due, PaymentOutcome* outcome) {
  PaymentSession session = OpenPaymentSession(folder_, amount_due, kCashMethodName, false,
                                              prompter_, charger_, ask_gift_card_code_);
  if (!run_dialog_ || !run_dialog_(session)) return false;
  if (outcome != nullptr) *outcome = session.Outcome();
  return true;
}

}  // namespace zentil
