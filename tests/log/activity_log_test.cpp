#include "log/activity_log.h"

#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/test_env.h"

namespace zentil {
namespace {

using testing::MakeLocalTime;
using testing::ReadFile;

class ActivityLogTest : public testing::ZentilTest {
 protected:
  std::string DayFile(const char* date) {
    return LogFolder() + "/" + date + " Zentil Point of Sale Software Log.txt";
  }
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
  clock().Advance(1);
  WriteLog("after");
  EXPECT_EQ(ReadFile(DayFile("2026-12-31")), "23:59:59 before\r\n");
  EXPECT_EQ(ReadFile(DayFile("2027-01-01")), "00:00:00 after\r\n");
}

TEST_F(ActivityLogTest, TextIsStoredAsUtf8) {
  WriteLog("Caf\xC3\xA9 \xE2\x82\xAC" "5");
  EXPECT_EQ(ReadFile(DayFile("2026-03-05")), "10:20:30 Caf\xC3\xA9 \xE2\x82\xAC" "5\r\n");
}

TEST_F(ActivityLogTest, EmptyTextWritesNothing) {
  std::vector<std::string> seen;
  SetLiveLogListener([&](const std::string&, const std::string& text, uint8_t) {
    seen.push_back(text);
  });
  WriteLog("");
  struct stat st;
  EXPECT_NE(stat(DayFile("2026-03-05").c_str(), &st), 0);
  EXPECT_TRUE(seen.empty());
}

TEST_F(ActivityLogTest, FormattedEntriesAreCutTo511Characters) {
  std::string long_text(600, 'x');
  WriteLogF(kLogOrdinary, "Item: %s", long_text.c_str());
  std::string line = ReadFile(DayFile("2026-03-05"));
  ASSERT_GE(line.size(), 11u);
  std::string text = line.substr(9, line.size() - 11);
  EXPECT_EQ(text.size(), 511u);
  EXPECT_EQ(text.substr(0, 6), "Item: ");

  // A cut that falls inside a character keeps the whole characters only.
  std::string accents;
  for (int i = 0; i < 600; ++i) accents += "\xC3\xA9";
  WriteLogF(kLogOrdinary, "%s", accents.c_str());
  std::string second = ReadFile(DayFile("2026-03-05")).substr(line.size());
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
  EXPECT_EQ(live[1], std::make_pair(std::string("10:20:30 voided"), 2));
  EXPECT_EQ(errors, std::vector<std::string>{"failed"});
}

}  // namespace
}  // namespace zentil
