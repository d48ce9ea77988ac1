// The checks a card passes before it is charged, and what the program reads
// from a card: its type from the number, the Luhn check, the expiry rule, the
// test-mode number substitution and the keyboard-wedge swipe text. Pure
// functions; any thread.
#ifndef ZENTIL_CARDS_CARD_CHECK_H_
#define ZENTIL_CARDS_CARD_CHECK_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zentil {

inline constexpr char kCardVerificationFailed[] = "Credit card number verification failed.";
inline constexpr char kSwipeReadError[] =
    "There was an error reading the card.  Please swipe the card again.";

// The digits of `number`, everything else dropped.
std::string CardDigits(std::string_view number);

// Digits from the right, every second one doubled with its digit sum taken,
// other characters skipped; true when the total divides by 10 (and there is
// at least one digit).
bool PassesLuhnCheck(std::string_view number);

// "Visa", "MasterCard", "Amex", "Discover" or "" by prefix and length.
std::string CardTypeFromNumber(std::string_view number);

// The expiry rule: the year modulo 100 not below this year's, and in this
// year the month not below this month. `year` may have two or four digits.
bool ExpiryAccepted(int month, int year, int current_month, int current_year);

// The expiry rule, then the Luhn check.
bool CardPassesChecks(std::string_view number, int month, int year, int current_month,
                      int current_year);

// In test mode the card is replaced by the gateway's published test number of
// its kind; "" when no test number fits.
std::string TestCardNumber(std::string_view number);

// What a keyboard-wedge magnetic stripe reader types for one swipe: track 1
// ("%B<number>^<NAME>^<YYMM>...?") and/or track 2 (";<number>=<YYMM>...?").
struct SwipedCard {
  std::string track_data;  // the raw text as read, handed to the component
  std::string number;
  std::string holder;  // "" when only track 2 was read
  int expiry_month = 0;
  int expiry_year = 0;  // four digits
};
// nullopt when the text holds no readable track (show kSwipeReadError).
std::optional<SwipedCard> ParseSwipe(std::string_view text);

// The ISO 3166 two-letter code of a country chosen by name (case ignored);
// "" when the name is not known.
std::string CountryCode(std::string_view name);
// The country names offered by the billing form, in order.
const std::vector<std::string>& CountryNames();

}  // namespace zentil

#endif  // ZENTIL_CARDS_CARD_CHECK_H_
