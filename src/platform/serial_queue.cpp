/*
 * Runs posted jobs one at a time in posting order on a single detached thread, started by the
 * first job queued. mutex_ guards jobs_, busy_ and started_, and changed_ wakes both the worker
 * and Drain.
 */
#include "platform/serial_queue.h"

#include <unistd.h>

#include <thread>
#include <utility>

namespace zentil {

SerialQueue::SerialQueue(size_t max_waiting) : max_waiting_(max_waiting), pid_(getpid()) {}

void SerialQueue::Post(std::function<void()> job) {
  // In a process other than the creating one the worker thread does not exist, so the job runs at
  // once on the caller.
  if (getpid() != pid_) {
    job();
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (jobs_.size() < max_waiting_) {
      jobs_.push_back(std::move(job));
      if (!started_) {
        started_ = true;
        std::thread([this] { Run(); }).detach();
      }
      changed_.notify_all();
      return;
    }
  }
  // When max_waiting_ jobs already wait, this job runs on the caller instead of waiting.
  job();
}

void SerialQueue::Drain() {
  if (getpid() != pid_) return;
  std::unique_lock<std::mutex> lock(mutex_);
  // Returns only once the queue is empty and no job is running.
  changed_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void SerialQueue::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return !jobs_.empty(); });
    std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    // busy_ is set before unlocking so Drain cannot see an empty queue while this job still runs.
    busy_ = true;
    lock.unlock();
    try {
      job();
    } catch (...) {
      // A job reports its own failures; the queue goes on.
    }
    // The job and its captures are destroyed before the lock is taken again.
    job = nullptr;
    lock.lock();
    busy_ = false;
    changed_.notify_all();
  }
}

}  // namespace zentil
