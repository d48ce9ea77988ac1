// Field names of the Misc/Options and Misc/Tax settings records owned by the
// money code: currency and number format, printing, rounding and taxes.
#ifndef ZENTIL_MONEY_OPTION_FIELDS_H_
#define ZENTIL_MONEY_OPTION_FIELDS_H_

namespace zentil {

// Misc/Options (DatabaseVersion is kDatabaseVersionField of store/table.h).
inline constexpr char kInitField[] = "Init";
inline constexpr char kCurrencySymbolField[] = "CurrencySymbol";
inline constexpr char kCurrencyOrderField[] = "CurrencyOrder";
inline constexpr char kCurrencyDigitsField[] = "CurrencyDigits";
inline constexpr char kDecimalSymbolField[] = "DecimalSymbol";
inline constexpr char kThousandsSymbolField[] = "ThousandsSymbol";
inline constexpr char kQuantityDecimalsField[] = "NumberOfDigitsAfterDecimalPoint";
inline constexpr char kPrintedDateOrderField[] = "PrintedDateOrder";
inline constexpr char kPrintedDateFormatField[] = "PrintedDateFormat";
inline constexpr char kPrintedDateSeparatorField[] = "PrintedDateSeparator";
inline constexpr char kPaperSizeField[] = "PaperSize";
// PaperSize values: the index into the list "A4", "Letter", "Legal".
inline constexpr int kPaperA4 = 0;
inline constexpr int kPaperLetter = 1;
inline constexpr int kPaperLegal = 2;
inline constexpr char kMarginSidesField[] = "MarginSides";
inline constexpr char kMarginTopBottomField[] = "MarginTopBottom";
inline constexpr char kMarginAdjustSettingField[] = "MarginAdjustSetting";
inline constexpr char kRoundingTypeField[] = "RoundingType";
inline constexpr char kRoundingIntervalField[] = "RoundingInterval";
inline constexpr char kRoundingRuleField[] = "RoundingRule";
inline constexpr char kRoundingIndividuallyField[] = "RoundingIndividually";
// Card charging through the payment component is on.
inline constexpr char kChargeCardField[] = "ChargeCard";

// Misc/Tax. The name and rate fields of tax slot k (1..3) are at index k - 1.
inline constexpr char kTaxSystemField[] = "TaxSystem";
inline constexpr const char* kTaxNameFields[3] = {"TaxName1", "TaxName2", "TaxName3"};
inline constexpr const char* kTaxRateFields[3] = {"TaxRate1", "TaxRate2", "TaxRate3"};
inline constexpr char kDefaultRateField[] = "DefaultRate";
inline constexpr char kTaxInclusiveField[] = "TaxInclusive";
inline constexpr char kDefaultExemptField[] = "DefaultExempt";

}  // namespace zentil

#endif  // ZENTIL_MONEY_OPTION_FIELDS_H_
