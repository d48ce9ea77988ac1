/*
 * Resolves the tax codes kept by items and sale lines into slots, names and rates, gives first-run
 * tax presets by country, and reads and writes the Misc/Tax record. Codes 2..4 map to slots 1..3,
 * and code 0 maps to default_rate. Every resolved slot is checked against tax_system clamped to
 * 0..3, so a tax beyond the count in use resolves to none. Names and rates live in three-element
 * arrays indexed by slot minus one.
 */
#include "money/tax_settings.h"

#include "money/option_fields.h"
#include "money/text_util.h"
#include "platform/text.h"
#include "store/record.h"
#include "store/table.h"

namespace zentil {
namespace {

int TaxesInUse(const TaxSettings& settings) {
  // Clamping keeps a stored count out of range from reaching past the arrays: 5 becomes 3 and -1
  // becomes 0.
  return settings.tax_system < 0 ? 0 : settings.tax_system > 3 ? 3 : settings.tax_system;
}

}  // namespace

TaxSettings TaxPresetFor(std::string_view country) {
  struct Preset {
    const char* country;
    int tax_system;
    // A null name leaves that slot's default name and a rate of 0.
    const char* names[3];  // nullptr: the default name and rate
    double rates[3];
    bool inclusive;
  };
  static const Preset kPresets[] = {
      {"AU", 1, {"GST", nullptr, nullptr}, {10, 0, 0}, true},
      {"AT", 3, {"USt.(20%)", "USt.(12%)", "USt.(10%)"}, {20, 12, 10}, false},
      {"CA", 1, {"GST+PST", nullptr, nullptr}, {14, 0, 0}, false},
      {"DE", 1, {"MwSt(19%)", "MwSt(7%)", nullptr}, {19, 7, 0}, false},
      {"FR", 3, {"TVA(19,6%)", "TVA(5,5%)", "TVA(2,1%)"}, {19.6, 5.5, 2.1}, false},
      {"IE", 3, {"VAT(21%)", "VAT(13.5%)", "VAT(4.8%)"}, {21, 13.5, 4.8}, false},
      {"NL", 2, {"BTW(19%)", "BTW(6%)", nullptr}, {19, 6, 0}, false},
      {"NZ", 1, {"GST", nullptr, nullptr}, {12.5, 0, 0}, true},
      {"ZA", 1, {"VAT", nullptr, nullptr}, {14, 0, 0}, false},
      {"ES", 2, {"IVA(16%)", "IVA(7%)", "IVA(4%)"}, {16, 7, 4}, false},
      {"SE", 3, {"Moms(25%)", "Moms(12%)", "Moms(6%)"}, {25, 12, 6}, false},
      {"CH", 3, {"MWST(7,6%)", "MWST(3,6%)", "MWST(2,4%)"}, {7.6, 3.6, 2.4}, false},
      {"GB", 2, {"VAT(17.5%)", "VAT(5%)", nullptr}, {17.5, 5, 0}, false},
  };
  TaxSettings settings;
  for (const Preset& preset : kPresets) {
    // A country without a row returns the plain defaults: tax_system 0 and no default slot.
    if (country != preset.country) continue;
    settings.tax_system = preset.tax_system;
    for (int i = 0; i < 3; ++i) {
      if (preset.names[i] == nullptr) continue;
      settings.names[i] = preset.names[i];
      settings.rates[i] = preset.rates[i];
    }
    // Only a matched country gets its first tax as the default, so code 0 resolves to slot 1.
    settings.default_rate = kTaxSlot1;
    settings.inclusive = preset.inclusive;
    break;
  }
  return settings;
}

// For example, code 3 gives slot 2, which becomes none when tax_system is 1. Code 0 with
// default_rate 2 and tax_system 3 gives slot 2.
int TaxSlotForCode(const TaxSettings& settings, int code) {
  int slot;
  if (code == kTaxCodeDefault) {
    slot = settings.default_rate;
  } else if (code >= kTaxCode1 && code <= kTaxCode3) {
    slot = code - 1;
  } else {
    return kTaxSlotNone;  // exempt, or a code outside 0..4
  }
  if (slot < kTaxSlot1 || slot > TaxesInUse(settings)) return kTaxSlotNone;
  return slot;
}

std::vector<std::string> TaxChoices(const TaxSettings& settings) {
  const int in_use = TaxesInUse(settings);
  // The list's index is the tax code: position 0 "Default", 1 "None", then the names in use from
  // 2. With no taxes only "None" is offered.
  if (in_use == 0) return {kNoneTaxName};
  std::vector<std::string> choices = {kDefaultTaxName, kNoneTaxName};
  for (int i = 0; i < in_use; ++i) choices.push_back(settings.names[i]);
  return choices;
}

std::string TaxNameForCode(const TaxSettings& settings, int code) {
  int slot = TaxSlotForCode(settings, code);
  // Slot k is stored at index k - 1.
  return slot == kTaxSlotNone ? std::string(kNoneTaxName) : settings.names[slot - 1];
}

double TaxRateForCode(const TaxSettings& settings, int code) {
  int slot = TaxSlotForCode(settings, code);
  return slot == kTaxSlotNone ? 0.0 : settings.rates[slot - 1];
}

// Names are matched exactly and regardless of tax_system, so a name beyond the taxes in use still
// matches. An unmatched name, including "None", gives the default code.
int TaxCodeForName(const TaxSettings& settings, std::string_view name) {
  for (int i = 0; i < 3; ++i) {
    if (settings.names[i] == name) return kTaxCode1 + i;
  }
  return kTaxCodeDefault;
}

double TaxRateForName(const TaxSettings& settings, std::string_view name) {
  // Unlike TaxCodeForName, "none" matches in any case here. Every other name must match exactly,
  // and an unmatched one gives 0.
  if (name.empty() || EqualsIgnoringCase(name, kNoneTaxName)) return 0.0;
  for (int i = 0; i < 3; ++i) {
    if (settings.names[i] == name) return settings.rates[i];
  }
  return 0.0;
}

// A missing name keeps the TaxSettings default, and a missing DefaultRate gives no default slot.
TaxSettings ReadTaxSettings(const Record& tax) {
  TaxSettings settings;
  settings.tax_system = tax.GetInt(kTaxSystemField, 0);
  for (int i = 0; i < 3; ++i) {
    settings.names[i] = tax.GetText(kTaxNameFields[i], settings.names[i]);
    settings.rates[i] = tax.GetDouble(kTaxRateFields[i], 0.0);
  }
  settings.default_rate = tax.GetInt(kDefaultRateField, kTaxSlotNone);
  settings.inclusive = tax.GetFlag(kTaxInclusiveField, false);
  settings.default_exempt = tax.GetInt(kDefaultExemptField, 0) != 0;
  return settings;
}

TaxSettings LoadTaxSettings(const std::string& folder) {
  Record tax;
  tax.OpenOrNew(TablePath(folder, kMiscTable), kTaxRecord);
  TaxSettings settings = ReadTaxSettings(tax);
  tax.Close();
  return settings;
}

void WriteTaxSettings(Record& tax, const TaxSettings& settings) {
  tax.SetInt(kTaxSystemField, settings.tax_system);
  for (int i = 0; i < 3; ++i) {
    tax.SetText(kTaxNameFields[i], settings.names[i]);
    tax.SetDouble(kTaxRateFields[i], settings.rates[i]);
  }
  tax.SetInt(kDefaultRateField, settings.default_rate);
  tax.SetFlag(kTaxInclusiveField, settings.inclusive);
}

}  // namespace zentil
