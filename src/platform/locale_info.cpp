/*
 * Reads the machine's regional facts through nl_langinfo_l on a locale built from the environment,
 * plus the current UTC offset. CurrentLocaleInfo caches the first reading, or what SetLocaleInfo
 * installed, under one mutex until ResetLocaleInfo clears it.
 */
#include "platform/locale_info.h"

#include <langinfo.h>
#include <locale.h>

#include <climits>
#include <ctime>
#include <mutex>
#include <optional>

namespace zentil {
namespace {

std::mutex g_mutex;
std::optional<LocaleInfo> g_info;

// A null result or a first byte of 0xFF both read as CHAR_MAX, which the callers treat as "not
// given".
int ByteValue(const char* text) {
  if (text == nullptr) return CHAR_MAX;
  return static_cast<unsigned char>(text[0]) == 0xFF ? CHAR_MAX : text[0];
}

// Order of day, month and year in the locale's short date format ("%m/%d/%y").
int DateOrder(const char* format) {
  if (format == nullptr) return 0;
  std::string f(format);
  auto pos = [&](std::string_view letters) {
    for (size_t i = 0; i + 1 < f.size(); ++i) {
      if (f[i] == '%' && letters.find(f[i + 1]) != std::string_view::npos) return i;
    }
    return std::string::npos;
  };
  size_t day = pos("de"), month = pos("mbB"), year = pos("yYCG");
  // A format lacking a day or a month falls back to 0, month-day-year.
  if (day == std::string::npos || month == std::string::npos) return 0;
  if (year != std::string::npos && year < month && year < day) return 2;
  return day < month ? 1 : 0;
}

}  // namespace

LocaleInfo ReadLocaleInfo() {
  LocaleInfo info;
  locale_t loc = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(nullptr));
  // An environment naming an unknown locale falls back to "C".
  if (loc == static_cast<locale_t>(nullptr)) loc = newlocale(LC_ALL_MASK, "C", nullptr);
  info.decimal_symbol = nl_langinfo_l(RADIXCHAR, loc);
  info.thousands_symbol = nl_langinfo_l(THOUSEP, loc);
  info.currency_symbol = nl_langinfo_l(__CURRENCY_SYMBOL, loc);
  int precedes = ByteValue(nl_langinfo_l(__P_CS_PRECEDES, loc));
  int separated = ByteValue(nl_langinfo_l(__P_SEP_BY_SPACE, loc));
  bool after = precedes == 0;
  bool spaced = separated == 1 || separated == 2;
  // Symbol after the amount adds 1, a space adds 2: precedes 1 and separated 1 give 2, "$ 1".
  // CHAR_MAX counts as before and unspaced, giving 0.
  info.positive_currency_mode = (after ? 1 : 0) + (spaced ? 2 : 0);
  int digits = ByteValue(nl_langinfo_l(__FRAC_DIGITS, loc));
  // Unknown or negative digit counts become 2.
  info.currency_digits = digits == CHAR_MAX || digits < 0 ? 2 : digits;
  info.country_code = nl_langinfo_l(_NL_ADDRESS_COUNTRY_AB2, loc);
  info.short_date_order = DateOrder(nl_langinfo_l(D_FMT, loc));
  freelocale(loc);

  std::time_t now = std::time(nullptr);
  std::tm local = {};
  localtime_r(&now, &local);
  // tm_gmtoff is seconds east of UTC, so UTC+2 (7200) becomes -120 minutes west; using the current
  // local time includes daylight saving.
  info.bias_minutes = static_cast<int>(-local.tm_gmtoff / 60);
  return info;
}

const LocaleInfo& CurrentLocaleInfo() {
  std::lock_guard<std::mutex> lock(g_mutex);
  // Only the first call reads the locale; later calls return the cached values.
  if (!g_info) g_info = ReadLocaleInfo();
  return *g_info;
}

void SetLocaleInfo(const LocaleInfo& info) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_info = info;
}

void ResetLocaleInfo() {
  std::lock_guard<std::mutex> lock(g_mutex);
  // The next CurrentLocaleInfo call reads the environment again.
  g_info.reset();
}

}  // namespace zentil
