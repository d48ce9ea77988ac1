/*
 * Checks how transaction record fields are read and written. It covers defaults for missing
 * fields, the sub-total fallback for records without one, and payment fields with their numbered
 * names and legacy numeric methods. It also covers three-part and single-number line tax rates,
 * and the text forms of line quantities, values, discounts and coupon types.
 */
#include "sales/transaction_record.h"

#include <gtest/gtest.h>

namespace zentil {
namespace {

TEST(TransactionRecordTest, MissingFieldsReadAsDefaults) {
  Record record;
  EXPECT_EQ(GetItemCount(record), 0);
  EXPECT_EQ(GetPayCount(record), 0);
  EXPECT_EQ(GetTotal(record), 0);
  EXPECT_EQ(PaymentMethodsSummary(record), "");
}

TEST(TransactionRecordTest, SubTotalFallsBackForOlderRecords) {
  Record record;
  SetTotal(record, 1200);
  record.SetInt64("TaxAmount1", 100);
  record.SetInt64("TaxAmount3", 20);
  record.SetInt64("CouponSavings", 30);
  // Without a stored sub-total, it is derived as 1200 − 100 − 20 − 30 = 1050. Once a sub-total is
  // stored, the stored value wins.
  EXPECT_EQ(GetSubTotalWithFallback(record), 1050);
  SetSubTotal(record, 999);
  EXPECT_EQ(GetSubTotalWithFallback(record), 999);
}

TEST(TransactionRecordTest, PaymentsLegacyCodesAndSummary) {
  Record record;
  record.SetInt("PayCount", 4);
  SetPaymentMethod(record, 0, "Cash");
  // Numeric method codes are read as names, 2 as Credit and 7 as Unknown. The summary lists each
  // name once, in first-seen order.
  SetPaymentMethod(record, 1, "2");
  SetPaymentMethod(record, 2, "Cash");
  SetPaymentMethod(record, 3, "7");
  EXPECT_EQ(GetPaymentMethod(record, 1), "Credit");
  EXPECT_EQ(GetPaymentMethod(record, 3), "Unknown");
  EXPECT_EQ(PaymentMethodsSummary(record), "Cash,Credit,Unknown");
  // Index -1 uses the field name with no number, while index 0 maps to the suffix 1.
  SetAmountTendered(record, -1, 500);
  EXPECT_EQ(record.GetText("AmountTendered"), "500");
  EXPECT_EQ(GetAmountTendered(record, -1), 500);
  SetPaymentRef(record, 0, "R1");
  EXPECT_EQ(record.GetText("PaymentRef1"), "R1");
}

TEST(TransactionRecordTest, LineTaxRateThreePartAndLegacy) {
  Record record;
  SetItemTaxRate(record, 0, 8.25, 0, 0);
  EXPECT_EQ(record.GetText("Item1TaxRate"), "8.250000/0.000000/0");
  LineTaxRate parts;
  // A three-part rate returns -1 and fills parts. A single legacy number is returned as it is,
  // here 3.
  EXPECT_EQ(GetItemTaxRate(record, 0, &parts), -1);
  EXPECT_DOUBLE_EQ(parts.rate, 8.25);
  record.SetText("Item2TaxRate", "5.5/1.25/1");
  EXPECT_EQ(GetItemTaxRate(record, 1, &parts), -1);
  EXPECT_DOUBLE_EQ(parts.second_rate, 1.25);
  EXPECT_EQ(parts.flag, 1);
  record.SetText("Item3TaxRate", "3");
  EXPECT_EQ(GetItemTaxRate(record, 2, &parts), 3);
}

TEST(TransactionRecordTest, LineEncodings) {
  Record record;
  SetItemQty(record, 0, 0.5);
  SetItemUnitValue(record, 0, 1999);
  SetItemDiscount(record, 1, 2.5);
  SetItemType(record, 1, "COUPON3");
  SetItemType(record, 2, "COUPO");
  EXPECT_EQ(record.GetText("Item1Qty"), "0.500000");
  EXPECT_EQ(record.GetText("Item1UnitValue"), "1999");
  EXPECT_EQ(GetItemDiscount(record, 1), "2.500000");
  // COUPON3 counts as a coupon line, while COUPO and a line with no type do not.
  EXPECT_TRUE(IsCouponLine(record, 1));
  EXPECT_FALSE(IsCouponLine(record, 2));
  EXPECT_FALSE(IsCouponLine(record, 0));
  // With 2 as the last argument, 2.5 reads as 250 and 0.005 as 1, so the half rounds up.
  EXPECT_EQ(CouponDiscountAsMoney(record, 1, 2), 250);
  record.SetText("Item4Discount", "0.005");
  EXPECT_EQ(CouponDiscountAsMoney(record, 3, 2), 1);
}

}  // namespace
}  // namespace zentil
