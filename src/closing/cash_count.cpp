/*
 * Reads the business's list of notes and coins, falling back to a 1-2-5 series, and turns a count
 * of them into a total. LoadDenominations and ParseCountedPieces work together: a typed
 * "DENOMINATION=PIECES" is accepted only when its amount equals one entry of the loaded list.
 * CountedTotal then sums such pairs with clamping, so no product or sum wraps.
 */
#include "closing/cash_count.h"

#include <algorithm>
#include <charconv>

#include "money/number_format.h"
#include "store/record.h"
#include "store/table.h"

namespace zentil {

std::vector<Money> DefaultDenominations(int currency_digits) {
  Money unit = MinorUnitFactor(currency_digits);
  // Notes up to 100 (or 10,000 without minor units), then coins.
  Money largest = currency_digits == 0 ? 10000 : 100 * unit;
  std::vector<Money> list;
  // Walks decades downward from the largest, offering 5x, 2x and 1x of each and keeping those not
  // above the largest; with no minor units this gives 10000, 5000, 2000, 1000, 500, and so on down
  // to 2 and 1.
  for (Money decade = largest; decade >= 1; decade /= 10) {
    for (Money step : {decade * 5, decade * 2, decade}) {
      if (step <= largest) list.push_back(step);
    }
  }
  list.erase(std::unique(list.begin(), list.end()), list.end());
  return list;
}

std::vector<Money> LoadDenominations(const std::string& folder, int currency_digits) {
  Record record;
  if (record.Open(TablePath(folder, kMiscTable), kClosingRecord)) {
    std::string text = record.GetText(kDenominationsField);
    std::vector<Money> list;
    size_t from = 0;
    // Any bad part empties the list, so the whole setting falls back to the default rather than
    // being used in part; this includes the empty part in "100,,5" and the one after a trailing
    // comma.
    while (from <= text.size() && !text.empty()) {
      size_t comma = text.find(',', from);
      std::string_view part(text.data() + from,
                            (comma == std::string::npos ? text.size() : comma) - from);
      long long value = 0;
      auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
      if (error != std::errc() || end != part.data() + part.size() || value <= 0 ||
          value > kMaxParsedMoney) {
        list.clear();
        break;
      }
      list.push_back(value);
      if (comma == std::string::npos) break;
      from = comma + 1;
    }
    if (!list.empty()) {
      // Reverse iterators make the sort descending; duplicates are kept.
      std::sort(list.rbegin(), list.rend());
      return list;
    }
  }
  return DefaultDenominations(currency_digits);
}

Money CountedTotal(const CashCount& count) {
  Money total = 0;
  for (const auto& [denomination, pieces] : count) {
    if (denomination <= 0 || pieces <= 0) continue;
    // A denomination or piece count past its limit is replaced by the largest product the limits
    // allow, so the multiplication itself cannot overflow.
    const Money product = denomination > kMaxParsedMoney || pieces > kMaxCountedPieces
                              ? kMaxParsedMoney * kMaxCountedPieces
                              : denomination * pieces;
    total = AddSaturating(total, product);
  }
  return total;
}

std::optional<std::pair<Money, int>> ParseCountedPieces(const CurrencyFormat& format,
                                                        const std::vector<Money>& denominations,
                                                        const std::string& text) {
  size_t equals = text.find('=');
  if (equals == std::string::npos) return std::nullopt;
  Money denomination = ParseMoney(format, text.substr(0, equals));
  if (std::find(denominations.begin(), denominations.end(), denomination) == denominations.end()) {
    return std::nullopt;
  }
  std::string pieces_text = text.substr(equals + 1);
  int pieces = 0;
  auto [end, error] =
      std::from_chars(pieces_text.data(), pieces_text.data() + pieces_text.size(), pieces);
  if (error != std::errc() || end != pieces_text.data() + pieces_text.size() || pieces < 0 ||
      pieces > kMaxCountedPieces) {
    return std::nullopt;
  }
  return std::make_pair(denomination, pieces);
}

}  // namespace zentil
