/*
 * Tests for the activity log: WriteLog and WriteLogF append lines of the form "HH:MM:SS text"
 * ended by CR LF to one file per local day in the log folder. The same entry also goes to a live
 * listener with its level, and error entries go to an error notifier. The fixture's clock sets
 * both the file name and the time text; tests that don't set it get its default time, 10:20:30.
 * The last two tests cover how the day file is shared through a group and how writing stops when
 * something other than a regular file holds its name.
 */
#include "log/activity_log.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/test_env.h"

namespace zentil {
namespace {

using testing::MakeLocalTime;
using testing::ReadFile;

class ActivityLogTest : public testing::ZentilTest {
 protected:
  // Builds the expected path from the log folder and a "YYYY-MM-DD" date, so the tests check the
  // exact naming scheme.
  std::string DayFile(const char* date) {
    return LogFolder() + "/" + date + " Zentil Point of Sale Software Log.txt";
  }
  // Both callbacks are process-wide and the tests' lambdas capture locals by reference, so they
  // are cleared before the base teardown; otherwise a later entry would call into a finished
  // test's stack.
  void TearDown() override {
    SetLiveLogListener(nullptr);
    SetErrorNotifier(nullptr);
    testing::ZentilTest::TearDown();
  }
};

TEST_F(ActivityLogTest, LinesGoToTheDayFileWithTimeAndCrLf) {
  clock().Set(MakeLocalTime(2026, 3, 5, 9, 7, 3));
  WriteLog("Salesperson logged on: Ann Lee");
  WriteLog("Second entry");  // same second: same file, same time text
  EXPECT_EQ(ReadFile(DayFile("2026-03-05")),
            "09:07:03 Salesperson logged on: Ann Lee\r\n09:07:03 Second entry\r\n");
}

TEST_F(ActivityLogTest, MidnightStartsANewFile) {
  clock().Set(MakeLocalTime(2026, 12, 31, 23, 59, 59));
  WriteLog("before");
  // One second past 23:59:59 crosses both a day and a year, so the next entry must open the
  // following day's file.
  clock().Advance(1);
  WriteLog("after");
  EXPECT_EQ(ReadFile(DayFile("2026-12-31")), "23:59:59 before\r\n");
  EXPECT_EQ(ReadFile(DayFile("2027-01-01")), "00:00:00 after\r\n");
}

TEST_F(ActivityLogTest, TextIsStoredAsUtf8) {
  // The bytes are written unchanged; no recoding happens between the caller's text and the file.
  WriteLog(
      "Caf\xC3\xA9 \xE2\x82\xAC"
      "5");
  EXPECT_EQ(ReadFile(DayFile("2026-03-05")),
            "10:20:30 Caf\xC3\xA9 \xE2\x82\xAC"
            "5\r\n");
}

TEST_F(ActivityLogTest, EmptyTextWritesNothing) {
  std::vector<std::string> seen;
  SetLiveLogListener(
      [&](const std::string&, const std::string& text, uint8_t) { seen.push_back(text); });
  WriteLog("");
  struct stat st;
  // A failing stat shows that an empty entry doesn't even create the day file.
  EXPECT_NE(stat(DayFile("2026-03-05").c_str(), &st), 0);
  EXPECT_TRUE(seen.empty());
}

TEST_F(ActivityLogTest, FormattedEntriesAreCutTo511Characters) {
  std::string long_text(600, 'x');
  WriteLogF(kLogOrdinary, "Item: %s", long_text.c_str());
  std::string line = ReadFile(DayFile("2026-03-05"));
  ASSERT_GE(line.size(), 11u);
  // Removes the 9-character "HH:MM:SS " prefix and the 2-byte CR LF. "Item: " plus 600 x's is 606
  // characters, and only 511 are kept.
  std::string text = line.substr(9, line.size() - 11);
  EXPECT_EQ(text.size(), 511u);
  EXPECT_EQ(text.substr(0, 6), "Item: ");

  // A cut that falls inside a character keeps the whole characters only.
  std::string accents;
  for (int i = 0; i < 600; ++i) accents += "\xC3\xA9";
  WriteLogF(kLogOrdinary, "%s", accents.c_str());
  // The second entry's line is whatever follows the first line in the file.
  std::string second = ReadFile(DayFile("2026-03-05")).substr(line.size());
  // Each character here is two bytes, so 600 characters (1200 bytes) are cut to 511 whole
  // characters, which is 1022 bytes.
  EXPECT_EQ(second, "10:20:30 " + accents.substr(0, 2 * 511) + "\r\n");
}

TEST_F(ActivityLogTest, LevelsReachTheListenerAndOnlyErrorsTheNotifier) {
  std::vector<std::pair<std::string, int>> live;
  std::vector<std::string> errors;
  SetLiveLogListener([&](const std::string& time_text, const std::string& text, uint8_t level) {
    live.emplace_back(time_text + " " + text, level);
  });
  SetErrorNotifier([&](const std::string& text) { errors.push_back(text); });
  WriteLog("ordinary", kLogOrdinary);
  WriteLog("voided", kLogNotable);
  WriteLog("failed", kLogError);
  ASSERT_EQ(live.size(), 3u);
  // The listener gets the time text and the text separately, along with the level number;
  // kLogNotable arrives as 2.
  EXPECT_EQ(live[1], std::make_pair(std::string("10:20:30 voided"), 2));
  EXPECT_EQ(errors, std::vector<std::string>{"failed"});
}

// The Logs folder is shared through its group: the day's file is made
// group-writable whatever the umask, and a user of the group appends to it.
TEST_F(ActivityLogTest, TheDayFileIsSharedWithTheGroup) {
  // Points the log folder under the test root, so the folder path below is where LogFolder
  // resolves.
  setenv("ZENTIL_APPDATA", (root() + "/shared").c_str(), 1);
  const std::string folder = root() + "/shared/Talvo Software/Zentil/Logs";
  std::filesystem::create_directories(folder);
  for (const std::string& parent : {root(), root() + "/shared", root() + "/shared/Talvo Software",
                                    root() + "/shared/Talvo Software/Zentil"}) {
    // Parents must be searchable by others so that a second user can reach the Logs folder at all.
    chmod(parent.c_str(), 0755);
  }
  // The setgid bit (02000) makes new files in the folder take the folder's group.
  chmod(folder.c_str(), 02770);
  // A 022 umask would drop group write from a plain create, so 0660 shows that the log code sets
  // the mode itself.
  mode_t old_mask = umask(022);
  WriteLog("first user");
  umask(old_mask);
  const std::string file = DayFile("2026-03-05");
  struct stat st;
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0660u);

  if (getuid() != 0) GTEST_SKIP() << "needs root to append as another user";
  const gid_t group = st.st_gid;
  pid_t child = fork();
  if (child == 0) {
    // The child keeps only the file's group and drops to uid and gid 65534; any failure exits with
    // 2, so the parent's status check fails.
    if (setgroups(1, &group) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    WriteLog("second user");
    // _exit skips the test framework's exit handlers in the forked copy.
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadFile(file), "10:20:30 first user\r\n10:20:30 second user\r\n");
}

// Anyone of the group can put something else where the day's file goes: a
// link is never followed, and a pipe or a folder loses the line at once
// instead of stalling the till.
TEST_F(ActivityLogTest, OnlyARegularDayFileIsWritten) {
  const std::string file = DayFile("2026-03-05");
  const std::string victim = root() + "/victim.txt";
  testing::WriteFile(victim, "untouched");
  // The day file's name is a link to another file; the victim's unchanged text shows the link was
  // not followed.
  ASSERT_EQ(symlink(victim.c_str(), file.c_str()), 0);
  WriteLog("through the link");
  EXPECT_EQ(ReadFile(victim), "untouched");

  for (bool fifo : {true, false}) {
    SCOPED_TRACE(fifo ? "fifo" : "folder");
    std::remove(file.c_str());
    // The loop runs once with a FIFO and once with a directory in the file's place; in each case
    // the listener must still get the entry.
    ASSERT_EQ(fifo ? mkfifo(file.c_str(), 0660) : mkdir(file.c_str(), 0770), 0);
    std::vector<std::string> seen;
    SetLiveLogListener(
        [&](const std::string&, const std::string& text, uint8_t) { seen.push_back(text); });
    WriteLog("still shown");  // returns: the open neither blocks nor waits the budget out
    EXPECT_EQ(seen, std::vector<std::string>{"still shown"});
    SetLiveLogListener(nullptr);
  }
}

}  // namespace
}  // namespace zentil
