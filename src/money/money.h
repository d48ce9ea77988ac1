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

// A sum or difference that stops at the ends of the 64-bit range instead of
// wrapping. Sums over stored records use them: a record placed by hand may
// hold any amount, and a wrapped sum would show a figure of the wrong sign.
Money AddSaturating(Money a, Money b);
Money SubtractSaturating(Money a, Money b);

}  // namespace zentil

#endif  // ZENTIL_MONEY_MONEY_H_
