// Cash rounding: the rounding settings of Misc/Options, rounding of one
// amount to the interval, the amount proposed for a tender and the settlement
// of what is left after a payment. Pure functions apart from the loaders;
// any thread.
#ifndef ZENTIL_MONEY_ROUNDING_H_
#define ZENTIL_MONEY_ROUNDING_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "money/currency_format.h"
#include "money/money.h"

namespace zentil {

class Record;

// RoundingType values.
inline constexpr int kRoundingNone = 0;      // "Do not apply rounding."
inline constexpr int kRoundingAll = 1;       // "Round all payment types."
inline constexpr int kRoundingCashOnly = 2;  // "Round cash payment type only."

// RoundingRule values.
inline constexpr int kRoundNearestMiddleUp = 0;
inline constexpr int kRoundNearestMiddleDown = 1;
inline constexpr int kRoundAlwaysUp = 2;
inline constexpr int kRoundAlwaysDown = 3;

// Intervals in minor units by RoundingInterval index.
inline constexpr Money kRoundingIntervals[6] = {5, 10, 20, 25, 50, 100};

// The payment method that type 2 rounds (compared without regard to case).
inline constexpr char kCashMethodName[] = "Cash";

struct RoundingSettings {
  int type = kRoundingNone;
  int interval_index = -1;  // -1: absent, no interval
  int rule = kRoundNearestMiddleUp;
  bool individually = false;

  // The interval in minor units, or 0 when the index gives none.
  Money Interval() const;
};

RoundingSettings ReadRoundingSettings(const Record& options);
RoundingSettings LoadRoundingSettings(const std::string& folder);

// The first-run preset for a country code; nullopt where none applies
// (type 0, nothing else written).
struct RoundingPreset {
  int type;
  int interval_index;
  int rule;
};
std::optional<RoundingPreset> RoundingPresetFor(std::string_view country);
// Writes RoundingType 0, then the country's preset if it has one.
void WriteRoundingPresets(Record& options, std::string_view country);

// The amount rounded to the interval under the rule, symmetric about zero;
// unchanged for type 0 or without an interval.
Money ApplyRounding(const RoundingSettings& settings, Money amount);

bool IsCashMethod(std::string_view method_name);
// Whether a tender of this method is rounded: type 1, or type 2 and cash.
bool RoundsMethod(const RoundingSettings& settings, std::string_view method_name);

// The money side of one payment dialog.
struct PaymentState {
  RoundingSettings rounding;
  Money total = 0;            // the sale total
  Money due = 0;              // still owed; negative when overpaid
  Money change = 0;           // change to give
  Money rounding_amount = 0;  // RoundingAmt: kept minus total
};

// The amount proposed for a tender of `method_name`.
Money AmountDueFor(const PaymentState& state, std::string_view method_name);
// After a payment was deducted from `due` and before an overpayment becomes
// change: settles a remainder below one interval and rounds the change.
void SettleAfterPayment(PaymentState& state, std::string_view method_name);

// Texts of the choice lists on the regional options page.
const std::vector<std::string>& RoundingTypeChoices();
const std::vector<std::string>& RoundingRuleChoices();
// The intervals formatted as money ("$0.05" ... "$1.00").
std::vector<std::string> RoundingIntervalChoices(const CurrencyFormat& format);

}  // namespace zentil

#endif  // ZENTIL_MONEY_ROUNDING_H_
