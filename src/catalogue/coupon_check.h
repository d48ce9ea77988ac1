// The check a coupon code goes through when it is entered at the till:
// expired, then used, then invalid. Pure function; any thread.
#ifndef ZENTIL_CATALOGUE_COUPON_CHECK_H_
#define ZENTIL_CATALOGUE_COUPON_CHECK_H_

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "catalogue/item_record.h"
#include "platform/prompter.h"

namespace zentil {

// Why a coupon is refused: the message box to show.
struct CouponRefusal {
  std::string title;
  std::string message;
  PromptIcon icon = PromptIcon::kError;
};

// The moment a coupon with this expiry date ("YYYY-MM-DD") stops being valid:
// 23:59:59 local time of that day. nullopt for an empty or unreadable date.
std::optional<std::time_t> CouponExpiryMoment(std::string_view expiry_date);
bool IsCouponExpired(std::string_view expiry_date, std::time_t now);

// nullopt when the coupon may be added to the sale.
std::optional<CouponRefusal> CheckCouponAtTill(const ItemRecord& coupon, std::time_t now);

}  // namespace zentil

#endif  // ZENTIL_CATALOGUE_COUPON_CHECK_H_
