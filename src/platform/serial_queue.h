// Jobs run one after another, in the order posted, on a thread of their own,
// so the caller does not wait for them.
#ifndef ZENTIL_PLATFORM_SERIAL_QUEUE_H_
#define ZENTIL_PLATFORM_SERIAL_QUEUE_H_

#include <sys/types.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace zentil {

// Meant to live as long as the process: its thread is never joined, so keep
// one in a static pointer that is never deleted. A job still running when the
// process ends is cut short, like a kill.
class SerialQueue {
 public:
  // A job posted while `max_waiting` jobs wait runs at once on the caller's
  // thread instead, so the queue never holds more than that.
  explicit SerialQueue(size_t max_waiting = 100000);
  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;

  void Post(std::function<void()> job);
  // Waits until every job posted so far has run.
  void Drain();

 private:
  void Run();

  const size_t max_waiting_;
  const pid_t pid_;  // a child forked without exec has no thread: it runs jobs itself
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> jobs_;
  bool started_ = false;
  bool busy_ = false;
};

}  // namespace zentil

#endif  // ZENTIL_PLATFORM_SERIAL_QUEUE_H_
