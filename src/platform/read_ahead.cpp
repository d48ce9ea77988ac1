#include "platform/read_ahead.h"

#include <fcntl.h>
#include <unistd.h>

namespace zentil {
namespace {

// Hints beyond this many are dropped: the walk is far behind.
constexpr size_t kMostWaiting = 4096;

}  // namespace

ReadAhead::ReadAhead(int threads) {
  for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Run(); });
}

ReadAhead::~ReadAhead() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    waiting_.clear();
  }
  changed_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void ReadAhead::Hint(std::string path) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (waiting_.size() >= kMostWaiting) return;
    waiting_.push_back(std::move(path));
  }
  changed_.notify_one();
}

void ReadAhead::Run() {
  for (;;) {
    std::string path;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
      if (stopping_) return;
      path = std::move(waiting_.front());
      waiting_.pop_front();
    }
    // Not followed through a link, never blocked on a device: files only.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    posix_fadvise(fd, 0, 0, POSIX_FADV_WILLNEED);
    close(fd);
  }
}

}  // namespace zentil
