// The notes and coins a drawer is counted in (Denominations in Misc/Closing,
// a setting of the business; by default a common series for the currency's
// digits) and a count of them. Any thread.
#ifndef ZENTIL_CLOSING_CASH_COUNT_H_
#define ZENTIL_CLOSING_CASH_COUNT_H_

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "money/currency_format.h"
#include "money/money.h"

namespace zentil {

inline constexpr char kClosingRecord[] = "Closing";
inline constexpr char kDenominationsField[] = "Denominations";  // minor units, comma-separated

// The 1-2-5 series from the largest note down to one minor unit.
std::vector<Money> DefaultDenominations(int currency_digits);
// The business's list, largest first; the default when not set, unreadable or
// holding an amount above kMaxParsedMoney.
std::vector<Money> LoadDenominations(const std::string& folder, int currency_digits);

// The most pieces of one denomination a count takes (the window's boxes stop
// there too); with denominations at most kMaxParsedMoney a product fits.
inline constexpr int kMaxCountedPieces = 99999;

// Pieces counted per denomination. The total saturates rather than wraps.
using CashCount = std::vector<std::pair<Money, int>>;
Money CountedTotal(const CashCount& count);

// Parses "DENOMINATION=PIECES" with the denomination as money text ("20.00",
// "0.05"); nullopt when it is not one of `denominations` or pieces is not a
// whole number from 0 to kMaxCountedPieces.
std::optional<std::pair<Money, int>> ParseCountedPieces(const CurrencyFormat& format,
                                                        const std::vector<Money>& denominations,
                                                        const std::string& text);

}  // namespace zentil

#endif  // ZENTIL_CLOSING_CASH_COUNT_H_
