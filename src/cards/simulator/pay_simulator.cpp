// The payment simulator: a payment component that charges no one. It approves
// every card that passes the Luhn check and declines a fixed set of numbers,
// so that shops can try card payments and tests can drive every answer
// through the real component contract:
//   4000000000000002  declined: "Card declined."
//   4000000000000069  declined: "Card expired."
//   4000000000000127  approved without a reference
//   4000000000000259  slow: reports progress for ten seconds; can be cancelled
// A test account whose parameter text holds "fail" is refused.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "cards/card_check.h"
#include "cards/payment_component_abi.h"

namespace {

// Shared by both charge exports and atomic, so references stay distinct even if charges overlap;
// numbering starts at 1 each time the library is loaded.
std::atomic<int> next_reference{1};

// snprintf writes at most size-1 characters plus a NUL, so long text is cut short instead of
// overrunning the program's buffer.
void Put(char* buffer, size_t size, const std::string& text) {
  std::snprintf(buffer, size, "%s", text.c_str());
}

// Checks run in a fixed order: a cancel at 0% wins over everything, then a non-positive amount, a
// Luhn failure, the two fixed declines, and only then the slow number's delay; a number that hits
// none of these is approved.
int Charge(ZentilPayProgress progress, const ZentilChargeRequest& request,
           const std::string& number, char* reference, char* message) {
  if (progress != nullptr && progress(request.context, 0) != 0) {
    Put(message, ZENTIL_PAY_MESSAGE_SIZE, "Cancelled.");
    return ZENTIL_PAY_CANCELLED;
  }
  if (request.amount_cents <= 0) {
    Put(message, ZENTIL_PAY_MESSAGE_SIZE, "Invalid amount.");
    return ZENTIL_PAY_FAILED;
  }
  if (!zentil::PassesLuhnCheck(number)) {
    Put(message, ZENTIL_PAY_MESSAGE_SIZE, "Card number rejected by the gateway.");
    return ZENTIL_PAY_FAILED;
  }
  if (number == "4000000000000002") {
    Put(message, ZENTIL_PAY_MESSAGE_SIZE, "Card declined.");
    return ZENTIL_PAY_FAILED;
  }
  if (number == "4000000000000069") {
    Put(message, ZENTIL_PAY_MESSAGE_SIZE, "Card expired.");
    return ZENTIL_PAY_FAILED;
  }
  if (number == "4000000000000259") {
    // 101 steps of 100 ms, about ten seconds; the callback can cancel at any step.
    for (int percent = 0; percent <= 100; ++percent) {
      if (progress != nullptr && progress(request.context, percent) != 0) {
        Put(message, ZENTIL_PAY_MESSAGE_SIZE, "Cancelled.");
        return ZENTIL_PAY_CANCELLED;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  Put(message, ZENTIL_PAY_MESSAGE_SIZE, "Approved.");
  // Returns before the reference is written, so the reference buffer is left untouched.
  if (number == "4000000000000127") return ZENTIL_PAY_SUCCESS;  // no reference
  // E.g. number 4000000000000259 with counter 3 gives reference "SIM3-0259"; numbers shorter than
  // four digits are used whole.
  std::string last4 = number.size() >= 4 ? number.substr(number.size() - 4) : number;
  Put(reference, ZENTIL_PAY_REFERENCE_SIZE, "SIM" + std::to_string(next_reference++) + "-" + last4);
  // This final 100% report ignores the callback's answer because the charge is already approved.
  if (progress != nullptr) progress(request.context, 100);
  return ZENTIL_PAY_SUCCESS;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int ProcessCreditCardPayment(ZentilPayProgress progress,
                                                                    ZentilChargeRequest request,
                                                                    char* reference,
                                                                    char* message) {
  // A null number is treated as empty text.
  std::string number = zentil::CardDigits(request.number != nullptr ? request.number : "");
  return Charge(progress, request, number, reference, message);
}

__attribute__((visibility("default"))) int ProcessMagStripePayment(ZentilPayProgress progress,
                                                                   ZentilChargeRequest request,
                                                                   char* reference, char* message) {
  // Slot 3 holds raw track data here; unreadable data fails before any charge check, and the
  // parsed number then goes through the same Charge path as a typed card.
  std::optional<zentil::SwipedCard> card =
      zentil::ParseSwipe(request.number != nullptr ? request.number : "");
  if (!card) {
    Put(message, ZENTIL_PAY_MESSAGE_SIZE, "The track data could not be read.");
    return ZENTIL_PAY_FAILED;
  }
  return Charge(progress, request, card->number, reference, message);
}

__attribute__((visibility("default"))) int testAccount(ZentilChargeRequest request,
                                                       char* response) {
  // A null data block or parameter text counts as empty and passes.
  const char* parameters = request.data != nullptr && request.data->account_parameters != nullptr
                               ? request.data->account_parameters
                               : "";
  // Any occurrence counts, e.g. "login=failover&..." is refused too.
  if (std::strstr(parameters, "fail") != nullptr) {
    Put(response, ZENTIL_PAY_MESSAGE_SIZE, "Invalid credentials.");
    return ZENTIL_PAY_FAILED;
  }
  Put(response, ZENTIL_PAY_MESSAGE_SIZE, "Account verified by the simulator.");
  return ZENTIL_PAY_SUCCESS;
}

// Returns a string literal, so the pointer stays valid while the library is loaded.
__attribute__((visibility("default"))) const char* GetDocumentation(void) {
  return "Payment simulator: approves Luhn-valid cards, declines 4000000000000002 and "
         "4000000000000069, answers 4000000000000127 without a reference and charges "
         "4000000000000259 slowly.";
}
}
