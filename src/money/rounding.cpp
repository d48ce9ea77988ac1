/*
 * Rounds money amounts to a cash interval and settles what is left after a payment, driven by
 * RoundingSettings read from the Options record. Interval() turns the stored index into minor
 * units, and RoundsMethod decides from the type whether a tender's method is rounded. AmountDueFor
 * and SettleAfterPayment both depend on RoundsMethod: the first proposes ApplyRounding's result,
 * and the second moves sub-interval leftovers and rounded change into a PaymentState.
 * RoundingPresetFor and WriteRoundingPresets give first-run values by country, and the choice
 * lists hold their texts in the order of the stored values.
 */
#include "money/rounding.h"

#include <limits>

#include "money/number_format.h"
#include "money/option_fields.h"
#include "money/text_util.h"
#include "platform/text.h"
#include "store/record.h"
#include "store/table.h"

namespace zentil {

// An index outside 0..5, including the -1 stored for an absent field, gives 0. A zero interval
// makes ApplyRounding and SettleAfterPayment leave amounts untouched.
Money RoundingSettings::Interval() const {
  if (interval_index < 0 || interval_index >= static_cast<int>(std::size(kRoundingIntervals))) {
    return 0;
  }
  return kRoundingIntervals[interval_index];
}

// Codes are compared exactly, so case matters, and the first row whose list holds the code wins.
std::optional<RoundingPreset> RoundingPresetFor(std::string_view country) {
  struct Row {
    const char* countries;  // two-letter codes separated by spaces
    RoundingPreset preset;
  };
  static constexpr Row kRows[] = {
      {"AR", {kRoundingCashOnly, 0, kRoundAlwaysDown}},
      {"AU BA BR CH CL FI HU MY NL SG TR", {kRoundingCashOnly, 0, kRoundNearestMiddleUp}},
      {"NZ", {kRoundingCashOnly, 1, kRoundNearestMiddleDown}},
      {"CN HK", {kRoundingCashOnly, 1, kRoundAlwaysDown}},
      {"DK", {kRoundingCashOnly, 4, kRoundNearestMiddleUp}},
      {"NO SE", {kRoundingCashOnly, 5, kRoundNearestMiddleUp}},
  };
  if (country.size() != 2) return std::nullopt;
  for (const Row& row : kRows) {
    std::string_view codes = row.countries;
    // Codes sit at every third position: for "NO SE", pos 0 reads "NO" and pos 3 reads "SE", and
    // pos + 2 <= size stops before a trailing partial code.
    for (size_t pos = 0; pos + 2 <= codes.size(); pos += 3) {
      if (codes.substr(pos, 2) == country) return row.preset;
    }
  }
  return std::nullopt;
}

Money ApplyRounding(const RoundingSettings& settings, Money amount) {
  const Money interval = settings.Interval();
  if (settings.type == kRoundingNone || interval <= 0) return amount;
  // The magnitude as unsigned, so rounding is symmetric about zero and the
  // most negative amount has a magnitude too.
  const uint64_t step = static_cast<uint64_t>(interval);
  uint64_t magnitude = static_cast<uint64_t>(amount);
  // Negating in unsigned arithmetic yields the correct magnitude even where negating the signed
  // value would overflow.
  if (amount < 0) magnitude = 0 - magnitude;
  const uint64_t remainder = magnitude % step;
  const uint64_t base = magnitude - remainder;
  uint64_t result;
  switch (settings.rule) {
    case kRoundNearestMiddleUp:
      // With step 10 the threshold (10 + 1) / 2 is 5, so 1235 rounds to 1240 and 1234 to 1230.
      // With step 5 the threshold is 3, so 1237 (remainder 2) goes to 1235.
      result = remainder >= (step + 1) / 2 ? base + step : base;
      break;
    case kRoundNearestMiddleDown:
      // With step 10 a remainder of 5 stays at base, so 1235 becomes 1230. With step 5 the
      // threshold is 2, so a remainder of 3 goes up.
      result = remainder <= step / 2 ? base : base + step;
      break;
    case kRoundAlwaysUp:
      result = remainder != 0 ? base + step : base;
      break;
    case kRoundAlwaysDown:
      result = base;
      break;
    // An unknown rule value leaves the amount as it was.
    default:
      result = magnitude;
      break;
  }
  constexpr uint64_t kMax = static_cast<uint64_t>(std::numeric_limits<Money>::max());
  // Rounding up near the top of the range can pass the largest Money, so the result is clamped to
  // it before the sign is restored.
  if (result > kMax) result = kMax;
  Money rounded = static_cast<Money>(result);
  return amount < 0 ? -rounded : rounded;
}

bool IsCashMethod(std::string_view method_name) {
  return EqualsIgnoringCase(method_name, kCashMethodName);
}

bool RoundsMethod(const RoundingSettings& settings, std::string_view method_name) {
  return settings.type == kRoundingAll ||
         (settings.type == kRoundingCashOnly && IsCashMethod(method_name));
}

// For example, with type 2, interval 5, middle up and due 1237, "Cash" is offered 1235 while other
// methods are offered 1237.
Money AmountDueFor(const PaymentState& state, std::string_view method_name) {
  if (!RoundsMethod(state.rounding, method_name)) return state.due;
  return ApplyRounding(state.rounding, state.due);
}

void SettleAfterPayment(PaymentState& state, std::string_view method_name) {
  const Money interval = state.rounding.Interval();
  if (!RoundsMethod(state.rounding, method_name) || interval <= 0) return;
  const Money due = state.due;
  // Only a positive balance below one interval, or any overpayment, gets past here. A larger
  // balance stays owed for another tender.
  if (due == 0 || due >= interval) return;
  const Money half = interval / 2;
  const bool odd = interval % 2 != 0;
  if (due > 0) {
    // Less than one interval still owed: either forgiven now or still owed.
    bool settle;
    switch (state.rounding.rule) {
      case kRoundNearestMiddleUp:
        // These thresholds agree with ApplyRounding. With interval 5 (half 2, odd), a due of 2 is
        // forgiven and 3 stays owed. With interval 10 (half 5, even), a due of 5 stays owed under
        // middle up but is forgiven under middle down.
        settle = due < half || (due == half && odd);
        break;
      case kRoundNearestMiddleDown:
        settle = due <= half;
        break;
      case kRoundAlwaysUp:
        settle = false;
        break;
      case kRoundAlwaysDown:
        settle = true;
        break;
      default:
        return;
    }
    if (settle) {
      // The forgiven amount is taken off rounding_amount, so the record of what was kept relative
      // to the total stays in step.
      state.rounding_amount -= due;
      state.due = 0;
    }
    return;
  }
  // Overpaid by -due: the change is rounded to a multiple of the interval.
  // The remainder takes the sign of `due` (truncating division): -I < r <= 0.
  const Money remainder = due % interval;
  Money kept;  // v: what the business keeps beyond the overpayment's multiple
  switch (state.rounding.rule) {
    case kRoundNearestMiddleUp:
      // With interval 10, due -23 gives remainder -3 and kept -3, so change grows by 20 and
      // rounding_amount rises by 3. Due -27 gives remainder -7, which is below -5, so kept is 3,
      // change grows by 30 and rounding_amount falls by 3.
      kept = remainder < -half ? remainder + interval : remainder;
      break;
    case kRoundNearestMiddleDown:
      kept = remainder < -half || (remainder == -half && !odd) ? remainder + interval : remainder;
      break;
    case kRoundAlwaysUp:
      kept = remainder;
      break;
    case kRoundAlwaysDown:
      // A nonzero remainder gains a whole interval, so the change is rounded up: with interval 10,
      // due -23 gives kept 7 and change grows by 30.
      kept = remainder != 0 ? remainder + interval : 0;
      break;
    default:
      return;
  }
  // kept - due is always a multiple of the interval, because kept differs from the remainder by 0
  // or one interval.
  state.change += kept - due;
  state.rounding_amount -= kept;
  state.due = 0;
}

const std::vector<std::string>& RoundingTypeChoices() {
  // Each text's position equals its stored type value (0..2), so a selection's index can be stored
  // as is.
  static const std::vector<std::string> kChoices = {
      "Do not apply rounding.", "Round all payment types.", "Round cash payment type only."};
  return kChoices;
}

const std::vector<std::string>& RoundingRuleChoices() {
  // Positions match the rule values 0..3 in the same way.
  static const std::vector<std::string> kChoices = {
      "Round to the nearest interval; middle value rounds up.",
      "Round to the nearest interval; middle value rounds down.",
      "Always round UP to the next (higher) interval.",
      "Always round DOWN to the previous (lower) interval."};
  return kChoices;
}

std::vector<std::string> RoundingIntervalChoices(const CurrencyFormat& format) {
  std::vector<std::string> choices;
  // The intervals are formatted in index order, so a choice's position is the interval_index to
  // store.
  for (Money interval : kRoundingIntervals) choices.push_back(FormatMoney(format, interval));
  return choices;
}

RoundingSettings ReadRoundingSettings(const Record& options) {
  RoundingSettings settings;
  settings.type = options.GetInt(kRoundingTypeField, kRoundingNone);
  settings.interval_index =
      options.Has(kRoundingIntervalField) ? options.GetInt(kRoundingIntervalField, -1) : -1;
  settings.rule = options.GetInt(kRoundingRuleField, kRoundNearestMiddleUp);
  settings.individually = options.GetFlag(kRoundingIndividuallyField, false);
  return settings;
}

RoundingSettings LoadRoundingSettings(const std::string& folder) {
  Record options(OptionsRecordCipherKey());
  options.OpenOrNew(TablePath(folder, kMiscTable), kOptionsRecord);
  RoundingSettings settings = ReadRoundingSettings(options);
  options.Close();
  return settings;
}

void WriteRoundingPresets(Record& options, std::string_view country) {
  // The type is reset to 0 first, so a country without a preset ends with rounding off. Interval
  // and rule are written only when a preset exists.
  options.SetInt(kRoundingTypeField, kRoundingNone);
  std::optional<RoundingPreset> preset = RoundingPresetFor(country);
  if (!preset) return;
  options.SetInt(kRoundingTypeField, preset->type);
  options.SetInt(kRoundingIntervalField, preset->interval_index);
  options.SetInt(kRoundingRuleField, preset->rule);
}

}  // namespace zentil
