/*
 * Tests the shared-file layer: RetryOnSharingViolation's backoff, OpenShared's lock modes and
 * waits, whole-file replacement, in-place sector writes, SyncBatch's delayed replacement,
 * RemoveShared and MoveShared. The retry helper is driven with callbacks that count attempts and
 * record pauses instead of sleeping. The other tests use real files under the ZentilTest root and
 * meet held locks through a second handle or thread.
 */
#include "platform/shared_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "support/test_env.h"

namespace zentil {
namespace {

using testing::ReadFile;
using testing::WriteFile;

class SharedFileTest : public testing::ZentilTest {
 protected:
  std::string File(const std::string& name) const { return root() + "/" + name; }
};

TEST_F(SharedFileTest, SharingViolationsWaitWithDoublingPauses) {
  struct Case {
    int budget_ms;
    std::vector<int> pauses;
  };
  // Each list holds six doubling pauses whose first is the budget divided by 126, rounded to
  // nearest: 500/126≈3.97 gives 4, 10000/126≈79.4 gives 79, 3000/126≈23.8 gives 24. The six
  // together come to 63 times the first, about half the budget.
  const Case cases[] = {
      {500, {4, 8, 16, 32, 64, 128}},
      {10000, {79, 158, 316, 632, 1264, 2528}},
      {3000, {24, 48, 96, 192, 384, 768}},
  };
  for (const Case& c : cases) {
    std::vector<int> pauses;
    int attempts = 0;
    Attempt result = RetryOnSharingViolation(
        c.budget_ms,
        [&] {
          ++attempts;
          // Every attempt is a sharing violation, so the budget runs out: seven attempts, six
          // pauses, then the last error.
          return Attempt{false, EAGAIN};
        },
        [&](int ms) { pauses.push_back(ms); });
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, EAGAIN);
    EXPECT_EQ(pauses, c.pauses) << c.budget_ms;
    EXPECT_EQ(attempts, static_cast<int>(c.pauses.size()) + 1);
  }
}

TEST_F(SharedFileTest, OtherErrorsFailAtOnceAndSuccessStopsRetrying) {
  std::vector<int> pauses;
  Attempt result = RetryOnSharingViolation(
      10000,
      [] {
        // ENOENT is not a sharing violation, so it returns without any pause.
        return Attempt{false, ENOENT};
      },
      [&](int ms) { pauses.push_back(ms); });
  EXPECT_EQ(result.error, ENOENT);
  EXPECT_TRUE(pauses.empty());

  int attempts = 0;
  result = RetryOnSharingViolation(
      10000,
      [&] {
        // The first two attempts fail and the third succeeds, giving two pauses.
        return Attempt{++attempts == 3, EAGAIN};
      },
      [&](int ms) { pauses.push_back(ms); });
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(pauses, (std::vector<int>{79, 158}));
}

TEST_F(SharedFileTest, LockConflictFromAnotherOpenFileIsRetriedThenFails) {
  WriteFile(File("r.dat"), "A=1");
  FileHandle writer = OpenShared(File("r.dat"), FileAccess::kReadWrite, 100);
  ASSERT_TRUE(writer.valid());
  auto start = std::chrono::steady_clock::now();
  int error = 0;
  FileHandle reader = OpenShared(File("r.dat"), FileAccess::kRead, 100, &error);
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_FALSE(reader.valid());
  EXPECT_TRUE(IsSharingViolation(error));
  // With a 100 ms budget the first pause is 1 ms (100/126 rounded), so the six pauses add up to at
  // least 63 ms.
  EXPECT_GE(waited, std::chrono::milliseconds(1 + 2 + 4 + 8 + 16 + 32));
  EXPECT_FALSE(OpenShared(File("r.dat"), FileAccess::kReadWrite, 10).valid());

  // Readers share with each other.
  writer.Close();
  FileHandle first = OpenShared(File("r.dat"), FileAccess::kRead, 100);
  FileHandle second = OpenShared(File("r.dat"), FileAccess::kRead, 100);
  EXPECT_TRUE(first.valid());
  EXPECT_TRUE(second.valid());
}

TEST_F(SharedFileTest, MissingFileFailsAtOnce) {
  int error = 0;
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(OpenShared(File("none.dat"), FileAccess::kRead, 10000, &error).valid());
  EXPECT_EQ(error, ENOENT);
  // A missing file is not retried, so the return comes well inside the 10 s budget.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
}

TEST_F(SharedFileTest, CreateNewRefusesATakenName) {
  WriteFile(File("1.dat"), "");
  int error = 0;
  EXPECT_FALSE(OpenShared(File("1.dat"), FileAccess::kCreateNew, 100, &error).valid());
  EXPECT_EQ(error, EEXIST);
  EXPECT_TRUE(OpenShared(File("2.dat"), FileAccess::kCreateNew, 100).valid());
}

TEST_F(SharedFileTest, ReaderWaitingOnASaveReadsTheReplacedFile) {
  WriteFile(File("r.dat"), "old");
  FileHandle writer = OpenShared(File("r.dat"), FileAccess::kReadWrite, 100);
  ASSERT_TRUE(writer.valid());
  std::string seen;
  std::thread reader([&] {
    // The reader starts while the writer's lock is held and keeps retrying within its 10 s budget.
    FileHandle handle = OpenShared(File("r.dat"), FileAccess::kRead, 10000);
    if (handle.valid()) ReadAll(handle.fd(), &seen);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  // The replacement lands while the old handle still holds its lock. After the lock is released,
  // the waiting reader opens the path and sees "new".
  ASSERT_TRUE(ReplaceFileContents(File("r.dat"), "new", true).ok());
  writer.Close();
  reader.join();
  EXPECT_EQ(seen, "new");
}

TEST_F(SharedFileTest, ReplaceFileContentsLeavesOnlyTheTarget) {
  ASSERT_TRUE(ReplaceFileContents(File("r.dat"), "A=1", false).ok());
  ASSERT_TRUE(ReplaceFileContents(File("r.dat"), "A=2", true).ok());
  EXPECT_EQ(ReadFile(File("r.dat")), "A=2");
  struct stat st;
  ASSERT_EQ(stat(File("r.dat").c_str(), &st), 0);
  // The replaced file ends with mode 0660.
  EXPECT_EQ(st.st_mode & 0777, 0660u);
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(root())) {
    // Only one regular file remains, so no temporary copy is left behind.
    files += entry.is_regular_file();
  }
  EXPECT_EQ(files, 1);
}

// Only a change within one disk sector is written in place, and then the
// file holds exactly the new bytes; anything else leaves the file alone.
TEST_F(SharedFileTest, OverwriteWithinSectorWritesOnlyWhatOneSectorHolds) {
  const std::string page(1024, 'a');
  auto with = [&](size_t at, const std::string& text) {
    std::string changed = page;
    changed.replace(at, text.size(), text);
    return changed;
  };
  struct Case {
    const char* what;
    std::string bytes;
    bool written;
  };
  const Case cases[] = {
      {"the same bytes", page, true},
      {"one byte", with(7, "b"), true},
      {"a run at a sector's end", with(505, "bbbbbbb"), true},
      {"a run across two sectors", with(508, "bbbbbbb"), false},
      {"two changes a sector apart", with(600, "b").replace(3, 1, "b"), false},
      {"a longer text", page + "b", false},
  };
  for (const Case& c : cases) {
    WriteFile(File("o.dat"), page);
    const int fd = open(File("o.dat").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // With 512-byte sectors, as these cases assume, bytes 505 to 511 stay in the first sector and
    // are written, while 508 to 514 cross into the second, and changes at 3 and 600 touch two
    // sectors.
    EXPECT_EQ(OverwriteWithinSector(fd, page, c.bytes), c.written) << c.what;
    close(fd);
    EXPECT_EQ(ReadFile(File("o.dat")), c.written ? c.bytes : page) << c.what;
  }
}

TEST_F(SharedFileTest, ABatchReplacesFilesOnlyAfterItsSyncWithTheLocksHeldUntilThen) {
  WriteFile(File("a.dat"), "A=1");
  WriteFile(File("b.dat"), "B=1");
  {
    SyncBatch batch;
    for (const char* name : {"a.dat", "b.dat"}) {
      // Each file is locked for update with no wait, and the handle is moved into the batch, which
      // holds it until Sync.
      FileHandle lock = OpenShared(File(name), FileAccess::kUpdate, 0);
      ASSERT_TRUE(lock.valid());
      ASSERT_TRUE(
          SyncBatch::ReplaceAfterSync(File(name), std::string(name, 1) + "=2", std::move(lock)));
    }
    // Until the batch syncs, readers see the old files, still locked.
    EXPECT_EQ(ReadFile(File("a.dat")), "A=1");
    // The lock that now belongs to the batch still blocks a new update handle.
    EXPECT_FALSE(OpenShared(File("b.dat"), FileAccess::kUpdate, 0).valid());
    EXPECT_TRUE(batch.Sync());
    EXPECT_EQ(ReadFile(File("a.dat")), "a=2");
    EXPECT_EQ(ReadFile(File("b.dat")), "b=2");
  }
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(root())) {
    files += entry.is_regular_file();
  }
  EXPECT_EQ(files, 2) << "a temporary file was left behind";
}

TEST_F(SharedFileTest, RemoveSharedDeletesExistingFilesOnly) {
  WriteFile(File("r.dat"), "A=1");
  EXPECT_TRUE(RemoveShared(File("r.dat"), 100));
  EXPECT_FALSE(std::filesystem::exists(File("r.dat")));
  // A file that is already gone gives false.
  EXPECT_FALSE(RemoveShared(File("r.dat"), 100));
  EXPECT_FALSE(std::filesystem::exists(File("r.dat")));

  WriteFile(File("locked.dat"), "A=1");
  FileHandle reader = OpenShared(File("locked.dat"), FileAccess::kRead, 100);
  // A reader's open handle makes removal fail once its 20 ms budget is spent.
  EXPECT_FALSE(RemoveShared(File("locked.dat"), 20));
  EXPECT_TRUE(std::filesystem::exists(File("locked.dat")));
}

TEST_F(SharedFileTest, MoveSharedNeverReplacesTheTarget) {
  WriteFile(File("a.dat"), "A");
  WriteFile(File("b.dat"), "B");
  // An existing target makes the move fail and leaves the target untouched.
  EXPECT_FALSE(MoveShared(File("a.dat"), File("b.dat"), 100));
  EXPECT_EQ(ReadFile(File("b.dat")), "B");
  EXPECT_TRUE(MoveShared(File("a.dat"), File("c.dat"), 100));
  EXPECT_FALSE(std::filesystem::exists(File("a.dat")));
  EXPECT_EQ(ReadFile(File("c.dat")), "A");
  EXPECT_FALSE(MoveShared(File("missing.dat"), File("d.dat"), 100));
}

}  // namespace
}  // namespace zentil
