/*
 * The process clock lives in a function-local shared_ptr that starts as a SystemClock;
 * CurrentClock and SetClock access it through atomic shared_ptr load and store.
 */
#include "platform/clock.h"

#include <atomic>

namespace zentil {
namespace {

std::shared_ptr<const Clock>& Installed() {
  static std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>();
  return clock;
}

}  // namespace

std::time_t SystemClock::Now() const { return std::time(nullptr); }

const Clock& CurrentClock() { return *std::atomic_load(&Installed()); }

void SetClock(std::shared_ptr<const Clock> clock) {
  // Null becomes a fresh SystemClock, so the installed pointer is never empty.
  if (!clock) clock = std::make_shared<SystemClock>();
  std::atomic_store(&Installed(), std::move(clock));
}

std::tm LocalTime(std::time_t t) {
  std::tm fields = {};
  localtime_r(&t, &fields);
  return fields;
}

}  // namespace zentil
