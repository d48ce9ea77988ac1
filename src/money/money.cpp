#include "money/money.h"

#include <cmath>
#include <limits>

namespace zentil {
namespace {

// A whole-valued double as Money, saturating outside the 64-bit range.
Money Saturate(double whole) {
  if (std::isnan(whole)) return 0;
  // 2^63 is exactly representable; anything at or above it does not fit.
  constexpr double kLimit = 9223372036854775808.0;
  if (whole >= kLimit) return std::numeric_limits<Money>::max();
  if (whole < -kLimit) return std::numeric_limits<Money>::min();
  return static_cast<Money>(whole);
}

}  // namespace

Money RoundHalfAwayFromZero(double value) { return Saturate(std::round(value)); }

Money TruncateToMoney(double value) { return Saturate(std::trunc(value)); }

Money FloorHalfUp(double value) { return Saturate(std::floor(value + 0.5)); }

Money AddSaturating(Money a, Money b) {
  Money sum;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<Money>::max() : std::numeric_limits<Money>::min();
}

Money SubtractSaturating(Money a, Money b) {
  Money difference;
  if (!__builtin_sub_overflow(a, b, &difference)) return difference;
  return b < 0 ? std::numeric_limits<Money>::max() : std::numeric_limits<Money>::min();
}

}  // namespace zentil
