/*
 * Builds the field names of a stored transaction and reads and writes its header, payment and line
 * fields through a Record. Numbered names are filled in from a format with one "%d". NumberedName
 * builds them in a fixed 64-byte buffer for the accessors, and NumberedField builds them as a
 * std::string. Payments map index -1 to the un-numbered name and index i to number i + 1, while
 * line fields always use i + 1. Reals stored as text go through FormatStoredDouble and
 * ParseStoredDouble so they read back the same in any locale. Older stored forms, such as digit
 * payment codes and a one-number tax rate, are mapped when read.
 */
#include "sales/transaction_record.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "money/currency_format.h"

namespace zentil {
namespace {

// Index 0 gives "PaymentMethod1". Index -1 gives "PaymentMethod": the un-numbered name has no
// "%d", so the number is never written.
NumberedName PaymentField(std::string_view format, std::string_view unnumbered, int index) {
  // The un-numbered names are the formats without their "%d".
  if (index < 0) return NumberedName(unnumbered, 0);
  return NumberedName(format, index + 1);
}

NumberedName LineField(std::string_view format, int index) {
  return NumberedName(format, index + 1);
}

// False on empty text, so an empty stored method is returned as it is rather than read as a code.
bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

// Only the first "%d" is replaced; a format without one is returned unchanged.
std::string NumberedField(std::string_view format, int number) {
  std::string out;
  size_t at = format.find("%d");
  if (at == std::string_view::npos) return std::string(format);
  out.reserve(format.size() + 8);
  out.append(format.substr(0, at));
  out.append(std::to_string(number));
  out.append(format.substr(at + 2));
  return out;
}

NumberedName::NumberedName(std::string_view format, int number) {
  size_t at = format.find("%d");
  if (at == std::string_view::npos) at = format.size();
  // The formats are the program's own short names; a longer one is cut.
  size_t head = std::min(at, sizeof text_ - 12);
  std::memcpy(text_, format.data(), head);
  size_ = head;
  // No "%d": the name is the format itself, cut to the head.
  if (at == format.size()) return;
  size_ = static_cast<size_t>(std::to_chars(text_ + size_, text_ + size_ + 12, number).ptr - text_);
  std::string_view tail = format.substr(at + 2);
  // The tail is cut at the end of the buffer, so the name never exceeds its 64 bytes.
  size_t n = std::min(tail.size(), sizeof text_ - size_);
  std::memcpy(text_ + size_, tail.data(), n);
  size_ += n;
}

std::string FormatStoredDouble(double value) {
  char buffer[64];
  // Fixed notation with six decimals, like "%f" but independent of the locale: 2.5 gives
  // "2.500000". A value whose text does not fit in 64 bytes is stored as "0.000000".
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  if (result.ec != std::errc()) return "0.000000";
  return std::string(buffer, result.ptr);
}

double ParseStoredDouble(std::string_view text) {
  size_t start = 0;
  while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) ++start;
  if (start < text.size() && text[start] == '+') ++start;
  double value = 0.0;
  auto result = std::from_chars(text.data() + start, text.data() + text.size(), value);
  if (result.ec != std::errc()) return 0.0;
  return value;
}

void SetTotal(Record& record, Money total) { record.SetInt64(kTotalField, total); }
Money GetTotal(const Record& record) { return record.GetInt64(kTotalField); }
void SetSubTotal(Record& record, Money sub_total) { record.SetInt64(kSubTotalField, sub_total); }
Money GetSubTotal(const Record& record) { return record.GetInt64(kSubTotalField); }

Money GetSubTotalWithFallback(const Record& record) {
  Money sub_total = GetSubTotal(record);
  // A zero or negative SubTotal counts as absent. Example: Total 1000, TaxAmount1 80, TaxAmount2
  // 20, TaxAmount3 0 and CouponSavings 50 give 850.
  if (sub_total > 0) return sub_total;
  return GetTotal(record) - record.GetInt64(kTaxAmountFields[2]) -
         record.GetInt64(kTaxAmountFields[1]) - record.GetInt64(kTaxAmountFields[0]) -
         record.GetInt64(kCouponSavingsField);
}

int GetItemCount(const Record& record) { return record.GetInt(kItemCountField, 0); }
int GetPayCount(const Record& record) { return record.GetInt(kPayCountField, 0); }
int GetStatus(const Record& record) { return record.GetInt(kStatusField, 0); }

void SetPaymentMethod(Record& record, int index, std::string_view method) {
  record.SetText(PaymentField(kPaymentMethodFormat, kUnnumberedPaymentMethodField, index), method);
}

std::string GetPaymentMethod(const Record& record, int index) {
  std::string method =
      record.GetShortText(PaymentField(kPaymentMethodFormat, kUnnumberedPaymentMethodField, index));
  // A method holding any non-digit, or an empty one, is returned unchanged.
  if (!AllDigits(method)) return method;
  // Codes of earlier data; a run of digits too long for a number is "Unknown".
  if (method.size() > 9) return "Unknown";
  switch (std::stoi(method)) {
    case 1:
      return "Cash";
    case 2:
      return "Credit";
    case 3:
      return "Check";
    default:
      return "Unknown";
  }
}

void SetAmountTendered(Record& record, int index, Money amount) {
  record.SetInt64(PaymentField(kAmountTenderedFormat, kUnnumberedAmountTenderedField, index),
                  amount);
}

Money GetAmountTendered(const Record& record, int index) {
  return record.GetInt64(
      PaymentField(kAmountTenderedFormat, kUnnumberedAmountTenderedField, index));
}

void SetPaymentRef(Record& record, int index, std::string_view reference) {
  record.SetText(PaymentField(kPaymentRefFormat, kUnnumberedPaymentRefField, index), reference);
}

std::string GetPaymentRef(const Record& record, int index) {
  return record.GetShortText(PaymentField(kPaymentRefFormat, kUnnumberedPaymentRefField, index));
}

std::string PaymentMethodsSummary(const Record& record) {
  std::string summary;
  int count = GetPayCount(record);
  for (int i = 0; i < count; ++i) {
    std::string method = GetPaymentMethod(record, i);
    // Payments never written read as empty and are skipped.
    if (method.empty()) continue;
    // The containment test is on the whole text, as the lists have always
    // shown it: "Cash" is not added after "Cash Card".
    if (summary.find(method) != std::string::npos) continue;
    if (!summary.empty()) summary += ",";
    summary += method;
  }
  return summary;
}

void SetItemCode(Record& record, int index, std::string_view code) {
  record.SetText(LineField(kItemCodeFormat, index), code);
}
std::string GetItemCode(const Record& record, int index) {
  return record.GetShortText(LineField(kItemCodeFormat, index));
}
void SetItemQty(Record& record, int index, double quantity) {
  record.SetDouble(LineField(kItemQtyFormat, index), quantity);
}
double GetItemQty(const Record& record, int index) {
  return record.GetDouble(LineField(kItemQtyFormat, index));
}
void SetItemDescription(Record& record, int index, std::string_view description) {
  record.SetText(LineField(kItemDescriptionFormat, index), description);
}
std::string GetItemDescription(const Record& record, int index) {
  return record.GetText(LineField(kItemDescriptionFormat, index));
}
void SetItemUnitValue(Record& record, int index, Money value) {
  record.SetInt64(LineField(kItemUnitValueFormat, index), value);
}
Money GetItemUnitValue(const Record& record, int index) {
  return record.GetInt64(LineField(kItemUnitValueFormat, index));
}

// Example: rate 8.25, second rate 0 and flag 0 give "8.250000/0.000000/0".
void SetItemTaxRate(Record& record, int index, double rate, double second_rate, int flag) {
  std::string value = FormatStoredDouble(rate);
  value += '/';
  value += FormatStoredDouble(second_rate);
  value += '/';
  value += std::to_string(flag);
  record.SetText(LineField(kItemTaxRateFormat, index), value);
}

int GetItemTaxRate(const Record& record, int index, LineTaxRate* parts) {
  std::string value = record.GetShortText(LineField(kItemTaxRateFormat, index));
  size_t first = value.find('/');
  // No "/": the value is a legacy code read as an int, and parts is left untouched.
  if (first == std::string::npos) {
    return record.GetInt(LineField(kItemTaxRateFormat, index), 0);
  }
  if (parts != nullptr) {
    *parts = LineTaxRate();
    std::string_view view(value);
    parts->rate = ParseStoredDouble(view.substr(0, first));
    std::string_view rest = view.substr(first + 1);
    size_t second = rest.find('/');
    parts->second_rate = ParseStoredDouble(rest.substr(0, second));
    if (second != std::string_view::npos) {
      std::string_view flag = rest.substr(second + 1);
      int parsed = 0;
      // A flag that is not a number leaves parsed at 0.
      std::from_chars(flag.data(), flag.data() + flag.size(), parsed);
      parts->flag = parsed;
    }
  }
  // -1 tells the caller to use the parts and the stored tax name; it is returned even when parts
  // is null.
  return -1;
}

void SetItemTaxName(Record& record, int index, std::string_view name) {
  record.SetText(LineField(kItemTaxNameFormat, index), name);
}
std::string GetItemTaxName(const Record& record, int index) {
  return record.GetShortText(LineField(kItemTaxNameFormat, index));
}
void SetItemLineTotal(Record& record, int index, Money total) {
  record.SetInt64(LineField(kItemLineTotalFormat, index), total);
}
Money GetItemLineTotal(const Record& record, int index) {
  return record.GetInt64(LineField(kItemLineTotalFormat, index));
}
// This and SetItemDiscountMoney write the same Item%dDiscount field, a real here and minor units
// there; the discount type says which one to read back.
void SetItemDiscount(Record& record, int index, double discount) {
  record.SetDouble(LineField(kItemDiscountFormat, index), discount);
}
void SetItemDiscountMoney(Record& record, int index, Money discount) {
  record.SetInt64(LineField(kItemDiscountFormat, index), discount);
}
Money GetItemDiscountMoney(const Record& record, int index) {
  return record.GetInt64(LineField(kItemDiscountFormat, index));
}
std::string GetItemDiscount(const Record& record, int index) {
  return record.GetShortText(LineField(kItemDiscountFormat, index));
}
void SetItemDiscountType(Record& record, int index, int type) {
  record.SetInt(LineField(kItemDiscountTypeFormat, index), type);
}
int GetItemDiscountType(const Record& record, int index) {
  return record.GetInt(LineField(kItemDiscountTypeFormat, index), 0);
}
void SetItemType(Record& record, int index, std::string_view type) {
  record.SetText(LineField(kItemTypeFormat, index), type);
}
std::string GetItemType(const Record& record, int index) {
  return record.GetShortText(LineField(kItemTypeFormat, index));
}

Money CouponDiscountAsMoney(const Record& record, int index, int currency_digits) {
  double units = record.GetDouble(LineField(kItemDiscountFormat, index));
  // Example: with a factor of 100, a stored 2.5 gives 250.
  double factor = static_cast<double>(MinorUnitFactor(currency_digits));
  return RoundHalfAwayFromZero(units * factor);
}

bool TransactionCodeLess(std::string_view a, std::string_view b) {
  return a.size() != b.size() ? a.size() < b.size() : a < b;
}

// substr copes with types shorter than six characters: "COUP" is compared whole and does not
// match.
bool IsCouponType(std::string_view type) { return type.substr(0, 6) == kCouponLineType; }

bool IsCouponLine(const Record& record, int index) {
  return IsCouponType(GetItemType(record, index));
}

}  // namespace zentil
