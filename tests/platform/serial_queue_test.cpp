/*
 * Tests SerialQueue. Jobs posted from one thread run one at a time, in post order, on the queue's
 * own thread, and Drain returns once they finish. With a capacity of one and the worker busy, a
 * post that finds no room runs its job on the caller, as does every post in a forked child.
 */
#include "platform/serial_queue.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

namespace zentil {
namespace {

TEST(SerialQueueTest, JobsRunInOrderOffTheCallersThreadAndDrainWaitsForThem) {
  static SerialQueue* queue = new SerialQueue;  // lives as long as the process, as meant
  const std::thread::id caller = std::this_thread::get_id();
  std::vector<int> order;
  std::atomic<int> on_caller{0};
  for (int i = 0; i < 200; ++i) {
    queue->Post([&order, &on_caller, caller, i] {
      if (std::this_thread::get_id() == caller) ++on_caller;
      // order needs no lock, because the jobs never overlap and Drain returns only after all of
      // them.
      order.push_back(i);
    });
  }
  queue->Drain();
  ASSERT_EQ(order.size(), 200u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(order[i], i);
  EXPECT_EQ(on_caller, 0);
}

TEST(SerialQueueTest, AFullQueueOrAForkedChildRunsTheJobOnTheCaller) {
  static SerialQueue* queue = new SerialQueue(1);
  std::atomic<bool> release{false};
  std::atomic<bool> started{false};
  queue->Post([&] {
    started = true;
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  while (!started) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  queue->Post([] {});  // waits: the one place is taken
  bool ran_here = false;
  queue->Post([&ran_here] { ran_here = true; });
  // Nothing waited for this job, so it must have run inside Post.
  EXPECT_TRUE(ran_here);

  // A child has no copy of the queue's thread: its jobs run at once.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    bool ran = false;
    queue->Post([&ran] { ran = true; });
    queue->Drain();
    _exit(ran ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // Releasing the first job lets the worker run the queued one before Drain returns.
  release = true;
  queue->Drain();
}

}  // namespace
}  // namespace zentil
