// The fields of a stored sale, draft or refund (one Record in Transactions,
// TransactionsDrafts or TransactionsRefunds) and the small accessors through
// which every other part of the program reads and writes them. Numbered
// fields take a zero-based index: index i is stored under number i + 1.
// Pure functions over a Record; used on one thread at a time per record.
#ifndef ZENTIL_SALES_TRANSACTION_RECORD_H_
#define ZENTIL_SALES_TRANSACTION_RECORD_H_

#include <string>
#include <string_view>

#include "money/money.h"
#include "store/record.h"

namespace zentil {

// Header fields.
inline constexpr char kDateField[] = "Date";
inline constexpr char kTimeField[] = "Time";
inline constexpr char kSalesPersonKeyField[] = "SalesPersonKey";
inline constexpr char kSalesPersonField[] = "SalesPerson";
inline constexpr char kCustomerKeyField[] = "CustomerKey";
inline constexpr char kItemCountField[] = "ItemCount";
inline constexpr char kSubTotalField[] = "SubTotal";
inline constexpr const char* kTaxAmountFields[3] = {"TaxAmount1", "TaxAmount2", "TaxAmount3"};
inline constexpr char kCouponSavingsField[] = "CouponSavings";
inline constexpr char kShippingCostField[] = "ShippingCost";
inline constexpr char kTotalField[] = "Total";
inline constexpr char kIsTaxInclusiveField[] = "IsTaxInclusive";
inline constexpr char kStatusField[] = "Status";
inline constexpr char kPayCountField[] = "PayCount";
inline constexpr char kChangeGivenField[] = "ChangeGiven";
inline constexpr char kRoundingAmtField[] = "RoundingAmt";
inline constexpr char kTransactionTaxRateField[] = "TaxRate";
inline constexpr char kOriginalTranKeyField[] = "OriginalTranKey";

// Payment fields; the un-numbered names are read for payment index -1.
inline constexpr char kPaymentMethodFormat[] = "PaymentMethod%d";
inline constexpr char kAmountTenderedFormat[] = "AmountTendered%d";
inline constexpr char kPaymentRefFormat[] = "PaymentRef%d";
inline constexpr char kUnnumberedPaymentMethodField[] = "PaymentMethod";
inline constexpr char kUnnumberedAmountTenderedField[] = "AmountTendered";
inline constexpr char kUnnumberedPaymentRefField[] = "PaymentRef";

// Line fields.
inline constexpr char kItemCodeFormat[] = "Item%dCode";
inline constexpr char kItemQtyFormat[] = "Item%dQty";
inline constexpr char kItemDescriptionFormat[] = "Item%dDescription";
inline constexpr char kItemUnitValueFormat[] = "Item%dUnitValue";
inline constexpr char kItemTaxRateFormat[] = "Item%dTaxRate";
inline constexpr char kItemTaxNameFormat[] = "Item%dTaxName";
inline constexpr char kItemLineTotalFormat[] = "Item%dLineTotal";
inline constexpr char kItemDiscountFormat[] = "Item%dDiscount";
inline constexpr char kItemDiscountTypeFormat[] = "Item%dDiscountType";
inline constexpr char kItemTypeFormat[] = "Item%dType";
// Every line field format, for removing the fields of a line.
inline constexpr const char* kItemFieldFormats[10] = {
    kItemCodeFormat,         kItemQtyFormat,     kItemDescriptionFormat, kItemUnitValueFormat,
    kItemTaxRateFormat,      kItemTaxNameFormat, kItemLineTotalFormat,   kItemDiscountFormat,
    kItemDiscountTypeFormat, kItemTypeFormat};

// Status values.
inline constexpr int kStatusNew = 0;
inline constexpr int kStatusPaid = 1;
inline constexpr int kStatusDraft = 2;

// Discount types of a line.
inline constexpr int kLineDiscountAmount = 0;
inline constexpr int kLineDiscountPercent = 1;

// The type the sales screen gives coupon lines; "COUPON2" and "COUPON3" are
// coupon lines as well.
inline constexpr char kCouponLineType[] = "COUPON";

// A format with one "%d" filled with `number` ("Item%dQty", 3 -> "Item3Qty").
std::string NumberedField(std::string_view format, int number);

// The same name built in place, for reading and writing the numbered fields
// of a record without an allocation per field.
class NumberedName {
 public:
  NumberedName(std::string_view format, int number);
  operator std::string_view() const { return std::string_view(text_, size_); }

 private:
  char text_[64];
  size_t size_ = 0;
};

// Money header fields.
void SetTotal(Record& record, Money total);
Money GetTotal(const Record& record);
void SetSubTotal(Record& record, Money sub_total);
Money GetSubTotal(const Record& record);
// SubTotal when above zero; otherwise Total less the three tax amounts and the
// coupon savings, for records written before SubTotal existed.
Money GetSubTotalWithFallback(const Record& record);
int GetItemCount(const Record& record);
int GetPayCount(const Record& record);
int GetStatus(const Record& record);

// Payments by zero-based index; index -1 is the un-numbered key.
void SetPaymentMethod(Record& record, int index, std::string_view method);
// A stored method of digits only is a code from earlier data: 1 "Cash",
// 2 "Credit", 3 "Check", any other number "Unknown".
std::string GetPaymentMethod(const Record& record, int index);
void SetAmountTendered(Record& record, int index, Money amount);
Money GetAmountTendered(const Record& record, int index);
void SetPaymentRef(Record& record, int index, std::string_view reference);
std::string GetPaymentRef(const Record& record, int index);
// The distinct, non-empty method names of all payments in payment order,
// joined by ","; a name already contained in the text is not added again.
std::string PaymentMethodsSummary(const Record& record);

// The parts of a three-part line tax value "rate/second rate/flag".
struct LineTaxRate {
  double rate = 0.0;
  double second_rate = 0.0;
  int flag = 0;
};

// Line fields by zero-based line index.
void SetItemCode(Record& record, int index, std::string_view code);
std::string GetItemCode(const Record& record, int index);
void SetItemQty(Record& record, int index, double quantity);
double GetItemQty(const Record& record, int index);
void SetItemDescription(Record& record, int index, std::string_view description);
std::string GetItemDescription(const Record& record, int index);
void SetItemUnitValue(Record& record, int index, Money value);
Money GetItemUnitValue(const Record& record, int index);
void SetItemTaxRate(Record& record, int index, double rate, double second_rate, int flag);
// The legacy tax code (0 default, 1 none, 2..4 taxes 1..3) of a value without
// "/"; -1 with `*parts` filled for the three-part form. A missing value reads
// as legacy code 0.
int GetItemTaxRate(const Record& record, int index, LineTaxRate* parts);
void SetItemTaxName(Record& record, int index, std::string_view name);
std::string GetItemTaxName(const Record& record, int index);
void SetItemLineTotal(Record& record, int index, Money total);
Money GetItemLineTotal(const Record& record, int index);
// A percentage or a coupon's value as a real ("%f").
void SetItemDiscount(Record& record, int index, double discount);
// An amount off each unit, in minor units.
void SetItemDiscountMoney(Record& record, int index, Money discount);
// The amount off each unit of a line whose discount is an amount, read as
// every money field is (GetInt64); the one reader for screen, receipt and
// report.
Money GetItemDiscountMoney(const Record& record, int index);
std::string GetItemDiscount(const Record& record, int index);
void SetItemDiscountType(Record& record, int index, int type);
int GetItemDiscountType(const Record& record, int index);
void SetItemType(Record& record, int index, std::string_view type);
std::string GetItemType(const Record& record, int index);

// A coupon line's Item%dDiscount (whole currency units) in minor units,
// rounded half away from zero.
Money CouponDiscountAsMoney(const Record& record, int index, int currency_digits);
// Whether the type begins with "COUPON".
bool IsCouponType(std::string_view type);
bool IsCouponLine(const Record& record, int index);

// The order of transaction codes in lists and reports: shorter codes first,
// as their numbers count ("10000" before "100000", "RFD9" before "RFD10"),
// then by their bytes.
bool TransactionCodeLess(std::string_view a, std::string_view b);

// Text of a double as the records store it: "%f" in the "C" locale.
std::string FormatStoredDouble(double value);
// A stored real read back in the "C" locale; text without a number gives 0.
double ParseStoredDouble(std::string_view text);

}  // namespace zentil

#endif  // ZENTIL_SALES_TRANSACTION_RECORD_H_
