// Tax settings (Misc/Tax): up to three named taxes with rates, the tax codes
// items and sale lines carry, and the lookups between codes, names and rates.
// Pure functions apart from the loaders and writers; any thread.
#ifndef ZENTIL_MONEY_TAX_SETTINGS_H_
#define ZENTIL_MONEY_TAX_SETTINGS_H_

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zentil {

class Record;

// Tax codes kept by items and sale lines.
inline constexpr int kTaxCodeDefault = 0;  // the DefaultRate tax
inline constexpr int kTaxCodeNone = 1;     // exempt
inline constexpr int kTaxCode1 = 2;
inline constexpr int kTaxCode2 = 3;
inline constexpr int kTaxCode3 = 4;
inline constexpr int kMinTaxCode = 0;
inline constexpr int kMaxTaxCode = 4;

// Tax slots (TaxSystem counts and DefaultRate values): 0 no tax, k the k-th tax.
inline constexpr int kTaxSlotNone = 0;
inline constexpr int kTaxSlot1 = 1;
inline constexpr int kTaxSlot2 = 2;
inline constexpr int kTaxSlot3 = 3;

inline constexpr char kNoneTaxName[] = "None";
inline constexpr char kDefaultTaxName[] = "Default";

struct TaxSettings {
  int tax_system = 0;  // how many taxes are in use, 0..3
  std::array<std::string, 3> names = {"Sales Tax", "Sales Tax 2", "Sales Tax 3"};
  std::array<double, 3> rates = {0.0, 0.0, 0.0};  // percent
  int default_rate = kTaxSlotNone;                // slot used by code 0
  bool inclusive = false;                         // TaxInclusive
  bool default_exempt = false;                    // DefaultExempt (import only)

  bool operator==(const TaxSettings&) const = default;
};

TaxSettings ReadTaxSettings(const Record& tax);
TaxSettings LoadTaxSettings(const std::string& folder);
// Writes every field but DefaultExempt.
void WriteTaxSettings(Record& tax, const TaxSettings& settings);

// The first-run settings for a country code (the defaults where none is set).
TaxSettings TaxPresetFor(std::string_view country);

// The slot (0..3) a code resolves to: 0 for code 1, for code 0 with
// DefaultRate 0, for a slot beyond TaxSystem and for codes outside 0..4.
int TaxSlotForCode(const TaxSettings& settings, int code);

// Names indexed by tax code: {"None"} with no taxes, else "Default", "None"
// and the names in use.
std::vector<std::string> TaxChoices(const TaxSettings& settings);
std::string TaxNameForCode(const TaxSettings& settings, int code);
double TaxRateForCode(const TaxSettings& settings, int code);
// 2..4 for the first of TaxName1..3 equal to `name` (exact), else 0.
int TaxCodeForName(const TaxSettings& settings, std::string_view name);
// 0 for "" or "none" in any case; else the rate of the first equal name.
double TaxRateForName(const TaxSettings& settings, std::string_view name);

}  // namespace zentil

#endif  // ZENTIL_MONEY_TAX_SETTINGS_H_
