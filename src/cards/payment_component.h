// A payment component loaded from the components folder with dlopen. Only a
// library in a folder that no one but its owner (the user or root) may write
// is loaded, so that nobody else can put code into the till. Any thread; one
// charge at a time per object.
#ifndef ZENTIL_CARDS_PAYMENT_COMPONENT_H_
#define ZENTIL_CARDS_PAYMENT_COMPONENT_H_

#include <memory>
#include <string>

#include "cards/gateway_account.h"
#include "cards/payment_component_abi.h"

namespace zentil {

inline constexpr char kComponentLoadError[] = "Error occurred when loading plugin function.";

// The folder of the installed components: machine setting "PaymentComponent",
// value "Path"; by default <common application data>/Talvo Software/Components.
std::string PaymentComponentFolder();
// The library file of a gateway's component: machine setting
// "PaymentComponent", value named after the gateway; by default
// "libzentil-pay-<record key>.so". A demo points a gateway at the simulator
// ("libzentil-pay-simulator.so").
std::string PaymentComponentFile(Gateway gateway);

class PaymentComponent {
 public:
  // Loads `file` from `folder`. nullptr with kComponentLoadError (or why the
  // folder is not trusted) in `error` when the library, its folder or one of
  // the two card exports is missing or unsafe.
  static std::unique_ptr<PaymentComponent> Load(const std::string& folder, const std::string& file,
                                                std::string* error);
  ~PaymentComponent();
  PaymentComponent(const PaymentComponent&) = delete;
  PaymentComponent& operator=(const PaymentComponent&) = delete;

  ZentilProcessCreditCardPayment process_credit_card() const { return process_credit_card_; }
  // nullptr when the gateway takes no swiped cards.
  ZentilProcessMagStripePayment process_mag_stripe() const { return process_mag_stripe_; }
  ZentilTestAccount test_account() const { return test_account_; }

 private:
  PaymentComponent() = default;
  void* handle_ = nullptr;
  ZentilProcessCreditCardPayment process_credit_card_ = nullptr;
  ZentilProcessMagStripePayment process_mag_stripe_ = nullptr;
  ZentilTestAccount test_account_ = nullptr;
};

// Why `path` (a folder or a file in it) may not be trusted with code: owned by
// someone other than this user or root, or writable by group or others; ""
// when it may.
std::string UntrustedReason(const std::string& path);

}  // namespace zentil

#endif  // ZENTIL_CARDS_PAYMENT_COMPONENT_H_
