/*
 * Gives every test an isolated, repeatable world: process-wide environment variables set once at
 * load, a temporary folder per fixture, and a fixed clock and locale installed in SetUp and
 * removed in TearDown. ZentilTest owns a TempDir whose appdata and config subfolders become the
 * program's data and settings locations, so tests never touch a real user's files. The free
 * helpers read and write whole files, build times from calendar fields and list empty record
 * files. ScriptedPrompter and UnwritableTable let tests steer dialogs and force storage failures.
 */
#include "support/test_env.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "log/activity_log.h"
#include "platform/shared_file.h"
#include "sales/sale_follow_up.h"
#include "sales/transaction_store.h"

namespace zentil::testing {
namespace {

// The programs the tests run and the environment they expect, set before any
// test starts unless the caller's environment already says otherwise. Set
// here rather than through ctest, so that a test program run by hand behaves
// as it does under ctest.
const bool kEnvironmentSet = [] {
  setenv("ZENTILCTL", ZENTIL_TEST_ZENTILCTL, 0);
  setenv("ZENTIL_PAY_SIMULATOR", ZENTIL_TEST_PAY_SIMULATOR, 0);
  setenv("LANG", "C.UTF-8", 0);
  setenv("TZ", "UTC", 0);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  return true;
}();

}  // namespace

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zentil-test-XXXXXX").string();
  // mkdtemp replaces the trailing Xs in place and creates the folder; on failure path_ stays
  // empty, which the destructor checks so it never removes anything from an empty path.
  char* made = mkdtemp(pattern.data());
  path_ = made != nullptr ? made : "";
}

TempDir::~TempDir() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::time_t MakeLocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm fields = {};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  // A negative tm_isdst lets mktime decide whether daylight saving applies; the other fields are
  // offset as struct tm requires, so month 3 becomes tm_mon 2 and the year is counted from 1900.
  fields.tm_isdst = -1;
  return std::mktime(&fields);
}

std::time_t FixtureTime() { return MakeLocalTime(2026, 3, 5, 10, 20, 30); }

LocaleInfo UsLocale() {
  LocaleInfo info;
  info.decimal_symbol = ".";
  info.thousands_symbol = ",";
  info.currency_symbol = "$";
  info.positive_currency_mode = 0;
  info.currency_digits = 2;
  info.country_code = "US";
  info.short_date_order = 0;
  info.bias_minutes = 300;
  return info;
}

void ZentilTest::SetUp() {
  setenv("ZENTIL_APPDATA", temp_.Sub("appdata").c_str(), 1);
  setenv("ZENTIL_CONFIG", temp_.Sub("config").c_str(), 1);
  // TZ is forced over any inherited value and tzset rereads it, so mktime in MakeLocalTime and the
  // fixed clock agree on UTC.
  setenv("TZ", "UTC", 1);
  tzset();
  clock_ = std::make_shared<FixedClock>(FixtureTime());
  SetClock(clock_);
  SetLocaleInfo(UsLocale());
  SetDurableWrites(true);
}

void ZentilTest::TearDown() {
  // A paid sale's stock queue follows it on a thread of its own; it is
  // written before the test's folder goes, as the programs do before they end.
  FinishSaleFollowUps();
  // Clearing the clock and locale only after the follow-ups finish keeps one test's globals from
  // reaching the next test.
  SetClock(nullptr);
  ResetLocaleInfo();
}

std::string ZentilTest::data_folder() const {
  return temp_.Sub("appdata") + "/Talvo Software/Zentil";
}

int ScriptedPrompter::Ask(const std::string& title, const std::string& text,
                          const std::vector<std::string>& buttons, PromptIcon) {
  std::string line = "? " + title + " | " + text;
  for (const std::string& b : buttons) line += " | " + b;
  log_.push_back(line);
  // The prompt is logged before the script is consulted, so even a question closed with -1 shows
  // in the log.
  if (answers_.empty()) return -1;
  std::string answer = answers_.front();
  answers_.pop_front();
  for (size_t i = 0; i < buttons.size(); ++i) {
    if (buttons[i] == answer) return static_cast<int>(i);
  }
  // An answer that matches no button has already been taken off the queue, so later answers keep
  // their order.
  ADD_FAILURE() << "scripted answer \"" << answer << "\" is not a button of: " << line;
  return -1;
}

void ScriptedPrompter::Tell(const std::string& title, const std::string& text, PromptIcon) {
  log_.push_back("! " + title + " | " + text);
}

UnwritableTable::UnwritableTable(std::string table_path)
    : path_(std::move(table_path)), aside_(path_ + ".aside") {
  // Creating the folder first gives rename something to move even when the table did not exist
  // yet.
  std::filesystem::create_directories(path_);
  std::filesystem::rename(path_, aside_);
  WriteFile(path_, "not a folder");
}

UnwritableTable::~UnwritableTable() {
  // The placeholder file has to go before the rename, because the folder cannot be moved back onto
  // a name that is still taken.
  std::filesystem::remove(path_);
  std::filesystem::rename(aside_, path_);
}

std::vector<std::string> EmptyFilesIn(const std::string& folder) {
  std::vector<std::string> empty;
  std::error_code error;
  // The error_code overload makes a missing folder yield an empty list instead of throwing.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.is_regular_file() && entry.file_size() == 0 && entry.path().extension() == ".dat") {
      empty.push_back(entry.path().filename().string());
    }
  }
  return empty;
}

}  // namespace zentil::testing
