// Reads files ahead of a walk that will open them one by one: each path
// handed over is opened on a thread of this object's own and the kernel is
// asked to read it in, so a walk over files that are not in memory finds
// them there instead of waiting for the disk file by file. Only a hint:
// a path that is gone, or one handed over while many wait, is skipped.
#ifndef ZENTIL_PLATFORM_READ_AHEAD_H_
#define ZENTIL_PLATFORM_READ_AHEAD_H_

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zentil {

class ReadAhead {
 public:
  // `threads` open files at once (each open may wait for the disk).
  explicit ReadAhead(int threads = 2);
  // Stops at once; hints still waiting are dropped.
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  void Hint(std::string path);

 private:
  void Run();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> waiting_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace zentil

#endif  // ZENTIL_PLATFORM_READ_AHEAD_H_
