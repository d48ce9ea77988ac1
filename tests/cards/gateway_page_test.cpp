/*
 * Saves the card gateway option page, which stores the gateway choice in the payment settings only
 * when the chosen account passes its checks. A refused save names the offending field and leaves
 * the setting empty, and clearing the choice then saving empties it again.
 */
#include "cards/gateway_page.h"

#include <gtest/gtest.h>

#include "money/business.h"
#include "sales/payment.h"
#include "support/test_env.h"

namespace zentil {
namespace {

class GatewayPageTest : public testing::ZentilTest {};

TEST_F(GatewayPageTest, SavesTheChoiceOnlyWithACompleteAccount) {
  Business folder(data_folder());
  CardGatewayPageForm form = LoadCardGatewayPage(folder.path());
  EXPECT_FALSE(form.gateway);
  form.gateway = Gateway::kEway;
  form.charge_card = true;
  form.accounts[Gateway::kEway].data[0] = "87654321";
  PageSaveResult refused = SaveCardGatewayPage(folder.path(), form);
  EXPECT_FALSE(refused.saved);
  ASSERT_TRUE(refused.error);
  // "Data2" is account data[1], the missing URL, since field names count from one.
  EXPECT_EQ(refused.error->field, "Data2");
  EXPECT_EQ(LoadPaymentSettings(folder).gateway, "");

  form.accounts[Gateway::kEway].data[1] = "https://gateway.invalid/pay";
  EXPECT_TRUE(SaveCardGatewayPage(folder.path(), form).saved);
  PaymentSettings payment = LoadPaymentSettings(folder);
  // The gateway is stored by its name text.
  EXPECT_EQ(payment.gateway, "Eway");
  EXPECT_TRUE(payment.charge_card);
  CardGatewayPageForm again = LoadCardGatewayPage(folder.path());
  EXPECT_EQ(again.gateway, Gateway::kEway);
  EXPECT_EQ(again.accounts[Gateway::kEway].data[0], "87654321");

  again.gateway.reset();
  EXPECT_TRUE(SaveCardGatewayPage(folder.path(), again).saved);
  EXPECT_EQ(LoadPaymentSettings(folder).gateway, "");
}

}  // namespace
}  // namespace zentil
