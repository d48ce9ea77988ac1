/*
 * Checks the card helpers that work on values alone: type detection and the Luhn check from a
 * typed number, expiry against a given month, test-number substitution, magnetic-stripe swipe
 * parsing and country-name lookup. Every input, including today's month and year, is passed as an
 * argument, so no clock or files are involved.
 */
#include "cards/card_check.h"

#include <gtest/gtest.h>

namespace zentil {
namespace {

TEST(CardCheckTest, TypeAndLuhnByNumber) {
  struct Case {
    const char* what;
    const char* number;
    const char* type;
    bool luhn;
  };
  // Spaces and dashes are skipped; a 4-prefixed number of 15 digits or a 56 prefix gets no type,
  // and one changed final digit keeps the type but fails Luhn.
  const Case cases[] = {
      {"visa with spaces", "4111 1111 1111 1111", "Visa", true},
      {"visa of 13 digits", "4222222222222", "Visa", true},
      {"visa of 15 digits is no type", "411111111111111", "", false},
      {"mastercard 55", "5555555555554444", "MasterCard", true},
      {"mastercard 56 is no type", "5655555555554444", "", false},
      {"amex 37", "378282246310005", "Amex", true},
      {"amex 34 with dashes", "3400-000000-00009", "Amex", true},
      {"discover 6011", "6011111111111117", "Discover", true},
      {"discover 65", "6500000000000002", "Discover", true},
      {"one digit wrong", "4111111111111112", "Visa", false},
      {"no digits", "abcd", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CardTypeFromNumber(c.number), c.type) << c.what;
    EXPECT_EQ(PassesLuhnCheck(c.number), c.luhn) << c.what;
  }
}

TEST(CardCheckTest, ExpiryThisMonthAcceptedLastMonthRefused) {
  // Today is March 2026.
  EXPECT_TRUE(ExpiryAccepted(3, 2026, 3, 2026));
  EXPECT_TRUE(ExpiryAccepted(3, 26, 3, 2026));
  EXPECT_FALSE(ExpiryAccepted(2, 2026, 3, 2026));
  EXPECT_FALSE(ExpiryAccepted(12, 2025, 3, 2026));
  EXPECT_TRUE(ExpiryAccepted(1, 2027, 3, 2026));
  EXPECT_FALSE(CardPassesChecks("4111111111111111", 2, 2026, 3, 2026));
  EXPECT_TRUE(CardPassesChecks("4111111111111111", 3, 2026, 3, 2026));
}

TEST(CardCheckTest, TestNumbersByKind) {
  // Each number maps to a fixed test number for its kind, while the 13-digit number gets none.
  EXPECT_EQ(TestCardNumber("4000000000000002"), "4111111111111111");
  EXPECT_EQ(TestCardNumber("5555555555554444"), "4012888888881881");
  EXPECT_EQ(TestCardNumber("371449635398431"), "378282246310005");
  EXPECT_EQ(TestCardNumber("4222222222222"), "");
}

TEST(CardCheckTest, ParsesKeyboardWedgeSwipes) {
  // Track 1 gives the holder as SURNAME/GIVEN, turned into "JANE A DOE", and the expiry as YYMM
  // after the second '^', so 2805 becomes month 5 of 2028.
  std::optional<SwipedCard> both = ParseSwipe(
      "%B4111111111111111^DOE/JANE A^2805101000000000000?;4111111111111111=28051010000000?\n");
  ASSERT_TRUE(both);
  EXPECT_EQ(both->number, "4111111111111111");
  EXPECT_EQ(both->holder, "JANE A DOE");
  EXPECT_EQ(both->expiry_month, 5);
  EXPECT_EQ(both->expiry_year, 2028);

  // Track 2 alone carries no holder, and its 2912 expiry gives month 12.
  std::optional<SwipedCard> track2 = ParseSwipe(";5555555555554444=2912?");
  ASSERT_TRUE(track2);
  EXPECT_EQ(track2->number, "5555555555554444");
  EXPECT_EQ(track2->holder, "");
  EXPECT_EQ(track2->expiry_month, 12);

  // Empty text, text without sentinels, a malformed track 1, a number with a letter and error
  // tracks all give no result.
  for (const char* bad : {"", "hello", "%B4111^NAME^2813?", ";41x1=2801?", "%E?;E?"}) {
    EXPECT_FALSE(ParseSwipe(bad)) << bad;
  }
}

TEST(CardCheckTest, CountryByNameIgnoringCase) {
  // Name matching ignores case, and an unknown name gives an empty code.
  EXPECT_EQ(CountryCode("United States"), "US");
  EXPECT_EQ(CountryCode("germany"), "DE");
  EXPECT_EQ(CountryCode("Atlantis"), "");
}

}  // namespace
}  // namespace zentil
