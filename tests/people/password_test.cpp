/*
 * Tests password hashing and the Staff record's password fields. HashPassword produces text of the
 * form scheme$iterations$..., with a fresh salt each time. VerifyPasswordHash rejects any stored
 * text that does not parse exactly. SetStaffPassword and CheckStaffPassword move a record from the
 * older enciphered field to the hash field. PasswordHashIterations reads the business's count from
 * the Security record of the Misc table and falls back to kPasswordHashIterations when that value
 * is unusable.
 */
#include "people/password.h"

#include <gtest/gtest.h>

#include <set>

#include "people_fixture.h"

namespace zentil::testing {
namespace {

TEST(PasswordHashTest, HashIsSelfDescribingSaltedAndVerifies) {
  const std::string a = HashPassword("Secret1", 1000);
  const std::string b = HashPassword("Secret1", 1000);
  EXPECT_EQ(a.rfind("pbkdf2-sha256$1000$", 0), 0u) << a;
  // Two hashes of the same password with the same count must differ, which only the salt can
  // cause.
  EXPECT_NE(a, b) << "each hash has its own salt";
  EXPECT_TRUE(VerifyPasswordHash(a, "Secret1"));
  EXPECT_TRUE(VerifyPasswordHash(b, "Secret1"));
  EXPECT_FALSE(VerifyPasswordHash(a, "secret1")) << "letter case counts";
  EXPECT_FALSE(VerifyPasswordHash(a, ""));
  EXPECT_EQ(a.find("Secret1"), std::string::npos);
}

TEST(PasswordHashTest, MalformedStoredTextsMatchNothing) {
  const std::string good = HashPassword("pw", 10);
  // The text after the last '$' is the hash, and removing or corrupting it must fail.
  const size_t last = good.rfind('$');
  const struct {
    const char* name;
    std::string stored;
  } cases[] = {
      {"empty", ""},
      {"other scheme", "md5" + good.substr(good.find('$'))},
      {"zero iterations", "pbkdf2-sha256$0" + good.substr(good.find('$', 14))},
      {"huge iterations", "pbkdf2-sha256$999999999999" + good.substr(good.find('$', 14))},
      {"iterations not a number", "pbkdf2-sha256$1x" + good.substr(good.find('$', 14))},
      {"missing hash", good.substr(0, last)},
      {"extra part", good + "$AAAA"},
      {"hash not base64", good.substr(0, last + 1) + "!!!!"},
      {"hash cut", good.substr(0, good.size() - 4)},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(VerifyPasswordHash(c.stored, "pw")) << c.name;
  }
  EXPECT_TRUE(VerifyPasswordHash(good, "pw"));
}

TEST(PasswordHashTest, TemporaryPasswordsAreEightLowerCaseLetters) {
  std::set<std::string> seen;
  std::set<char> letters;
  for (int i = 0; i < 200; ++i) {
    const std::string p = MakeTemporaryPassword();
    // 200 draws must all differ and be eight letters a to z. Over 1600 letters, all 26 are
    // expected to appear.
    ASSERT_EQ(p.size(), 8u);
    for (char c : p) {
      ASSERT_TRUE(c >= 'a' && c <= 'z') << p;
      letters.insert(c);
    }
    seen.insert(p);
  }
  EXPECT_EQ(seen.size(), 200u);
  EXPECT_EQ(letters.size(), 26u) << "every letter turns up in 1600 draws";
}

using StaffPasswordTest = PeopleTest;

TEST_F(StaffPasswordTest, EmptyPasswordRemovesBothFields) {
  const std::string key = AddLegacyStaff("Ann", "Lee", "old");
  Record r;
  ASSERT_TRUE(r.Open(staff_table(), key));
  EXPECT_TRUE(StaffHasPassword(r));
  // Setting a password writes the hash and drops the older field.
  SetStaffPassword(r, "new", kMinPasswordHashIterations);
  EXPECT_FALSE(r.Has(kStaffLegacyPasswordField));
  EXPECT_TRUE(StaffHasPassword(r));
  SetStaffPassword(r, "", kMinPasswordHashIterations);
  EXPECT_FALSE(r.Has(kStaffPasswordHashField));
  EXPECT_FALSE(StaffHasPassword(r));
  // With no password stored, only an empty entry passes.
  EXPECT_TRUE(CheckStaffPassword(r, "", kMinPasswordHashIterations));
  EXPECT_FALSE(CheckStaffPassword(r, "new", kMinPasswordHashIterations));
}

TEST_F(StaffPasswordTest, OlderEncipheredPasswordIsAcceptedOnceAndReplaced) {
  const std::string key = AddLegacyStaff("Ann", "Lee", "Old-Pw");
  Record r;
  ASSERT_TRUE(r.Open(staff_table(), key));
  // upgraded starts true so the test can see a failed check set it to false.
  bool upgraded = true;
  EXPECT_FALSE(CheckStaffPassword(r, "old-pw", kMinPasswordHashIterations, &upgraded));
  EXPECT_FALSE(upgraded);
  EXPECT_TRUE(r.Has(kStaffLegacyPasswordField)) << "a failed try changes nothing";
  EXPECT_TRUE(CheckStaffPassword(r, "Old-Pw", kMinPasswordHashIterations, &upgraded));
  EXPECT_TRUE(upgraded);
  EXPECT_FALSE(r.Has(kStaffLegacyPasswordField));
  EXPECT_TRUE(VerifyPasswordHash(r.GetText(kStaffPasswordHashField), "Old-Pw"));
}

TEST_F(StaffPasswordTest, UndecodableOlderPasswordReadsAsNone) {
  Record r;
  r.New(staff_table());
  // Fewer than 2 decoded bytes reads as no password, so an empty entry is accepted.
  r.SetText(kStaffLegacyPasswordField, "A");  // less than 2 bytes once decoded
  EXPECT_FALSE(StaffHasPassword(r));
  EXPECT_TRUE(CheckStaffPassword(r, "", kMinPasswordHashIterations));
}

// New hashes get the business's count when it is one a check accepts, the
// full count otherwise; the count a hash was made with is what checks it.
TEST_F(StaffPasswordTest, NewHashesTakeTheBusinessesIterationCount) {
  const struct {
    const char* stored;  // PasswordHashIterations, "" for no Security record
    int expected;
  } cases[] = {
      {"", kPasswordHashIterations},         {"2000", 2000},
      {"999", kPasswordHashIterations},      {"-5", kPasswordHashIterations},
      {"99999999", kPasswordHashIterations}, {"many", kPasswordHashIterations},
  };
  for (const auto& c : cases) {
    Record security;
    security.OpenOrNew(TablePath(data_folder(), kMiscTable), "Security");
    security.SetText("PasswordHashIterations", c.stored);
    ASSERT_TRUE(security.Flush().ok());
    security.Close();
    EXPECT_EQ(PasswordHashIterations(data_folder()), c.expected) << c.stored;
  }
  Record r;
  r.New(staff_table());
  ASSERT_TRUE(SetStaffPassword(r, "pw", 2000));
  EXPECT_EQ(r.GetText(kStaffPasswordHashField).rfind("pbkdf2-sha256$2000$", 0), 0u);
  // A hash made with 2000 iterations still verifies when the check is handed a different count,
  // because the count stored in the hash decides.
  EXPECT_TRUE(CheckStaffPassword(r, "pw", kPasswordHashIterations));
}

}  // namespace
}  // namespace zentil::testing
