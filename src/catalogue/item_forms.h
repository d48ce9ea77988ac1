// The engine side of the item, coupon and manual item dialogs: the typed
// fields as a form, the checks in their order with their exact messages, and
// the save. A dialog copies its widgets into a form, calls Save or Check and
// shows the returned FieldError at its field. One thread at a time.
#ifndef ZENTIL_CATALOGUE_ITEM_FORMS_H_
#define ZENTIL_CATALOGUE_ITEM_FORMS_H_

#include <ctime>
#include <optional>
#include <string>

#include "catalogue/item_record.h"
#include "money/currency_format.h"
#include "money/money.h"
#include "money/tax_settings.h"
#include "platform/field_error.h"

namespace zentil {

// Field identifiers the forms report errors against.
inline constexpr char kCodeFormField[] = "Code";
inline constexpr char kDescriptionFormField[] = "Description";
inline constexpr char kValueFormField[] = "Value";
inline constexpr char kDiscountFormField[] = "Discount";
inline constexpr char kPercentFormField[] = "Percent";
inline constexpr char kExpiryFormField[] = "ExpiryDate";
inline constexpr char kQuantityFormField[] = "Quantity";
inline constexpr char kTaxFormField[] = "Tax";

// Upper limits of typed amounts, in minor units.
inline constexpr Money kMaxItemValue = 10000000000000;
inline constexpr Money kMaxCouponValue = 100000000;
// The number the coupon limit message shows, whatever the currency digits.
inline constexpr long long kCouponValueLimitShown = 1000000;

// The refusal of an item value above kMaxItemValue or below zero, as the
// item dialog words it; nullopt for a value an item may have. The sales
// screen asks it too, for values placed in the catalogue by other means.
std::optional<std::string> ItemValueRefusal(Money value);

// The item dialog ("Create New Item" / "Edit Item").
struct ItemForm {
  std::string code;
  std::string description;
  std::string value_text;     // money as typed
  std::string discount_text;  // "12.50%"
  int tax_index = 0;          // index in the item tax box = the tax code
};

// The fields of an existing item as the dialog shows them; a missing record
// gives an empty form with the code filled in.
ItemForm LoadItemForm(const std::string& folder, const std::string& code,
                      const CurrencyFormat& format);
// The checks in order; `original_code` is the code the dialog was opened with
// ("" for a new item).
std::optional<FieldError> CheckItemForm(const std::string& folder, const std::string& original_code,
                                        const ItemForm& form, const CurrencyFormat& format);
// Checks, then writes Description, Value, Discount and TaxRate (renaming the
// record with SetKey when the code changed). nullopt when the record was written.
std::optional<FieldError> SaveItemForm(const std::string& folder, const std::string& original_code,
                                       const ItemForm& form, const TaxSettings& taxes,
                                       const CurrencyFormat& format);

// The coupon dialog ("Create New Coupon" / "Edit Coupon").
struct CouponForm {
  std::string code;
  std::string description;
  std::string expiry_date;  // "YYYY-MM-DD" from the date picker
  bool is_percentage = false;
  std::string value_text;    // amount coupons
  int tax_index = 2;         // coupon tax box: "All", "Default", "None", ...; index = code + 1
  std::string percent_text;  // percentage coupons
};

// A new coupon's form: expiry today, tax box at "None".
CouponForm NewCouponForm(std::time_t now);
CouponForm LoadCouponForm(const std::string& folder, const std::string& code,
                          const CurrencyFormat& format, std::time_t now);
std::optional<FieldError> CheckCouponForm(const std::string& folder,
                                          const std::string& original_code, const CouponForm& form,
                                          const CurrencyFormat& format, std::time_t now);
std::optional<FieldError> SaveCouponForm(const std::string& folder,
                                         const std::string& original_code, const CouponForm& form,
                                         const TaxSettings& taxes, const CurrencyFormat& format,
                                         std::time_t now);
// The example text under the coupon tax box for a box index ("" for none).
std::string CouponExampleText(const TaxSettings& taxes, int tax_index);
// The entries of the coupon tax box: "All", then the item tax choices.
std::vector<std::string> CouponTaxChoices(const TaxSettings& taxes);

// The manual item dialog of the sales screen and the refunds window.
struct ManualItemForm {
  std::string quantity_text = "1";
  std::string code;
  std::string description;
  std::string value_text;
  std::string discount_text;
  int tax_index = 0;
  bool add_offered = true;
  bool add_checked = false;
};

// What the dialog hands back on "Enter Item".
struct ManualItem {
  double quantity = 1.0;
  std::string code;
  std::string description;  // at most 259 characters
  Money unit_value = 0;
  double discount_percent = 0.0;
  int tax_code = 0;
  bool add_permanently = false;
};

// Runs the checks in order; on success adds the item to the catalogue when
// the box is offered and ticked, and fills `*item`.
std::optional<FieldError> EnterManualItem(const std::string& folder, const ManualItemForm& form,
                                          const CurrencyFormat& format, ManualItem* item);

}  // namespace zentil

#endif  // ZENTIL_CATALOGUE_ITEM_FORMS_H_
