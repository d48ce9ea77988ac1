// The append-only log: whole lines from several processes, a torn tail cut
// back, and readers that go on from where they stopped.
#include "store/append_log.h"

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "support/test_env.h"

namespace zentil {
namespace {

class AppendLogTest : public testing::ZentilTest {
 protected:
  std::string LogPath() const { return root() + "/Changes.log"; }

  std::vector<std::string> ReadAllLines() const {
    std::vector<std::string> lines;
    long long next = 0;
    EXPECT_TRUE(AppendLog(LogPath()).ReadFrom(0, &lines, &next));
    return lines;
  }
};

TEST_F(AppendLogTest, ReadersGoOnFromTheirOffsetAndSeeOnlyWholeLines) {
  AppendLog log(LogPath());
  std::vector<std::string> lines;
  long long next = -1;
  ASSERT_TRUE(log.ReadFrom(0, &lines, &next));  // a missing log reads as empty
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(next, 0);

  ASSERT_TRUE(log.Append("a\nb\n", true).ok);
  ASSERT_TRUE(log.ReadFrom(0, &lines, &next));
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "b"}));
  long long after_b = next;

  ASSERT_TRUE(log.Append("c\n", false).ok);
  // A line being written (no '\n' yet) is not handed out.
  { std::ofstream(LogPath(), std::ios::app) << "tor"; }
  ASSERT_TRUE(log.ReadFrom(after_b, &lines, &next));
  EXPECT_EQ(lines, (std::vector<std::string>{"c"}));

  // A log shorter than the reader's offset was cut or replaced.
  EXPECT_FALSE(log.ReadFrom(next + 100, &lines, &next));
  // Lines must be whole.
  EXPECT_FALSE(log.Append("no end", true).ok);
}

TEST_F(AppendLogTest, ATornLastLineIsCutBeforeTheNextAppendWhichSeesTheLastWholeLine) {
  // Short lines, and a last line longer than the first tail read.
  for (const std::string& second : {std::string("2 second"), "2 " + std::string(6000, 'x')}) {
    SCOPED_TRACE(second.size());
    unlink(LogPath().c_str());
    AppendLog log(LogPath());
    ASSERT_TRUE(log.Append("1 first\n" + second + "\n", true).ok);
    { std::ofstream(LogPath(), std::ios::app) << "3 half-writ"; }
    std::string seen;
    AppendResult result = log.AppendAfter(
        [&](std::string_view last) {
          seen = std::string(last);
          return std::string("3 third\n");
        },
        true);
    ASSERT_TRUE(result.ok);
    EXPECT_TRUE(result.cut_torn_tail);
    EXPECT_EQ(seen, second);
    EXPECT_EQ(ReadAllLines(), (std::vector<std::string>{"1 first", second, "3 third"}));
  }
}

TEST_F(AppendLogTest, ProcessesAppendingAtOnceMakeOneUnbrokenSequence) {
  // Each writer numbers its line after the last one under the lock, so a lost
  // or interleaved append shows as a gap or a repeat.
  auto next_number = [](std::string_view last) {
    long long n = last.empty() ? 0 : std::stoll(std::string(last.substr(0, last.find(' '))));
    return std::to_string(n + 1) + " " + std::to_string(getpid()) + "\n";
  };
  constexpr int kWriters = 4;
  constexpr int kEach = 200;
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    pid_t pid = fork();
    if (pid == 0) {
      AppendLog log(LogPath());
      for (int i = 0; i < kEach; ++i) {
        if (!log.AppendAfter(next_number, false).ok) _exit(1);
      }
      _exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::vector<std::string> lines = ReadAllLines();
  ASSERT_EQ(lines.size(), static_cast<size_t>(kWriters * kEach));
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(std::stoll(lines[i].substr(0, lines[i].find(' '))), static_cast<long long>(i + 1));
  }
}

}  // namespace
}  // namespace zentil
