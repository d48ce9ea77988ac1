// Shared fixtures: a fresh temporary data folder and settings folders per test,
// a fixed clock, a fixed locale and a scripted prompter.
#ifndef ZENTIL_TESTS_SUPPORT_TEST_ENV_H_
#define ZENTIL_TESTS_SUPPORT_TEST_ENV_H_

#include <gtest/gtest.h>

#include <ctime>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/locale_info.h"
#include "platform/prompter.h"

namespace zentil::testing {

// A temporary folder removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string Sub(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Reads and writes whole files, for byte-exact checks.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

// Local time 2026-03-05 10:20:30 in the fixture's time zone (UTC).
std::time_t FixtureTime();
// Seconds since the epoch of a local date and time.
std::time_t MakeLocalTime(int year, int month, int day, int hour = 12, int minute = 0,
                          int second = 0);

// The US locale with an east-coast bias; tests change what they need.
LocaleInfo UsLocale();

// Every test derived from this gets: ZENTIL_APPDATA and ZENTIL_CONFIG pointing
// into a fresh temporary folder, TZ=UTC, a fixed clock at FixtureTime(), the
// US locale, and `data_folder()` = <appdata>/Talvo Software/Zentil.
class ZentilTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  const std::string& root() const { return temp_.path(); }
  std::string data_folder() const;
  FixedClock& clock() { return *clock_; }

 private:
  TempDir temp_;
  std::shared_ptr<FixedClock> clock_;
};

// Answers questions from a script and records every prompt as
// "? TITLE | TEXT | BUTTON | BUTTON" or "! TITLE | TEXT".
class ScriptedPrompter : public Prompter {
 public:
  // Queues the answer (button text) to the next question; an unanswered
  // question is closed (-1).
  void Answer(const std::string& button) { answers_.push_back(button); }
  int Ask(const std::string& title, const std::string& text,
          const std::vector<std::string>& buttons, PromptIcon icon) override;
  void Tell(const std::string& title, const std::string& text, PromptIcon icon) override;

  const std::vector<std::string>& log() const { return log_; }
  void Clear() { log_.clear(); }

 private:
  std::deque<std::string> answers_;
  std::vector<std::string> log_;
};

// Makes one table folder unwritable while it lives: the folder is moved aside
// and a plain file takes its name, so every create, save and rename in it
// fails (also for root, whom folder modes do not stop). Restored at the end.
class UnwritableTable {
 public:
  explicit UnwritableTable(std::string table_path);
  ~UnwritableTable();
  UnwritableTable(const UnwritableTable&) = delete;
  UnwritableTable& operator=(const UnwritableTable&) = delete;

 private:
  std::string path_;
  std::string aside_;
};

// The names of the record files (<key>.dat) in `folder` that are empty.
std::vector<std::string> EmptyFilesIn(const std::string& folder);

}  // namespace zentil::testing

#endif  // ZENTIL_TESTS_SUPPORT_TEST_ENV_H_
