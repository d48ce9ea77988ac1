/*
 * Maps each Gateway to its display name, record key and default cipher key through one table, and
 * builds on that table the storage, parameter text and checks of gateway accounts.
 * LoadGatewayAccount and SaveGatewayAccount read and write all seven Data fields of the gateway's
 * PayAccount record. Every field is enciphered with GatewayCipherKey except the one flag field of
 * Paypal or PayflowPro. AccountParameterText and PayflowTestParameterText join the fields into the
 * "key=value&..." text a payment component receives. CheckGatewayAccount and CheckAccountForTest
 * refuse incomplete accounts before they are stored or tested.
 */
#include "cards/gateway_account.h"

#include <cctype>

#include "store/record.h"
#include "store/settings_store.h"
#include "store/table.h"

namespace zentil {
namespace {

// One row per gateway: the name is what GatewayFromName matches and what the option record stores,
// the record key names its PayAccount record, and the default cipher key applies when no machine
// setting overrides it.
struct GatewayInfo {
  Gateway gateway;
  const char* name;
  const char* record_key;
  const char* default_cipher_key;
};

constexpr GatewayInfo kGateways[] = {
    {Gateway::kAuthorize, "Authorize", "authorize", "MerchantLinkCipherWord"},
    {Gateway::kEway, "Eway", "eway", "RouteGateSealWord"},
    {Gateway::kPaypal, "Paypal", "paypal", "WalletGateCipherKey"},
    {Gateway::kPayflowPro, "PayflowPro", "payflowpro", "q7Hv2LmT9xBc4Rw"},
    {Gateway::kThirdParty, "ThirdParty", "thirdparty", "ExternalGateCipherTexts"},
};

// Linear search of kGateways; a value not in the table falls back to the first row, Authorize, so
// callers always get a name and keys.
const GatewayInfo& Info(Gateway gateway) {
  for (const GatewayInfo& info : kGateways) {
    if (info.gateway == gateway) return info;
  }
  return kGateways[0];
}

// Zero-based indexes of the fields stored as plain numbers.
bool IsFlagField(Gateway gateway, size_t index) {
  // These two indexes are the Paypal credential choice (Data5) and the PayflowPro test flag
  // (Data6), as GatewayFields shows; they are stored unenciphered.
  return (gateway == Gateway::kPaypal && index == 4) ||
         (gateway == Gateway::kPayflowPro && index == 5);
}

bool LooksLikeUrl(std::string_view url) {
  size_t scheme = url.find("://");
  if (scheme == std::string_view::npos || scheme == 0) return false;
  for (char c : url.substr(0, scheme)) {
    if (!std::isalpha(static_cast<unsigned char>(c))) return false;
  }
  std::string_view rest = url.substr(scheme + 3);
  // The host ends at the first '/', '?' or '#'; with none of them, npos makes it the whole rest.
  size_t host_end = rest.find_first_of("/?#");
  std::string_view host = rest.substr(0, host_end);
  if (host.empty()) return false;
  // Whitespace or a control character anywhere in the whole text refuses it, not only inside the
  // host.
  for (char c : url) {
    if (std::isspace(static_cast<unsigned char>(c)) || std::iscntrl(static_cast<unsigned char>(c)))
      return false;
  }
  return true;
}

constexpr char kNotConfigured[] = "This credit card gateway is not properly configured.";

}  // namespace

std::string GatewayName(Gateway gateway) { return Info(gateway).name; }

// Index 0 gives "Data1", so these names match both the stored record fields and the field names
// FieldError reports.
std::string GatewayFieldName(size_t index) { return "Data" + std::to_string(index + 1); }

// Entries are in display order, not index order: Paypal shows its credential choice (index 4)
// before the signature and certificate fields it switches between, and its URL (index 3) last.
std::vector<GatewayFieldInfo> GatewayFields(Gateway gateway) {
  using K = GatewayFieldInfo::Kind;
  switch (gateway) {
    case Gateway::kAuthorize:
      return {{0, "API Login ID:", K::kText},
              {1, "Transaction Key:", K::kPassword},
              {2, "Gateway URL:", K::kUrl}};
    case Gateway::kEway:
      return {{0, "Customer ID:", K::kText}, {1, "Gateway URL:", K::kUrl}};
    case Gateway::kPaypal:
      return {{0, "API User Name:", K::kText},
              {1, "API Password:", K::kPassword},
              {4, "Credential:", K::kCredentialChoice},
              {2, "API Signature:", K::kPassword},
              {5, "Certificate File:", K::kCertificateFile},
              {6, "Certificate Signature:", K::kPassword},
              {3, "Gateway URL:", K::kUrl}};
    case Gateway::kPayflowPro:
      return {{0, "Vendor:", K::kText},
              {1, "User:", K::kText},
              {2, "Password:", K::kPassword},
              {3, "Partner:", K::kText},
              {5, "Use the test server", K::kTestFlag}};
    case Gateway::kThirdParty:
      return {{0, "Parameters:", K::kText}};
  }
  return {};
}

// Exact, case-sensitive match on the display name, so a record key such as "paypal" is not found
// and an empty name gives nullopt.
std::optional<Gateway> GatewayFromName(std::string_view name) {
  for (const GatewayInfo& info : kGateways) {
    if (name == info.name) return info.gateway;
  }
  return std::nullopt;
}

std::string GatewayRecordKey(Gateway gateway) { return Info(gateway).record_key; }

// Read on each call from machine setting CardGatewayKeys under the gateway's display name, so load
// and save agree on the key only while that setting stays the same.
std::string GatewayCipherKey(Gateway gateway) {
  const GatewayInfo& info = Info(gateway);
  return MachineSettings().GetText("CardGatewayKeys", info.name, info.default_cipher_key);
}

GatewayAccount LoadGatewayAccount(const std::string& folder, Gateway gateway) {
  GatewayAccount account;
  account.gateway = gateway;
  Record record(GatewayCipherKey(gateway));
  // When the record cannot be opened, the account keeps its gateway and seven empty fields.
  if (!record.Open(TablePath(folder, kPayAccountTable), GatewayRecordKey(gateway))) return account;
  // All seven fields are read for every gateway, including those its page never shows.
  for (size_t i = 0; i < account.data.size(); ++i) {
    account.data[i] = IsFlagField(gateway, i) ? record.GetText(GatewayFieldName(i))
                                              : record.GetSecureText(GatewayFieldName(i));
  }
  return account;
}

bool SaveGatewayAccount(const std::string& folder, const GatewayAccount& account) {
  Record record(GatewayCipherKey(account.gateway));
  record.OpenOrNew(TablePath(folder, kPayAccountTable), GatewayRecordKey(account.gateway));
  for (size_t i = 0; i < account.data.size(); ++i) {
    if (IsFlagField(account.gateway, i)) {
      // An empty flag is stored as "0", so a never-set test flag or credential choice reads back
      // as off.
      record.SetText(GatewayFieldName(i), account.data[i].empty() ? "0" : account.data[i]);
    } else {
      record.SetSecureText(GatewayFieldName(i), account.data[i]);
    }
  }
  // Success depends only on the final flush; the individual setters report nothing.
  return record.Flush().ok();
}

// Values are joined as stored, with no escaping, e.g. Authorize with login "ab", key "cd" and URL
// "u" gives "login=ab&transkey=cd&url=u".
std::string AccountParameterText(const GatewayAccount& account) {
  const auto& d = account.data;
  switch (account.gateway) {
    case Gateway::kAuthorize:
      return "login=" + d[0] + "&transkey=" + d[1] + "&url=" + d[2];
    case Gateway::kEway:
      return "id=" + d[0] + "&url=" + d[1];
    case Gateway::kPaypal: {
      std::string text = "user=" + d[0] + "&pass=" + d[1];
      // Credential "1" selects the certificate: sig carries the certificate signature (Data7) and
      // szCertificate the file (Data6); any other value sends the API signature (Data3).
      if (d[4] == "1") {
        text += "&credential=1&sig=" + d[6] + "&szCertificate=" + d[5];
      } else {
        text += "&credential=0&sig=" + d[2];
      }
      return text + "&url=" + d[3];
    }
    case Gateway::kPayflowPro: {
      // Test flag "1" picks the pilot endpoint; any other value, empty included, picks the live
      // one.
      const std::string url = d[5] == "1" ? kPayflowTestUrl : kPayflowLiveUrl;
      // A '&' in any value would split it into another parameter, so the whole text is refused as
      // "" instead.
      for (const std::string* value : {&d[3], &d[1], &d[0], &d[2], &url}) {
        if (value->find('&') != std::string::npos) return "";
      }
      return "partner=" + d[3] + "&user=" + d[1] + "&vendor=" + d[0] + "&pwd=" + d[2] +
             "&url=" + url;
    }
    case Gateway::kThirdParty:
      return d[0];
  }
  return "";
}

// Same PayflowPro values as AccountParameterText but in a different key order, with "&test=true"
// appended.
std::string PayflowTestParameterText(const GatewayAccount& account) {
  const auto& d = account.data;
  std::string url = d[5] == "1" ? kPayflowTestUrl : kPayflowLiveUrl;
  return "user=" + d[1] + "&vendor=" + d[0] + "&partner=" + d[3] + "&pwd=" + d[2] + "&url=" + url +
         "&test=true";
}

bool InTestMode(const GatewayAccount& account) {
  switch (account.gateway) {
    case Gateway::kAuthorize:
      // Authorize is in test mode when its URL (Data3) contains the test host anywhere in the
      // text.
      return account.data[2].find(kAuthorizeTestHost) != std::string::npos;
    case Gateway::kPayflowPro:
      return account.data[5] == "1";
    default:
      return false;
  }
}

std::optional<FieldError> CheckGatewayAccount(const GatewayAccount& account) {
  const auto& d = account.data;
  auto incomplete = [](const char* field) { return FieldError{field, "", kNotConfigured}; };
  switch (account.gateway) {
    case Gateway::kAuthorize:
      // The URL format is judged before completeness, and only when a URL was typed; an empty URL
      // falls through to the Data3 emptiness check below.
      if (!d[2].empty() && !LooksLikeUrl(d[2])) {
        return FieldError{"Data3", "Invalid URL",
                          "Please enter a valid URL, as described on the help page."};
      }
      if (d[0].empty()) return incomplete("Data1");
      if (d[1].empty()) return incomplete("Data2");
      if (d[2].empty()) return incomplete("Data3");
      break;
    case Gateway::kEway:
      if (d[0].empty()) return incomplete("Data1");
      if (d[1].empty()) return incomplete("Data2");
      break;
    case Gateway::kPaypal:
      if (d[0].empty()) return incomplete("Data1");
      if (d[1].empty()) return incomplete("Data2");
      // The required field follows the credential choice: certificate ("1") needs the certificate
      // file Data6, anything else needs the API signature Data3.
      if (d[4] == "1" ? d[5].empty() : d[2].empty()) {
        return incomplete(d[4] == "1" ? "Data6" : "Data3");
      }
      if (d[3].empty()) return incomplete("Data4");
      break;
    case Gateway::kPayflowPro:
      // Vendor, user, password and partner (Data1 to Data4) are required; the test flag is not.
      for (size_t i = 0; i < 4; ++i) {
        if (d[i].empty()) return incomplete(GatewayFieldName(i).c_str());
      }
      break;
    case Gateway::kThirdParty:
      if (d[0].empty()) return incomplete("Data1");
      break;
  }
  return std::nullopt;
}

std::optional<FieldError> CheckAccountForTest(const GatewayAccount& account) {
  // Only Authorize is checked before a test; every other gateway passes, and the error always
  // points at Data1.
  if (account.gateway == Gateway::kAuthorize &&
      (account.data[0].empty() || account.data[1].empty() || account.data[2].empty())) {
    return FieldError{"Data1", "Test failed", "Login, transaction key and URL can't be empty."};
  }
  return std::nullopt;
}

}  // namespace zentil
