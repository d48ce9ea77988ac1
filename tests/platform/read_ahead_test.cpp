/*
 * Checks that ReadAhead, given path hints, brings a regular file's pages into the page cache on
 * another thread, while passing over a FIFO, a missing path and a symbolic link. The file's pages
 * are first dropped from the cache, and PagesInMemory then measures residency with mmap and
 * mincore while the test polls.
 */
#include "platform/read_ahead.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/test_env.h"

namespace zentil {
namespace {

// How many of the file's pages are in memory.
size_t PagesInMemory(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) return 0;
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  // Rounds up; for example, a 64 KiB file with 4096-byte pages gives 16 pages.
  const size_t pages = (static_cast<size_t>(st.st_size) + page - 1) / page;
  void* map = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
  close(fd);
  if (map == MAP_FAILED) return 0;
  std::vector<unsigned char> resident(pages);
  size_t in_memory = 0;
  if (mincore(map, static_cast<size_t>(st.st_size), resident.data()) == 0) {
    // Only the low bit of each mincore entry says the page is resident.
    for (unsigned char r : resident) in_memory += r & 1;
  }
  munmap(map, static_cast<size_t>(st.st_size));
  return in_memory;
}

TEST(ReadAheadTest, BringsAFileIntoMemoryAndPassesOverWhatIsNoFile) {
  testing::TempDir dir;
  const std::string file = dir.Sub("item.dat");
  testing::WriteFile(file, std::string(64 * 1024, 'x'));
  {
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // Dirty pages must reach disk before POSIX_FADV_DONTNEED can drop them.
    fdatasync(fd);
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    close(fd);
  }
  // Where pages cannot be dropped, the later checks would prove nothing.
  if (PagesInMemory(file) != 0) GTEST_SKIP() << "this file system keeps the file in memory";
  // A FIFO and a missing file must not hold the thread up; a link is not followed.
  ASSERT_EQ(mkfifo(dir.Sub("fifo.dat").c_str(), 0600), 0);
  ASSERT_EQ(symlink(file.c_str(), dir.Sub("link.dat").c_str()), 0);
  ReadAhead read_ahead(1);
  read_ahead.Hint(dir.Sub("fifo.dat"));
  read_ahead.Hint(dir.Sub("missing.dat"));
  read_ahead.Hint(dir.Sub("link.dat"));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(PagesInMemory(file), 0u) << "read through a link";
  read_ahead.Hint(file);
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The reading happens on another thread, so the test polls every 5 ms for up to 10 s.
  while (PagesInMemory(file) == 0 && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_GT(PagesInMemory(file), 0u);
}

}  // namespace
}  // namespace zentil
