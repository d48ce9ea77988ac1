// Stored sales and refunds for receipt tests, written field by field as the
// sales screen stores them.
#ifndef ZENTIL_TESTS_SUPPORT_RECEIPT_FIXTURE_H_
#define ZENTIL_TESTS_SUPPORT_RECEIPT_FIXTURE_H_

#include <string>
#include <vector>

#include "money/money.h"
#include "sales/transaction_record.h"
#include "store/record.h"
#include "store/table.h"

namespace zentil::testing {

// One stored sale line; coupon lines store only code, description, quantity, type and discount.
struct SaleLine {
  std::string code;
  std::string description;
  double quantity = 1;
  Money unit = 0;
  Money total = 0;
  double discount = 0;  // a percentage when percent, else minor units off each unit
  bool percent = false;
  bool coupon = false;
};

struct SalePayment {
  std::string method;
  Money amount = 0;
  std::string reference;
};

// The totals are stored as given, never computed from the lines, so a test must keep them
// consistent itself.
struct SaleFixture {
  std::string code = "10000";
  std::vector<SaleLine> lines;
  std::vector<SalePayment> payments;
  Money sub_total = 0, total = 0, tax1 = 0, coupons = 0, shipping = 0, change = 0, rounding = 0;
  std::string original;  // a refund's sale
  std::string salesperson = "Ann Baker";
};

// Writes the sale into Transactions (or a refund into TransactionsRefunds).
inline void StoreSale(const std::string& folder, const SaleFixture& sale, bool refund = false) {
  Record record;
  record.NewWithKey(TablePath(folder, refund ? kRefundsTable : kTransactionsTable), sale.code);
  // Every stored sale gets the same date, time and salesperson key.
  record.SetText(kDateField, "2026-03-05");
  record.SetText(kTimeField, "10:20:30");
  record.SetText(kSalesPersonKeyField, "1");
  record.SetText(kSalesPersonField, sale.salesperson);
  // Lines are numbered from 0, and the final count is stored as the item count after the loop.
  int index = 0;
  for (const SaleLine& line : sale.lines) {
    SetItemDescription(record, index, line.description);
    SetItemQty(record, index, line.quantity);
    SetItemCode(record, index, line.code);
    if (line.coupon) {
      SetItemType(record, index, kCouponLineType);
      SetItemDiscount(record, index, line.discount);
      SetItemDiscountType(record, index, line.percent ? 1 : 0);
    } else {
      // A percentage is stored as a number, while a fixed discount is converted to Money and
      // stored through the money setter.
      if (line.percent) {
        SetItemDiscount(record, index, line.discount);
      } else {
        SetItemDiscountMoney(record, index, static_cast<Money>(line.discount));
      }
      SetItemDiscountType(record, index, line.percent ? 1 : 0);
      // Each item line is stored untaxed under the tax name "None", whatever tax1 says for the
      // whole sale.
      SetItemTaxRate(record, index, 0, 0, 0);
      SetItemTaxName(record, index, "None");
      SetItemUnitValue(record, index, line.unit);
      SetItemLineTotal(record, index, line.total);
    }
    ++index;
  }
  record.SetInt(kItemCountField, index);
  SetSubTotal(record, sale.sub_total);
  // Only the first of the three tax amounts comes from the fixture; the other two are always 0.
  record.SetInt64(kTaxAmountFields[0], sale.tax1);
  record.SetInt64(kTaxAmountFields[1], 0);
  record.SetInt64(kTaxAmountFields[2], 0);
  SetTotal(record, sale.total);
  record.SetInt64(kCouponSavingsField, sale.coupons);
  // Every stored sale is marked paid.
  record.SetInt(kStatusField, kStatusPaid);
  record.SetInt64(kShippingCostField, sale.shipping);
  record.SetInt(kPayCountField, static_cast<int>(sale.payments.size()));
  for (size_t i = 0; i < sale.payments.size(); ++i) {
    SetPaymentMethod(record, static_cast<int>(i), sale.payments[i].method);
    SetAmountTendered(record, static_cast<int>(i), sale.payments[i].amount);
    SetPaymentRef(record, static_cast<int>(i), sale.payments[i].reference);
  }
  // The rounding field is written only when non-zero, so a sale without rounding has no such
  // field.
  if (sale.rounding != 0) record.SetInt64(kRoundingAmtField, sale.rounding);
  record.SetInt64(kChangeGivenField, sale.change);
  // Only refunds carry the key of their original sale.
  if (refund) record.SetText(kOriginalTranKeyField, sale.original);
  // A failed flush is recorded as a test failure, but the caller carries on.
  EXPECT_TRUE(record.Flush().ok());
}

// A plain sale: two items, a 10% tax, paid in cash with change.
inline SaleFixture PlainSale() {
  SaleFixture sale;
  // Worked numbers: 2 × 450 = 900 plus 600 gives the 1500 sub total, 10% tax is 150, the total is
  // 1650, and 2000 in cash leaves 350 change.
  sale.lines = {{"1001", "Tea mug", 2, 450, 900}, {"2002", "Green tea 100 g", 1, 600, 600}};
  sale.sub_total = 1500;
  sale.tax1 = 150;
  sale.total = 1650;
  sale.payments = {{"Cash", 2000, ""}};
  sale.change = 350;
  return sale;
}

}  // namespace zentil::testing

#endif  // ZENTIL_TESTS_SUPPORT_RECEIPT_FIXTURE_H_
