// The time source of the whole program. Everything that stamps a date or time
// (sales, the activity log, numbering) asks CurrentClock(), so tests can fix it.
// SetClock is for start-up and tests only; reading is safe from any thread.
#ifndef ZENTIL_PLATFORM_CLOCK_H_
#define ZENTIL_PLATFORM_CLOCK_H_

#include <ctime>
#include <memory>

namespace zentil {

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since the epoch.
  virtual std::time_t Now() const = 0;
};

class SystemClock : public Clock {
 public:
  std::time_t Now() const override;
};

// A clock that stands still until moved; for tests.
class FixedClock : public Clock {
 public:
  explicit FixedClock(std::time_t now) : now_(now) {}
  std::time_t Now() const override { return now_; }
  void Set(std::time_t now) { now_ = now; }
  void Advance(std::time_t seconds) { now_ += seconds; }

 private:
  std::time_t now_;
};

const Clock& CurrentClock();
// Installs a clock for the process (nullptr restores the system clock).
void SetClock(std::shared_ptr<const Clock> clock);

// Local calendar fields of a time (localtime_r).
std::tm LocalTime(std::time_t t);

}  // namespace zentil

#endif  // ZENTIL_PLATFORM_CLOCK_H_
