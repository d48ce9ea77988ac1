/*
 * Stores two staff members with StoreNewStaff, which returns each new record's key, and reads them
 * back by key through LoadStaffMember and the raw staff record. The owner is given administrator
 * level, Root and a password, which CheckStaffPassword checks case-sensitively. The clerk, given
 * only a name, reads back at salesperson level with no Root and no password.
 */
#include "sample/sample_staff.h"

#include <gtest/gtest.h>

#include "people/password.h"
#include "store/record.h"
#include "store/table.h"
#include "support/test_business.h"
#include "support/test_env.h"

namespace zentil {
namespace {

class SampleStaffTest : public testing::ZentilTest {};

TEST_F(SampleStaffTest, NewStaffTakeTheNextKeysWithThePasswordAndRootGiven) {
  // Called before the first StoreNewStaff; PasswordHashIterations later reads back the count the
  // password check must use.
  testing::UseQuickPasswordHashes(data_folder());
  const std::string owner = StoreNewStaff(
      data_folder(),
      {.first_name = "Ada", .last_name = "Owner", .privileges = kAdministratorLevel, .root = true},
      "secret");
  const std::string clerk =
      StoreNewStaff(data_folder(), {.first_name = "Sam", .last_name = "Clerk"});
  EXPECT_EQ(owner, "1");
  EXPECT_EQ(clerk, "2");

  StaffMember member;
  ASSERT_TRUE(LoadStaffMember(data_folder(), owner, &member));
  EXPECT_EQ(member.DisplayName(), "Ada Owner");
  EXPECT_EQ(member.privileges, kAdministratorLevel);
  EXPECT_TRUE(member.root);
  Record record;
  ASSERT_TRUE(record.Open(TablePath(data_folder(), kStaffTable), owner));
  const int iterations = PasswordHashIterations(data_folder());
  EXPECT_TRUE(CheckStaffPassword(record, "secret", iterations));
  EXPECT_FALSE(CheckStaffPassword(record, "Secret", iterations));

  ASSERT_TRUE(LoadStaffMember(data_folder(), clerk, &member));
  EXPECT_EQ(member.privileges, kSalespersonLevel);
  EXPECT_FALSE(member.root);
  EXPECT_FALSE(member.has_password);
}

}  // namespace
}  // namespace zentil
