/*
 * Backs the item, coupon and manual-item dialogs. Each Load fills a form of display text from a
 * stored record. Each Check parses the typed text and returns the first failing field with its
 * message. Each Save runs its Check again before writing, then either renames the edited record or
 * creates a new one under the code. Coupon forms number their tax choices one above the tax code,
 * because CouponTaxChoices puts kAllTaxName first. EnterManualItem checks a one-off sale line and
 * may also store it as a list item.
 */
#include "catalogue/item_forms.h"

#include <cstdio>

#include "catalogue/coupon_check.h"
#include "catalogue/typed_values.h"
#include "money/number_format.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "platform/utf16.h"
#include "store/table.h"

namespace zentil {
namespace {

constexpr char kItemCodeEmpty[] =
    "Enter an item code. The item code must be unique. It is usually just a few letters.";
constexpr char kCouponCodeEmpty[] =
    "Enter a coupon code. The coupon code must be unique. It is usually just a few letters.";
constexpr char kBadCurrency[] =
    "Enter a proper currency value. For description only (non charge items) enter 0.";
constexpr char kDuplicateCode[] = "An item with the same code already exists.";
constexpr char kPercentRange[] = "Please enter a valid discount percentage between 0 and 100.";
constexpr char kValueNotPositive[] = "The item value must be positive.";

FieldError Error(const char* field, std::string message) {
  return FieldError{field, "", std::move(message)};
}

// Lengths are counted in UTF-16 units, so a character outside the basic plane uses two of
// kMaxItemCodeLength.
size_t CharCount(std::string_view text) { return Utf16Length(text); }

std::string CutChars(std::string_view text, size_t max_chars) {
  return std::string(CutToUtf16Units(text, max_chars));
}

// snprintf cuts a message that is longer than the buffer rather than overrunning it.
std::string ValueLimitMessage(long long limit, const char* what) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "The %s value must be no more than %lld.", what, limit);
  return buffer;
}

// The dialogs' duplicate test: the new code names another record than the
// one being edited, letter case ignored.
bool IsDuplicateCode(const std::string& folder, const std::string& original_code,
                     const std::string& code) {
  // Keeping the edited record's own code, even with its letter case changed, is never a duplicate,
  // so no lookup is made.
  if (!original_code.empty() && EqualsIgnoringCase(original_code, code)) return false;
  return !FindItemCodeIgnoringCase(folder, code).empty();
}

std::string TodayText(std::time_t now) {
  std::tm t = LocalTime(now);
  char buffer[32];
  // The %.4d and %.2d precision pads with zeros, giving the same zero-padded form that the coupon
  // save writes.
  std::snprintf(buffer, sizeof buffer, "%.4d-%.2d-%.2d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
  return buffer;
}

// Opens the record a dialog saves into: the edited one (renamed when its code
// changed) or a new one under the code.
void OpenForSave(const std::string& folder, const std::string& original_code,
                 const std::string& code, Record& record) {
  std::string table = ItemsTablePath(folder);
  // An empty original code means the dialog is creating a record rather than editing one.
  if (original_code.empty()) {
    record.NewWithKey(table, code);
    return;
  }
  // The comparison below is case-sensitive, so a change of letter case alone also renames the key.
  record.OpenOrNew(table, original_code);
  if (code != original_code) record.SetKey(code);
}

}  // namespace

ItemForm LoadItemForm(const std::string& folder, const std::string& code,
                      const CurrencyFormat& format) {
  ItemForm form;
  form.code = code;
  ItemRecord item;
  // For a missing item, the form comes back blank apart from its code.
  if (!LoadItem(folder, code, &item)) return form;
  form.description = item.description;
  form.value_text = FormatMoney(format, item.value);
  form.discount_text = FormatPercent(format.decimal_symbol, item.discount);
  form.tax_index = item.tax_code;
  return form;
}

std::optional<std::string> ItemValueRefusal(Money value) {
  if (value > kMaxItemValue) return ValueLimitMessage(kMaxItemValue, "item");
  if (value < 0) return kValueNotPositive;
  return std::nullopt;
}

std::optional<FieldError> CheckItemForm(const std::string& folder, const std::string& original_code,
                                        const ItemForm& form, const CurrencyFormat& format) {
  if (form.code.empty()) return Error(kCodeFormField, kItemCodeEmpty);
  if (CharCount(form.code) > kMaxItemCodeLength) {
    return Error(kCodeFormField, "Enter a shorter item code.");
  }
  if (form.description.empty()) return Error(kDescriptionFormField, "Enter a description text.");
  std::optional<Money> value = ParseTypedMoney(format, form.value_text);
  if (!value) return Error(kValueFormField, kBadCurrency);
  // The value is tested against kMaxItemValue first, then refused if negative.
  if (std::optional<std::string> refusal = ItemValueRefusal(*value)) {
    return Error(kValueFormField, std::move(*refusal));
  }
  std::optional<double> discount = ParseTypedPercent(format.decimal_symbol, form.discount_text);
  if (!discount) return Error(kDiscountFormField, "Please enter a valid discount value.");
  if (*discount < 0 || *discount > 100) return Error(kDiscountFormField, kPercentRange);
  if (IsDuplicateCode(folder, original_code, form.code)) {
    return Error(kCodeFormField, kDuplicateCode);
  }
  return std::nullopt;
}

std::optional<FieldError> SaveItemForm(const std::string& folder, const std::string& original_code,
                                       const ItemForm& form, const TaxSettings& taxes,
                                       const CurrencyFormat& format) {
  if (auto error = CheckItemForm(folder, original_code, form, format)) return error;
  // CheckItemForm can pass a code that the store still cannot use as a key, and that code gets the
  // empty-code message.
  if (!IsValidKey(form.code)) return Error(kCodeFormField, kItemCodeEmpty);
  Record record;
  OpenForSave(folder, original_code, form.code, record);
  record.SetText(kItemDescriptionField, form.description);
  record.SetInt64(kItemValueField, *ParseTypedMoney(format, form.value_text));
  record.SetDouble(kItemDiscountField,
                   *ParseTypedPercent(format.decimal_symbol, form.discount_text));
  // When taxes.tax_system is 0, the chosen tax is ignored and kTaxCodeNone is stored.
  record.SetInt(kItemTaxRateField, taxes.tax_system == 0 ? kTaxCodeNone : form.tax_index);
  if (Status saved = record.Flush(); !saved.ok())
    return Error(kCodeFormField, SaveFailedText(saved));
  return std::nullopt;
}

CouponForm NewCouponForm(std::time_t now) {
  CouponForm form;
  form.expiry_date = TodayText(now);
  // Coupon tax choices start with kAllTaxName, so choice index = tax code + 1.
  form.tax_index = kTaxCodeNone + 1;
  return form;
}

CouponForm LoadCouponForm(const std::string& folder, const std::string& code,
                          const CurrencyFormat& format, std::time_t now) {
  CouponForm form = NewCouponForm(now);
  form.code = code;
  ItemRecord item;
  if (!LoadItem(folder, code, &item)) return form;
  form.description = item.description;
  // A record without an expiry date keeps today's date from NewCouponForm.
  if (!item.expiry_date.empty()) form.expiry_date = item.expiry_date;
  form.is_percentage = item.IsPercentageCoupon();
  if (form.is_percentage) {
    form.percent_text = FormatPercent(format.decimal_symbol, item.discount);
  } else {
    // The record keeps an amount coupon's discount as a double in major units, and CouponAmount
    // turns it back into Money for display.
    form.value_text = FormatMoney(format, CouponAmount(item.discount, format.currency_digits));
    // Only amount coupons restore their tax choice. Percentage coupons keep the default from
    // NewCouponForm.
    form.tax_index = item.tax_code + 1;
  }
  return form;
}

std::optional<FieldError> CheckCouponForm(const std::string& folder,
                                          const std::string& original_code, const CouponForm& form,
                                          const CurrencyFormat& format, std::time_t now) {
  if (form.code.empty()) return Error(kCodeFormField, kCouponCodeEmpty);
  if (CharCount(form.code) > kMaxItemCodeLength) {
    return Error(kCodeFormField, "Enter a shorter coupon code.");
  }
  if (form.description.empty()) return Error(kDescriptionFormField, "Enter a description text.");
  std::optional<std::time_t> end = CouponExpiryMoment(form.expiry_date);
  // The date must parse, and its end-of-day moment must not be before now, so today's date is
  // accepted until 23:59:59.
  if (!end || *end < now) return Error(kExpiryFormField, "Enter a valid expiry date.");
  if (!form.is_percentage) {
    std::optional<Money> value = ParseTypedMoney(format, form.value_text);
    if (!value) return Error(kValueFormField, kBadCurrency);
    if (*value < 0) return Error(kValueFormField, kValueNotPositive);
    // The test uses kMaxCouponValue, while the message quotes kCouponValueLimitShown.
    if (*value > kMaxCouponValue) {
      return Error(kValueFormField, ValueLimitMessage(kCouponValueLimitShown, "discount"));
    }
  } else {
    std::optional<double> percent = ParseTypedPercent(format.decimal_symbol, form.percent_text);
    if (!percent) {
      return Error(kPercentFormField, "Please enter a valid discount percentage value.");
    }
    if (*percent < 0 || *percent > 100) return Error(kPercentFormField, kPercentRange);
  }
  if (IsDuplicateCode(folder, original_code, form.code)) {
    return Error(kCodeFormField, kDuplicateCode);
  }
  return std::nullopt;
}

std::optional<FieldError> SaveCouponForm(const std::string& folder,
                                         const std::string& original_code, const CouponForm& form,
                                         const TaxSettings& taxes, const CurrencyFormat& format,
                                         std::time_t now) {
  // SaveCouponForm relies on this check: the dereferences of the parsed values and of
  // CouponExpiryMoment below assume it passed.
  if (auto error = CheckCouponForm(folder, original_code, form, format, now)) return error;
  if (!IsValidKey(form.code)) return Error(kCodeFormField, kCouponCodeEmpty);
  Record record;
  OpenForSave(folder, original_code, form.code, record);
  record.SetText(kItemDescriptionField, form.description);
  record.SetInt(kItemTypeField, kItemTypeCoupon);
  if (form.is_percentage) {
    record.SetDouble(kItemDiscountField,
                     *ParseTypedPercent(format.decimal_symbol, form.percent_text));
  } else {
    Money amount = *ParseTypedMoney(format, form.value_text);
    // The amount is turned into major units for the discount field. For example, with a factor of
    // 100, 1250 minor units are stored as 12.5.
    record.SetDouble(
        kItemDiscountField,
        static_cast<double>(amount) / static_cast<double>(MinorUnitFactor(format.currency_digits)));
  }
  // The picker gives a well-formed date; store it in the record's date format.
  std::tm end = LocalTime(*CouponExpiryMoment(form.expiry_date));
  // The date is rebuilt from the parsed moment, so a single-digit month or day gains its leading
  // zero.
  char date[32];
  std::snprintf(date, sizeof date, "%.4d-%.2d-%.2d", end.tm_year + 1900, end.tm_mon + 1,
                end.tm_mday);
  record.SetText(kItemExpiryDateField, date);
  if (form.is_percentage) {
    record.SetInt(kItemDiscountTypeField, kCouponDiscountPercent);
  } else {
    record.SetInt(kItemDiscountTypeField, kCouponDiscountAmount);
    // The tax choice is shifted back down by one to a tax code, or becomes kTaxCodeNone when
    // taxes.tax_system is 0.
    record.SetInt(kItemTaxRateField, taxes.tax_system == 0 ? kTaxCodeNone : form.tax_index - 1);
  }
  // Every save writes IsUsed as "0", so saving a used coupon makes it usable again.
  record.SetText(kItemIsUsedField, "0");
  if (Status saved = record.Flush(); !saved.ok())
    return Error(kCodeFormField, SaveFailedText(saved));
  return std::nullopt;
}

std::vector<std::string> CouponTaxChoices(const TaxSettings& taxes) {
  std::vector<std::string> choices = {kAllTaxName};
  for (std::string& choice : TaxChoices(taxes)) choices.push_back(std::move(choice));
  return choices;
}

std::string CouponExampleText(const TaxSettings& taxes, int tax_index) {
  // code is the tax code behind the coupon's choice index, which is one below it.
  int code = tax_index - 1;
  if (code == kTaxCodeAll) {
    return "Example: A store coupon that applies to the entire purchase.  Tax is calculated "
           "after the coupon is applied.";
  }
  if (code == kTaxCodeNone || taxes.tax_system == 0) {
    return "Example: A manufacturer's coupon.  The customer must pay tax on the full price.  "
           "(Check your local laws.)";
  }
  std::vector<std::string> choices = CouponTaxChoices(taxes);
  // The index is checked against the coupon list, which includes the leading kAllTaxName entry.
  if (tax_index < 0 || tax_index >= static_cast<int>(choices.size())) return "";
  return "Example: A store coupon that applies to one or more specific items.  The coupon only "
         "applies to items that are taxed at the '" +
         choices[tax_index] + "' rate.  Tax is calculated after the coupon is applied.";
}

std::optional<FieldError> EnterManualItem(const std::string& folder, const ManualItemForm& form,
                                          const CurrencyFormat& format, ManualItem* item) {
  std::optional<double> quantity = ParseTypedNumber(format.decimal_symbol, form.quantity_text);
  // Only an unreadable quantity or zero is refused, so a negative quantity passes.
  if (!quantity || *quantity == 0) {
    return Error(kQuantityFormField, "Please enter a valid quantity.");
  }
  if (form.code.empty()) return Error(kCodeFormField, kItemCodeEmpty);
  if (CharCount(form.code) > kMaxItemCodeLength) {
    return Error(kCodeFormField, "Enter a shorter item code.");
  }
  // A manual item may not reuse any list code, letter case ignored, even when it is not being
  // added to the list.
  if (!FindItemCodeIgnoringCase(folder, form.code).empty()) {
    return Error(kCodeFormField, "An item with the same code already exists in 'Items List'.");
  }
  if (form.description.empty()) {
    return Error(kDescriptionFormField, "Please enter an item description.");
  }
  std::optional<Money> value = ParseTypedMoney(format, form.value_text);
  if (!value || *value < 0) {
    return Error(kValueFormField, "Please enter a valid positive unit value.");
  }
  if (*value > kMaxItemValue) {
    return Error(kValueFormField, ValueLimitMessage(kMaxItemValue, "item"));
  }
  std::string_view discount_text = form.discount_text;
  // A trailing percent sign is dropped and an empty field means 0, so "15%" reads as 15.
  if (!discount_text.empty() && discount_text.back() == '%') discount_text.remove_suffix(1);
  std::optional<double> discount = discount_text.empty()
                                       ? std::optional<double>(0.0)
                                       : ParseTypedNumber(format.decimal_symbol, discount_text);
  if (!discount || *discount < 0 || *discount > 100) {
    return Error(kDiscountFormField, kPercentRange);
  }
  ManualItem result;
  result.quantity = *quantity;
  result.code = form.code;
  // The description is cut to kMaxKeyLength UTF-16 units, both for the sale line and for any
  // stored record.
  result.description = CutChars(form.description, kMaxKeyLength);
  result.unit_value = *value;
  result.discount_percent = *discount;
  result.tax_code = form.tax_index;
  // The item is stored only when the box was both offered and ticked. An unusable key skips the
  // write, but the line is still returned.
  result.add_permanently = form.add_offered && form.add_checked;
  if (result.add_permanently && IsValidKey(result.code)) {
    Record record;
    record.NewWithKey(ItemsTablePath(folder), result.code);
    record.SetText(kItemDescriptionField, result.description);
    record.SetInt64(kItemValueField, result.unit_value);
    record.SetDouble(kItemDiscountField, result.discount_percent);
    record.SetInt(kItemTaxRateField, result.tax_code);
    // When the write fails, *item is left unset and the error goes to the code field.
    if (Status saved = record.Flush(); !saved.ok())
      return Error(kCodeFormField, SaveFailedText(saved));
  }
  *item = result;
  return std::nullopt;
}

}  // namespace zentil
