/*
 * Loads and saves the card gateway option page. The gateway choice and the ChargeCard flag live in
 * the options record of the misc table, and each gateway's account lives in its own PayAccount
 * record. Saving checks the chosen account first, writes that account, and only then writes the
 * options record.
 */
#include "cards/gateway_page.h"

#include "money/option_fields.h"
#include "sales/payment.h"
#include "store/record.h"
#include "store/table.h"

namespace zentil {

CardGatewayPageForm LoadCardGatewayPage(const std::string& folder) {
  CardGatewayPageForm form;
  Record options;
  if (options.Open(TablePath(folder, kMiscTable), kOptionsRecord)) {
    // A stored name that matches no gateway, or an empty one, loads as nullopt.
    form.gateway = GatewayFromName(options.GetText(kPayMethodOptionField));
    form.charge_card = options.GetInt(kChargeCardField) != 0;
  }
  // Accounts of all gateways are loaded even when the options record is missing.
  for (Gateway gateway : kAllGateways) form.accounts[gateway] = LoadGatewayAccount(folder, gateway);
  return form;
}

PageSaveResult SaveCardGatewayPage(const std::string& folder, const CardGatewayPageForm& form) {
  PageSaveResult result;
  const GatewayAccount* account = nullptr;
  // With no gateway chosen, no account is checked or written; only the options record is saved.
  if (form.gateway) {
    auto it = form.accounts.find(*form.gateway);
    if (it == form.accounts.end()) {
      result.error = FieldError{kGatewayChoiceField, "",
                                "This credit card gateway is not properly configured."};
      return result;
    }
    account = &it->second;
    if (std::optional<FieldError> refusal = CheckGatewayAccount(*account)) {
      result.error = refusal;
      return result;
    }
  }
  // The account first: a choice is never stored naming an account that is not.
  if (account != nullptr && !SaveGatewayAccount(folder, *account)) return result;
  Record options;
  options.OpenOrNew(TablePath(folder, kMiscTable), kOptionsRecord);
  // An empty name is stored for no gateway, which GatewayFromName reads back as nullopt.
  options.SetText(kPayMethodOptionField, form.gateway ? GatewayName(*form.gateway) : "");
  options.SetInt(kChargeCardField, form.charge_card ? 1 : 0);
  result.saved = options.Flush().ok();
  return result;
}

}  // namespace zentil
