// Merchant gateway accounts: one enciphered record per gateway in the table
// PayAccount, the text each account becomes before a charge or test, and the
// checks of the "Credit Card Gateway" option page. User-interface thread.
#ifndef ZENTIL_CARDS_GATEWAY_ACCOUNT_H_
#define ZENTIL_CARDS_GATEWAY_ACCOUNT_H_

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/field_error.h"
#include "store/table.h"  // kPayAccountTable

namespace zentil {

enum class Gateway { kAuthorize, kEway, kPaypal, kPayflowPro, kThirdParty };
inline constexpr std::array<Gateway, 5> kAllGateways = {Gateway::kAuthorize, Gateway::kEway,
                                                        Gateway::kPaypal, Gateway::kPayflowPro,
                                                        Gateway::kThirdParty};

// "Authorize", "Eway", "Paypal", "PayflowPro", "ThirdParty".
std::string GatewayName(Gateway gateway);
std::optional<Gateway> GatewayFromName(std::string_view name);
// The PayAccount record key: "authorize", "eway", "paypal", "payflowpro", "thirdparty".
std::string GatewayRecordKey(Gateway gateway);
// The cipher key text of the gateway's account record. A machine setting
// (key "CardGatewayKeys", one value per gateway name) whose default is the
// gateway's own key text.
std::string GatewayCipherKey(Gateway gateway);

// The gateways' live and test endpoints. An account whose URL holds a test
// host is in test mode: its cards are replaced by the published test numbers.
inline constexpr char kAuthorizeTestHost[] = "test.authorize.invalid";
inline constexpr char kPayflowLiveUrl[] = "https://payflow.invalid/transaction";
inline constexpr char kPayflowTestUrl[] = "https://pilot-payflow.invalid/transaction";

// Data1..Data7 as stored; index 0 is Data1. The flags (Data5 of Paypal, Data6
// of PayflowPro) are plain numbers, everything else is enciphered.
struct GatewayAccount {
  Gateway gateway = Gateway::kAuthorize;
  std::array<std::string, 7> data;
};

// The stored account of `gateway` in `folder` (empty fields when none).
GatewayAccount LoadGatewayAccount(const std::string& folder, Gateway gateway);
// Writes the account; false when it could not be stored.
bool SaveGatewayAccount(const std::string& folder, const GatewayAccount& account);

// The account parameter text handed to the component ("" for a PayflowPro
// account whose values hold "&").
std::string AccountParameterText(const GatewayAccount& account);
// The PayflowPro text of the "Test account" button.
std::string PayflowTestParameterText(const GatewayAccount& account);
// Whether the account's cards are replaced by test numbers.
bool InTestMode(const GatewayAccount& account);

// What the option page shows for each stored field of a gateway, in order.
struct GatewayFieldInfo {
  enum class Kind { kText, kPassword, kUrl, kCredentialChoice, kCertificateFile, kTestFlag };
  size_t index;  // into GatewayAccount::data
  std::string label;
  Kind kind;
};
std::vector<GatewayFieldInfo> GatewayFields(Gateway gateway);
// The field name a FieldError uses for data index `index` ("Data1" ...).
std::string GatewayFieldName(size_t index);

// The option page's checks on save: an Authorize URL that is not a URL, then
// an incomplete account ("This credit card gateway is not properly
// configured.").
std::optional<FieldError> CheckGatewayAccount(const GatewayAccount& account);
// The "Test account" button's check for Authorize ("Login, transaction key
// and URL can't be empty.", title "Test failed").
std::optional<FieldError> CheckAccountForTest(const GatewayAccount& account);

}  // namespace zentil

#endif  // ZENTIL_CARDS_GATEWAY_ACCOUNT_H_
