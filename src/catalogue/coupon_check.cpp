/*
 * Decides whether a coupon may join a sale. The expiry date text becomes the last second of that
 * local day. A coupon is then refused, with the title and text of a message box, first for expiry,
 * then for earlier use, then for an out-of-range discount.
 */
#include "catalogue/coupon_check.h"

#include <cstdio>

namespace zentil {

std::optional<std::time_t> CouponExpiryMoment(std::string_view expiry_date) {
  if (expiry_date.empty()) return std::nullopt;
  int year = 0, month = 0, day = 0;
  std::string text(expiry_date);
  if (std::sscanf(text.c_str(), "%d-%d-%d", &year, &month, &day) != 3) return std::nullopt;
  if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
  std::tm fields = {};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = 23;
  fields.tm_min = 59;
  fields.tm_sec = 59;
  // -1 lets mktime work out daylight saving for that date itself.
  fields.tm_isdst = -1;
  return std::mktime(&fields);
}

bool IsCouponExpired(std::string_view expiry_date, std::time_t now) {
  std::optional<std::time_t> end = CouponExpiryMoment(expiry_date);
  // An empty or unreadable date never expires, and a coupon stays valid through its final second,
  // since only a later now counts.
  return end.has_value() && now > *end;
}

std::optional<CouponRefusal> CheckCouponAtTill(const ItemRecord& coupon, std::time_t now) {
  if (IsCouponExpired(coupon.expiry_date, now)) {
    return CouponRefusal{"Expired Coupon",
                         "This coupon (" + coupon.code + ") expired on " + coupon.expiry_date,
                         PromptIcon::kError};
  }
  if (coupon.is_used) {
    return CouponRefusal{
        "Used Coupon",
        "This coupon (" + coupon.code + ") is already been used on " + coupon.last_used,
        PromptIcon::kError};
  }
  if (coupon.discount < 0 || (coupon.IsPercentageCoupon() && coupon.discount > 100)) {
    return CouponRefusal{"Invalid Coupon",
                         "This coupon (" + coupon.code + "') has no funds or is invalid",
                         PromptIcon::kError};
  }
  return std::nullopt;
}

}  // namespace zentil
