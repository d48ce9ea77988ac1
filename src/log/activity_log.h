// The activity log: the shop's audit trail, one line per till action appended
// to a daily file "<YYYY-MM-DD> Zentil Point of Sale Software Log.txt" in the
// Logs folder of the common application data. Any thread may write; the cached
// clock state is process-wide.
#ifndef ZENTIL_LOG_ACTIVITY_LOG_H_
#define ZENTIL_LOG_ACTIVITY_LOG_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace zentil {

// Entry levels: 0 ordinary, 2 notable till event, 1 error.
inline constexpr uint8_t kLogOrdinary = 0;
inline constexpr uint8_t kLogError = 1;
inline constexpr uint8_t kLogNotable = 2;

// <common application data>/Talvo Software/Zentil/Logs, created on first use;
// the log follows the common application data folder when it changes.
std::string LogFolder();

// Appends "HH:MM:SS text\r\n" to the day's file. Empty text is ignored. A file
// that cannot be opened within 500 ms loses the entry silently.
void WriteLog(std::string_view text, uint8_t level = kLogOrdinary);

// printf-style entry, cut to 511 characters.
void WriteLogF(uint8_t level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Receives every entry written (time text, entry text, level), e.g. for a live
// log window. Called on the writing thread.
using LogListener =
    std::function<void(const std::string& time_text, const std::string& text, uint8_t level)>;
void SetLiveLogListener(LogListener listener);

// Receives level-1 entries (the error notifier). Called on the writing thread.
using ErrorNotifier = std::function<void(const std::string& text)>;
void SetErrorNotifier(ErrorNotifier notifier);

}  // namespace zentil

#endif  // ZENTIL_LOG_ACTIVITY_LOG_H_
