/*
 * Checks card details and charges a card through a payment component loaded for the account's
 * gateway; it also runs a gateway account test. RunCardCharge builds the request texts for a typed
 * or swiped card, swaps in a test number in test mode, and packs them into a ZentilChargeRequest
 * whose pointers borrow from RequestTexts and local strings. It then calls the component's typed
 * or swiped entry point and turns its code, reference and message into the outcome.
 * ComponentCardCharger::Charge asks for the details, checks them, and runs RunCardCharge through a
 * background runner that supplies a cancel flag, which ReportProgress passes back to the
 * component.
 */
#include "cards/card_charge.h"

#include <cstring>

#include "cards/card_check.h"
#include "cards/payment_component.h"
#include "platform/clock.h"

namespace zentil {
namespace {

constexpr char kMissingReference[] =
    "The transaction number is missing. Please contact Talvo support. ";

struct ProgressContext {
  const std::atomic<bool>* cancel;
  const std::function<void(int)>* progress;
};

// The component calls this with the request's context. The progress callback is called only when
// it is non-empty. The return value is 1 once the cancel flag is set and 0 otherwise.
extern "C" int ReportProgress(void* context, int percent) {
  auto* progress = static_cast<ProgressContext*>(context);
  if (*progress->progress) (*progress->progress)(percent);
  return progress->cancel->load() ? 1 : 0;
}

// The texts a request points to; they live as long as the call.
struct RequestTexts {
  std::string holder, number, card_type, month, year, verification, reference, description;
  std::array<std::string, 8> billing;
};

// Every text pointer borrows from `t`, so the request must not outlive `t` or `data`. The memset
// zeroes any field not set here.
ZentilChargeRequest MakeRequest(const RequestTexts& t, const ZentilChargeData* data, void* context,
                                int64_t amount_cents) {
  ZentilChargeRequest request;
  std::memset(&request, 0, sizeof(request));
  request.context = context;
  request.data = data;
  request.holder = t.holder.c_str();
  request.number = t.number.c_str();
  request.card_type = t.card_type.c_str();
  request.expiry_month = t.month.c_str();
  request.expiry_year = t.year.c_str();
  request.verification = t.verification.c_str();
  request.amount_cents = static_cast<intptr_t>(amount_cents);
  request.reference = t.reference.c_str();
  request.description = t.description.c_str();
  for (size_t i = 0; i < t.billing.size(); ++i) request.billing[i] = t.billing[i].c_str();
  return request;
}

// The value % 100 is padded to two digits: 7 gives "07" and 2031 gives "31".
std::string TwoDigitText(int value) {
  char text[8];
  std::snprintf(text, sizeof(text), "%.2d", value % 100);
  return text;
}

// The component's text, bounded by its buffer even if it forgot the NUL.
std::string BufferText(const char* buffer, size_t size) {
  return std::string(buffer, strnlen(buffer, size));
}

}  // namespace

// Returns nullopt when the card passes, else the message to show. A swiped card is checked by the
// number parsed from its track data. tm_mon counts from 0, so 1 is added to get the month; 1900 is
// added to tm_year to get the full year.
std::optional<std::string> CheckCardDetails(const CardDetails& card, std::time_t now) {
  if (card.card_type.empty()) return std::string(kChooseProvider);
  std::tm today = LocalTime(now);
  std::string number = card.number;
  if (card.kind == kSwipedCard) {
    std::optional<SwipedCard> swiped = ParseSwipe(card.track_data);
    if (!swiped) return std::string(kSwipeReadError);
    number = swiped->number;
  }
  if (!CardPassesChecks(number, card.expiry_month, card.expiry_year, today.tm_mon + 1,
                        today.tm_year + 1900)) {
    return std::string(kCardVerificationFailed);
  }
  return std::nullopt;
}

CardChargeOutcome RunCardCharge(const GatewayAccount& account, const CardDetails& card,
                                int64_t amount_cents, const std::string& reference,
                                const std::string& description, const std::string& component_folder,
                                const std::atomic<bool>& cancel,
                                const std::function<void(int)>& progress) {
  CardChargeOutcome outcome;
  // Only typed and swiped cards are sent. Other kinds end with code 2 before any component is
  // loaded.
  if (card.kind != kTypedCard && card.kind != kSwipedCard) {
    outcome.code = 2;
    outcome.message = kUnsupportedTransactionType;
    return outcome;
  }
  std::string error;
  std::unique_ptr<PaymentComponent> component =
      PaymentComponent::Load(component_folder, PaymentComponentFile(account.gateway), &error);
  if (!component) {
    outcome.code = 3;
    outcome.message = error;
    return outcome;
  }
  // The swipe entry point may be null, so it is checked before the call below uses it.
  if (card.kind == kSwipedCard && component->process_mag_stripe() == nullptr) {
    outcome.code = 3;
    outcome.message = kCardPresentNotSupported;
    return outcome;
  }

  RequestTexts texts;
  texts.card_type = card.card_type;
  texts.reference = reference;
  texts.description = description;
  texts.billing = card.billing;
  // Entry 6 of the billing texts is replaced by CountryCode's result; the other entries are passed
  // as given.
  texts.billing[6] = CountryCode(card.billing[6]);
  bool test_mode = InTestMode(account);
  if (card.kind == kTypedCard) {
    texts.holder = card.holder;
    texts.number = CardDigits(card.number);
    texts.month = TwoDigitText(card.expiry_month);
    texts.year = std::to_string(card.expiry_year);
    texts.verification = card.verification;
    // An empty test number keeps the real card number.
    if (test_mode) {
      std::string test_number = TestCardNumber(texts.number);
      if (!test_number.empty()) texts.number = test_number;
    }
  } else {
    texts.number = card.track_data;
    if (test_mode) {
      std::optional<SwipedCard> swiped = ParseSwipe(card.track_data);
      std::string test_number = swiped ? TestCardNumber(swiped->number) : "";
      if (!test_number.empty()) {
        // Every occurrence of the parsed number in the track text is replaced. The search starts
        // again after the inserted test number, so the new text is never searched again.
        for (size_t at = texts.number.find(swiped->number); at != std::string::npos;
             at = texts.number.find(swiped->number, at + test_number.size())) {
          texts.number.replace(at, swiped->number.size(), test_number);
        }
      }
    }
  }

  std::string gateway = GatewayName(account.gateway);
  std::string parameters = AccountParameterText(account);
  // `gateway` and `parameters` must stay alive until the component returns, because `data` holds
  // their c_str pointers.
  ZentilChargeData data{gateway.c_str(), parameters.c_str(), "USD"};
  ProgressContext context{&cancel, &progress};
  ZentilChargeRequest request = MakeRequest(texts, &data, &context, amount_cents);

  // The buffers start zeroed, so a component that writes nothing gives an empty reference and an
  // empty message.
  char reference_buffer[ZENTIL_PAY_REFERENCE_SIZE] = {};
  char message_buffer[ZENTIL_PAY_MESSAGE_SIZE] = {};
  int code = card.kind == kTypedCard
                 ? component->process_credit_card()(ReportProgress, request, reference_buffer,
                                                    message_buffer)
                 : component->process_mag_stripe()(ReportProgress, request, reference_buffer,
                                                   message_buffer);
  // Any code outside 0..3 becomes 2: both -1 and 7 end as 2.
  outcome.code = code >= 0 && code <= 3 ? code : 2;
  outcome.reference = BufferText(reference_buffer, sizeof(reference_buffer));
  outcome.message = BufferText(message_buffer, sizeof(message_buffer));
  // A success without a reference is turned into code 2. The fixed text goes in front of whatever
  // message the component gave.
  if (outcome.code == 0 && outcome.reference.empty()) {
    outcome.code = 2;
    outcome.message = kMissingReference + outcome.message;
  }
  return outcome;
}

AccountTestOutcome RunAccountTest(const GatewayAccount& account,
                                  const std::string& component_folder) {
  // The outcome starts as a failure with the title "Test failed"; only a code of 0 below sets it
  // to success.
  AccountTestOutcome outcome{false, "Test failed", ""};
  if (std::optional<FieldError> refusal = CheckAccountForTest(account)) {
    outcome.text = refusal->message;
    return outcome;
  }
  std::string error;
  std::unique_ptr<PaymentComponent> component =
      PaymentComponent::Load(component_folder, PaymentComponentFile(account.gateway), &error);
  if (!component) {
    outcome.text = error;
    return outcome;
  }
  RequestTexts texts;
  texts.holder = "test";
  texts.number = "4444333322221111";
  texts.card_type = "Visa";
  texts.month = "12";
  texts.year = "2050";
  texts.verification = "123";
  texts.reference = "testRef";
  texts.description = "test account";
  std::string gateway = GatewayName(account.gateway);
  // Payflow Pro sends PayflowTestParameterText; every other gateway sends its normal account
  // parameters.
  std::string parameters = account.gateway == Gateway::kPayflowPro
                               ? PayflowTestParameterText(account)
                               : AccountParameterText(account);
  ZentilChargeData data{gateway.c_str(), parameters.c_str(), "USD"};
  // The test request is for 1000 cents and has no progress context.
  ZentilChargeRequest request = MakeRequest(texts, &data, nullptr, 1000);
  char response[ZENTIL_PAY_MESSAGE_SIZE] = {};
  int code = component->test_account()(request, response);
  std::string answer = BufferText(response, sizeof(response));
  // The success text includes the gateway's answer only when the gateway sent one.
  if (code == 0) {
    outcome.succeeded = true;
    outcome.title = "Test succeeded";
    outcome.text = answer.empty() ? "Test succeeded. The account is valid."
                                  : "Test succeeded.\nResponse from merchant gateway:\n" + answer;
  } else {
    outcome.text = "Test failed.\nResponse from merchant gateway:\n" + answer;
  }
  return outcome;
}

ComponentCardCharger::ComponentCardCharger(const Business& folder, Prompter& prompter,
                                           DetailsAsker ask_details,
                                           BackgroundRunner run_in_background)
    : folder_(folder),
      prompter_(prompter),
      ask_details_(std::move(ask_details)),
      run_in_background_(std::move(run_in_background)) {}

CardChargeResult ComponentCardCharger::Charge(Money amount, const std::string& gateway_name) {
  CardChargeResult result;
  std::optional<Gateway> gateway = GatewayFromName(gateway_name);
  if (!gateway) {
    result.status = CardChargeResult::Status::kFailed;
    result.message = "Please set up a payment account under Options -> Credit Card Gateways.";
    return result;
  }
  std::optional<CardDetails> card = ask_details_(amount);
  // On a cancelled dialog or a refused card, the result is returned as it was constructed.
  if (!card) return result;  // the dialog was cancelled
  if (std::optional<std::string> refusal = CheckCardDetails(*card, CurrentClock().Now())) {
    prompter_.Tell("Results", *refusal, PromptIcon::kError);
    return result;
  }
  GatewayAccount account = LoadGatewayAccount(folder_.path(), *gateway);
  std::string component_folder = PaymentComponentFolder();
  CardChargeOutcome outcome;
  // The outcome is read right after this call, so the runner must have finished the work by the
  // time it returns.
  run_in_background_([&](const std::atomic<bool>& cancel) {
    outcome = RunCardCharge(account, *card, amount, "", "Point of sale", component_folder, cancel);
  });
  // Code 1 returns without the reference or message. Codes 0 and 2..3 carry both.
  switch (outcome.code) {
    case 0:
      result.status = CardChargeResult::Status::kCharged;
      break;
    case 1:
      result.status = CardChargeResult::Status::kNotCharged;  // cancelled by the user
      return result;
    default:
      result.status = CardChargeResult::Status::kFailed;
      break;
  }
  result.reference = outcome.reference;
  result.message = outcome.message;
  return result;
}

// The flag is never set, so the work here can never be cancelled.
void RunInForeground(const std::function<void(const std::atomic<bool>& cancel)>& work) {
  std::atomic<bool> never(false);
  work(never);
}

}  // namespace zentil
