/*
 * Checks the sample-data writers for catalogue items and coupons by storing records and loading
 * them back through LoadItem. StoreItem updates an existing record, replacing the fields it sets
 * and keeping the rest; ItemFields leaves out the discount field when no discount is given;
 * StoreCoupon writes records that read back as coupons with their discount kind, amount, expiry
 * and used state.
 */
#include "sample/sample_items.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "catalogue/item_record.h"
#include "store/record.h"
#include "support/test_env.h"

namespace zentil {
namespace {

class SampleItemsTest : public testing::ZentilTest {};

TEST_F(SampleItemsTest, StoringAnItemSetsItsFieldsAndKeepsTheRecordsOthers) {
  // The record already holds a discount of 5 and the sync flag, so the test can show which fields
  // StoreItem replaces and which it keeps.
  Record before;
  before.NewWithKey(ItemsTablePath(data_folder()), "TEA");
  before.SetDouble(kItemDiscountField, 5);
  before.SetText(kItemSyncField, "1");
  ASSERT_TRUE(before.Flush().ok());

  ASSERT_TRUE(StoreItem(data_folder(), {.code = "TEA",
                                        .description = "Green tea",
                                        .value = 450,
                                        .discount = 0,
                                        .tax_rate = 0,
                                        .last_used = "2025-12-10"}));
  ItemRecord item;
  ASSERT_TRUE(LoadItem(data_folder(), "TEA", &item));
  EXPECT_EQ(item.description, "Green tea");
  EXPECT_EQ(item.value, 450);
  EXPECT_EQ(item.discount, 0);  // a discount given as none replaces the old one
  EXPECT_EQ(item.tax_code, 0);
  EXPECT_EQ(item.last_used, "2025-12-10");
  // The sync flag survives because StoreItem keeps fields it does not set.
  EXPECT_TRUE(item.sync);
  EXPECT_FALSE(item.IsCoupon());
}

TEST_F(SampleItemsTest, AnItemWithoutDiscountCarriesNoDiscountField) {
  // The discount is left unset here, so no discount field may appear among the fields.
  const std::vector<RecordField> fields = ItemFields({.code = "TEA", .value = 450});
  EXPECT_TRUE(std::none_of(fields.begin(), fields.end(), [](const RecordField& field) {
    return field.name == kItemDiscountField;
  }));
}

TEST_F(SampleItemsTest, CouponsReadBackAsTheCouponsTheyDescribe) {
  // One percentage coupon, one amount coupon that has been used, and one with an expiry.
  const struct {
    const char* what;
    SampleCoupon coupon;
  } cases[] = {
      {"percent, unused", {.code = "P10", .discount = 10, .percent = true}},
      {"amount, spent", {.code = "A5", .discount = 5, .last_used = "2026-01-02"}},
      {"expiring", {.code = "X", .discount = 1, .expiry = "2026-06-30"}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(StoreCoupon(data_folder(), c.coupon)) << c.what;
    ItemRecord item;
    ASSERT_TRUE(LoadItem(data_folder(), c.coupon.code, &item)) << c.what;
    EXPECT_TRUE(item.IsCoupon()) << c.what;
    EXPECT_EQ(item.IsPercentageCoupon(), c.coupon.percent) << c.what;
    EXPECT_EQ(item.discount, c.coupon.discount) << c.what;
    // Every coupon is stored with the all-taxes code, whatever its kind.
    EXPECT_EQ(item.tax_code, kTaxCodeAll) << c.what;
    EXPECT_EQ(item.expiry_date, c.coupon.expiry) << c.what;
    // A coupon counts as used exactly when it has a last-used value.
    EXPECT_EQ(item.is_used, !c.coupon.last_used.empty()) << c.what;
    EXPECT_EQ(item.last_used, c.coupon.last_used) << c.what;
  }
}

}  // namespace
}  // namespace zentil
