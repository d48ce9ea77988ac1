// The "Credit Card Gateway" option page as an engine form: the chosen gateway
// (`PayMethod`), `ChargeCard` and the accounts of every gateway. User-interface
// thread.
#ifndef ZENTIL_CARDS_GATEWAY_PAGE_H_
#define ZENTIL_CARDS_GATEWAY_PAGE_H_

#include <map>
#include <optional>
#include <string>

#include "cards/gateway_account.h"
#include "money/options_pages.h"

namespace zentil {

inline constexpr char kGatewayChoiceField[] = "PayMethod";

struct CardGatewayPageForm {
  std::optional<Gateway> gateway;  // nullopt: none set up
  bool charge_card = false;
  std::map<Gateway, GatewayAccount> accounts;  // every gateway's account
};

CardGatewayPageForm LoadCardGatewayPage(const std::string& folder);
// Checks the chosen gateway's account, then stores the choice, ChargeCard and
// that account. Nothing is written when a check refuses.
PageSaveResult SaveCardGatewayPage(const std::string& folder, const CardGatewayPageForm& form);

}  // namespace zentil

#endif  // ZENTIL_CARDS_GATEWAY_PAGE_H_
