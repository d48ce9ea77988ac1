/*
 * Reduces card numbers to their digits and applies the Luhn checksum, a prefix-and-length card
 * type lookup, a two-digit-year expiry comparison and a test-number substitution to them.
 * ParseSwipe takes the text one reader swipe produced and tries track 1 first, falling back to
 * track 2; private helpers read the YYMM expiry, require an all-digit number and turn the
 * "SURNAME/GIVEN" holder around. One fixed name-to-code country table backs both the
 * case-insensitive CountryCode lookup and the CountryNames list, so the two share the same order.
 * Apart from two function-local statics built on first use, the functions keep no state.
 */
#include "cards/card_check.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "platform/text.h"

namespace zentil {
namespace {

// substr(0, n) never throws, and when the prefix is longer than the text it yields the whole text,
// which then compares unequal; StartsWith("4", "6011") is false.
bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Returns 0 to 99 from the first two characters, or -1 when there are fewer than two or either is
// not a digit; "07" gives 7. The -1 lets callers reject a bad field with a plain range test.
int TwoDigits(std::string_view text) {
  if (text.size() < 2 || !std::isdigit(static_cast<unsigned char>(text[0])) ||
      !std::isdigit(static_cast<unsigned char>(text[1]))) {
    return -1;
  }
  return (text[0] - '0') * 10 + (text[1] - '0');
}

// "YYMM" at the start of `text` -> month and four-digit year; false when it is
// not a valid date.
bool ReadExpiry(std::string_view text, SwipedCard& card) {
  // The year comes first in the stripe's YYMM field, so "2512..." gives year 25 here.
  int year = TwoDigits(text);
  // The length guard keeps substr(2) from throwing on texts shorter than two characters; a
  // three-character text such as "251" reaches TwoDigits("1") and gets -1 either way.
  int month = text.size() >= 4 ? TwoDigits(text.substr(2)) : -1;
  // Years 00 to 99 pass but only months 1 to 12; "2513" is rejected, and on rejection `card` is
  // left unchanged.
  if (year < 0 || month < 1 || month > 12) return false;
  // The two-digit year is always put in the 2000s: "25" becomes 2025.
  card.expiry_year = 2000 + year;
  card.expiry_month = month;
  return true;
}

// An empty text counts as not all digits, so a swipe with an empty number field such as
// "%B^NAME^2512" is not accepted.
bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
  });
}

// Track 1 names are "SURNAME/GIVEN NAMES"; shown as "GIVEN NAMES SURNAME".
std::string HolderFromTrack(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  // Trailing spaces have been trimmed above; a name with no slash is returned as read, only
  // trimmed.
  size_t slash = name.find('/');
  if (slash == std::string_view::npos) return std::string(name);
  // "SMITH/JOHN Q" splits into given "JOHN Q" and surname "SMITH", giving "JOHN Q SMITH".
  std::string given(name.substr(slash + 1));
  std::string surname(name.substr(0, slash));
  while (!given.empty() && given.back() == ' ') given.pop_back();
  // With nothing after the slash, as in "SMITH/", only the surname is returned, so no stray
  // leading space appears.
  return given.empty() ? surname : given + " " + surname;
}

// The first six entries come before the alphabetical rest, and CountryNames keeps this order for
// the billing form.
const std::vector<std::pair<std::string, std::string>>& Countries() {
  // Allocated on first call and never deleted, so the returned reference stays valid for the whole
  // run; C++ makes this one-time initialization thread-safe.
  static const auto* countries =
      new std::vector<std::pair<std::string, std::string>>{{"United States", "US"},
                                                           {"Canada", "CA"},
                                                           {"United Kingdom", "GB"},
                                                           {"Australia", "AU"},
                                                           {"New Zealand", "NZ"},
                                                           {"Ireland", "IE"},
                                                           {"Afghanistan", "AF"},
                                                           {"Albania", "AL"},
                                                           {"Algeria", "DZ"},
                                                           {"Andorra", "AD"},
                                                           {"Angola", "AO"},
                                                           {"Argentina", "AR"},
                                                           {"Armenia", "AM"},
                                                           {"Austria", "AT"},
                                                           {"Azerbaijan", "AZ"},
                                                           {"Bahamas", "BS"},
                                                           {"Bahrain", "BH"},
                                                           {"Bangladesh", "BD"},
                                                           {"Barbados", "BB"},
                                                           {"Belarus", "BY"},
                                                           {"Belgium", "BE"},
                                                           {"Belize", "BZ"},
                                                           {"Benin", "BJ"},
                                                           {"Bermuda", "BM"},
                                                           {"Bhutan", "BT"},
                                                           {"Bolivia", "BO"},
                                                           {"Bosnia and Herzegovina", "BA"},
                                                           {"Botswana", "BW"},
                                                           {"Brazil", "BR"},
                                                           {"Brunei", "BN"},
                                                           {"Bulgaria", "BG"},
                                                           {"Burkina Faso", "BF"},
                                                           {"Burundi", "BI"},
                                                           {"Cambodia", "KH"},
                                                           {"Cameroon", "CM"},
                                                           {"Cape Verde", "CV"},
                                                           {"Cayman Islands", "KY"},
                                                           {"Central African Republic", "CF"},
                                                           {"Chad", "TD"},
                                                           {"Chile", "CL"},
                                                           {"China", "CN"},
                                                           {"Colombia", "CO"},
                                                           {"Comoros", "KM"},
                                                           {"Congo", "CG"},
                                                           {"Costa Rica", "CR"},
                                                           {"Croatia", "HR"},
                                                           {"Cuba", "CU"},
                                                           {"Cyprus", "CY"},
                                                           {"Czech Republic", "CZ"},
                                                           {"Denmark", "DK"},
                                                           {"Djibouti", "DJ"},
                                                           {"Dominica", "DM"},
                                                           {"Dominican Republic", "DO"},
                                                           {"Ecuador", "EC"},
                                                           {"Egypt", "EG"},
                                                           {"El Salvador", "SV"},
                                                           {"Equatorial Guinea", "GQ"},
                                                           {"Eritrea", "ER"},
                                                           {"Estonia", "EE"},
                                                           {"Ethiopia", "ET"},
                                                           {"Fiji", "FJ"},
                                                           {"Finland", "FI"},
                                                           {"France", "FR"},
                                                           {"Gabon", "GA"},
                                                           {"Gambia", "GM"},
                                                           {"Georgia", "GE"},
                                                           {"Germany", "DE"},
                                                           {"Ghana", "GH"},
                                                           {"Gibraltar", "GI"},
                                                           {"Greece", "GR"},
                                                           {"Greenland", "GL"},
                                                           {"Grenada", "GD"},
                                                           {"Guatemala", "GT"},
                                                           {"Guinea", "GN"},
                                                           {"Guyana", "GY"},
                                                           {"Haiti", "HT"},
                                                           {"Honduras", "HN"},
                                                           {"Hong Kong", "HK"},
                                                           {"Hungary", "HU"},
                                                           {"Iceland", "IS"},
                                                           {"India", "IN"},
                                                           {"Indonesia", "ID"},
                                                           {"Iran", "IR"},
                                                           {"Iraq", "IQ"},
                                                           {"Israel", "IL"},
                                                           {"Italy", "IT"},
                                                           {"Jamaica", "JM"},
                                                           {"Japan", "JP"},
                                                           {"Jordan", "JO"},
                                                           {"Kazakhstan", "KZ"},
                                                           {"Kenya", "KE"},
                                                           {"Kuwait", "KW"},
                                                           {"Kyrgyzstan", "KG"},
                                                           {"Laos", "LA"},
                                                           {"Latvia", "LV"},
                                                           {"Lebanon", "LB"},
                                                           {"Lesotho", "LS"},
                                                           {"Liberia", "LR"},
                                                           {"Libya", "LY"},
                                                           {"Liechtenstein", "LI"},
                                                           {"Lithuania", "LT"},
                                                           {"Luxembourg", "LU"},
                                                           {"Macao", "MO"},
                                                           {"Madagascar", "MG"},
                                                           {"Malawi", "MW"},
                                                           {"Malaysia", "MY"},
                                                           {"Maldives", "MV"},
                                                           {"Mali", "ML"},
                                                           {"Malta", "MT"},
                                                           {"Mauritania", "MR"},
                                                           {"Mauritius", "MU"},
                                                           {"Mexico", "MX"},
                                                           {"Moldova", "MD"},
                                                           {"Monaco", "MC"},
                                                           {"Mongolia", "MN"},
                                                           {"Montenegro", "ME"},
                                                           {"Morocco", "MA"},
                                                           {"Mozambique", "MZ"},
                                                           {"Myanmar", "MM"},
                                                           {"Namibia", "NA"},
                                                           {"Nepal", "NP"},
                                                           {"Netherlands", "NL"},
                                                           {"Nicaragua", "NI"},
                                                           {"Niger", "NE"},
                                                           {"Nigeria", "NG"},
                                                           {"North Macedonia", "MK"},
                                                           {"Norway", "NO"},
                                                           {"Oman", "OM"},
                                                           {"Pakistan", "PK"},
                                                           {"Panama", "PA"},
                                                           {"Papua New Guinea", "PG"},
                                                           {"Paraguay", "PY"},
                                                           {"Peru", "PE"},
                                                           {"Philippines", "PH"},
                                                           {"Poland", "PL"},
                                                           {"Portugal", "PT"},
                                                           {"Puerto Rico", "PR"},
                                                           {"Qatar", "QA"},
                                                           {"Romania", "RO"},
                                                           {"Russia", "RU"},
                                                           {"Rwanda", "RW"},
                                                           {"Saint Lucia", "LC"},
                                                           {"Samoa", "WS"},
                                                           {"San Marino", "SM"},
                                                           {"Saudi Arabia", "SA"},
                                                           {"Senegal", "SN"},
                                                           {"Serbia", "RS"},
                                                           {"Seychelles", "SC"},
                                                           {"Sierra Leone", "SL"},
                                                           {"Singapore", "SG"},
                                                           {"Slovakia", "SK"},
                                                           {"Slovenia", "SI"},
                                                           {"Somalia", "SO"},
                                                           {"South Africa", "ZA"},
                                                           {"South Korea", "KR"},
                                                           {"Spain", "ES"},
                                                           {"Sri Lanka", "LK"},
                                                           {"Sudan", "SD"},
                                                           {"Suriname", "SR"},
                                                           {"Sweden", "SE"},
                                                           {"Switzerland", "CH"},
                                                           {"Syria", "SY"},
                                                           {"Taiwan", "TW"},
                                                           {"Tajikistan", "TJ"},
                                                           {"Tanzania", "TZ"},
                                                           {"Thailand", "TH"},
                                                           {"Togo", "TG"},
                                                           {"Tonga", "TO"},
                                                           {"Trinidad and Tobago", "TT"},
                                                           {"Tunisia", "TN"},
                                                           {"Turkey", "TR"},
                                                           {"Turkmenistan", "TM"},
                                                           {"Uganda", "UG"},
                                                           {"Ukraine", "UA"},
                                                           {"United Arab Emirates", "AE"},
                                                           {"Uruguay", "UY"},
                                                           {"Uzbekistan", "UZ"},
                                                           {"Vanuatu", "VU"},
                                                           {"Venezuela", "VE"},
                                                           {"Vietnam", "VN"},
                                                           {"Yemen", "YE"},
                                                           {"Zambia", "ZM"},
                                                           {"Zimbabwe", "ZW"}};
  return *countries;
}

}  // namespace

// Spaces, dashes and any other non-digits are dropped: "4111 1111-1111 1111" gives 16 digits, and
// a text with no digits gives "". The unsigned char cast keeps isdigit defined for bytes above
// 127.
std::string CardDigits(std::string_view number) {
  std::string digits;
  for (char c : number) {
    if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
  }
  return digits;
}

bool PassesLuhnCheck(std::string_view number) {
  std::string digits = CardDigits(number);
  // Without this, an empty or digit-free text would total 0 and pass.
  if (digits.empty()) return false;
  int total = 0;
  bool doubled = false;
  // Walking from the right leaves the check digit undoubled whatever the length. For
  // 4111111111111111 the eight undoubled 1s give 8, the seven doubled 1s give 14 and the doubled
  // leading 4 gives 8, a total of 30, so it passes.
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    int digit = *it - '0';
    if (doubled) {
      digit *= 2;
      if (digit > 9) digit -= 9;  // the digit sum of 10..18
    }
    total += digit;
    doubled = !doubled;
  }
  return total % 10 == 0;
}

// The rules are tried in order on the digits only, so formatting characters in the typed number do
// not matter.
std::string CardTypeFromNumber(std::string_view number) {
  std::string d = CardDigits(number);
  size_t n = d.size();
  // Visa is a leading 4 with 13 or 16 digits.
  if (StartsWith(d, "4") && (n == 16 || n == 13)) return "Visa";
  // The length test comes first, so d[1] is only read when there are 16 digits; only second digits
  // 1 to 5 count as MasterCard.
  if (n == 16 && d[0] == '5' && d[1] >= '1' && d[1] <= '5') return "MasterCard";
  // Amex needs exactly 15 digits starting 34 or 37.
  if (n == 15 && (StartsWith(d, "34") || StartsWith(d, "37"))) return "Amex";
  // Discover needs 16 digits starting 6011 or 65.
  if (n == 16 && (StartsWith(d, "6011") || StartsWith(d, "65"))) return "Discover";
  // Any other prefix or length, including a leading 4 with 15 digits, gives "".
  return "";
}

// Both years are cut to two digits, so 2025 and 25 compare alike. The month is not range-checked
// here.
bool ExpiryAccepted(int month, int year, int current_month, int current_year) {
  int y = year % 100;
  int now = current_year % 100;
  // A card from an earlier year is refused whatever its month.
  if (y < now) return false;
  // A card expiring this month is still accepted: card 3/25 in month 3 of 2025 passes, while 2/25
  // is refused.
  if (y == now && month < current_month) return false;
  return true;
}

// The expiry rule runs first, and && skips the Luhn pass for an expired card.
bool CardPassesChecks(std::string_view number, int month, int year, int current_month,
                      int current_year) {
  return ExpiryAccepted(month, year, current_month, current_year) && PassesLuhnCheck(number);
}

// The choice looks only at the digit count and first digit. Any 16-digit number starting with 4
// gets the first number; other 16-digit numbers, such as a MasterCard, get the second.
std::string TestCardNumber(std::string_view number) {
  std::string d = CardDigits(number);
  if (d.size() == 16) return d[0] == '4' ? "4111111111111111" : "4012888888881881";
  // 15 digits starting with 3 (Amex) get this number; any other length, including a 13-digit Visa,
  // gives "".
  if (d.size() == 15 && d[0] == '3') return "378282246310005";
  return "";
}

// Example: "%B4111111111111111^SMITH/JOHN^2512101?;4111111111111111=2512101?" yields the number,
// holder "JOHN SMITH" and 12/2025 from track 1. Every result keeps the whole raw text in
// track_data.
std::optional<SwipedCard> ParseSwipe(std::string_view text) {
  SwipedCard card;
  card.track_data = std::string(text);
  // Track 1: %B<number>^<name>^<YYMM><service code>...?
  size_t start = text.find("%B");
  if (start != std::string_view::npos) {
    std::string_view track = text.substr(start + 2);
    // The track ends at the first '?'; with no '?' the rest of the text is used.
    size_t end = track.find('?');
    if (end != std::string_view::npos) track = track.substr(0, end);
    size_t caret1 = track.find('^');
    // The second caret is searched for only when a first exists, so npos passes through and the
    // track 1 branch is skipped.
    size_t caret2 = caret1 == std::string_view::npos ? caret1 : track.find('^', caret1 + 1);
    if (caret2 != std::string_view::npos) {
      // The number is everything before the first caret and must be all digits, since AllDigits
      // runs before the expiry is read.
      std::string_view number = track.substr(0, caret1);
      // Track 1 works on a copy, so a failed attempt leaves `card` as it was for the track 2
      // attempt below.
      SwipedCard t1 = card;
      // The expiry is read from just after the second caret; "2512101" gives month 12 of 2025, and
      // the service code after it is ignored.
      if (AllDigits(number) && ReadExpiry(track.substr(caret2 + 1), t1)) {
        t1.number = std::string(number);
        // The name is the text between the two carets.
        t1.holder = HolderFromTrack(track.substr(caret1 + 1, caret2 - caret1 - 1));
        return t1;
      }
    }
  }
  // Track 2: ;<number>=<YYMM>...?
  start = text.find(';');
  if (start != std::string_view::npos) {
    std::string_view track = text.substr(start + 1);
    size_t equals = track.find('=');
    if (equals != std::string_view::npos) {
      // The number is everything between ';' and the first '=', again required to be all digits.
      std::string_view number = track.substr(0, equals);
      // ReadExpiry writes the expiry into `card` only when the date is valid, so a failure here
      // leaves nothing half-filled.
      if (AllDigits(number) && ReadExpiry(track.substr(equals + 1), card)) {
        card.number = std::string(number);
        return card;
      }
    }
  }
  // Neither track gave a number and a valid expiry.
  return std::nullopt;
}

// Both sides are lowercased before comparing, so "canada" and "CANADA" both give "CA".
std::string CountryCode(std::string_view name) {
  std::string wanted = LowerAscii(name);
  // A linear scan of the table; the first name that matches wins.
  for (const auto& [country, code] : Countries()) {
    if (LowerAscii(country) == wanted) return code;
  }
  // An unknown or empty name gives "".
  return "";
}

const std::vector<std::string>& CountryNames() {
  // Built once on first call from the table, in the same order, and never deleted, so the
  // reference stays valid for the whole run.
  static const auto* names = [] {
    auto* list = new std::vector<std::string>;
    for (const auto& entry : Countries()) list->push_back(entry.first);
    return list;
  }();
  return *names;
}

}  // namespace zentil
