// Money amounts: a signed 64-bit count of minor currency units, and the named
// roundings that are the only way a double becomes Money. Pure functions; any
// thread.
#ifndef ZENTIL_MONEY_MONEY_H_
#define ZENTIL_MONEY_MONEY_H_

#include <cstdint>

namespace zentil {

using Money = int64_t;

// The largest amount a typed text can give, in minor units.
inline constexpr Money kMaxParsedMoney = 10000000000000;

// Rounds half away from zero: 2.5 -> 3, -2.5 -> -3. NaN gives 0; values
// beyond the 64-bit range saturate.
Money RoundHalfAwayFromZero(double value);
// Drops the fraction (toward zero): 2.9 -> 2, -2.9 -> -2. NaN gives 0;
// values beyond the 64-bit range saturate.
Money TruncateToMoney(double value);
// floor(value + 0.5): halves round up, also for negatives (-2.5 -> -2).
Money FloorHalfUp(double value);

}  // namespace zentil

#endif  // ZENTIL_MONEY_MONEY_H_
