// Several processes saving one record at once, and a process killed mid-save.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "platform/shared_file.h"
#include "store/record.h"
#include "store/record_enumerator.h"
#include "store/table.h"
#include "support/test_env.h"

namespace zentil {
namespace {

class RecordConcurrencyTest : public testing::ZentilTest {
 protected:
  void SetUp() override {
    ZentilTest::SetUp();
    table_ = TablePath(root(), "Transactions");
  }

  // Runs `body` in a child process; its exit status is 0 when body returned true.
  template <typename Body>
  pid_t Spawn(Body body) {
    pid_t pid = fork();
    if (pid == 0) _exit(body() ? 0 : 1);
    return pid;
  }

  static int ExitStatus(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  std::string table_;
};

TEST_F(RecordConcurrencyTest, WritersInSeveralProcessesKeepEachOthersFields) {
  constexpr int kChildren = 3;
  constexpr int kRounds = 200;
  constexpr int kFieldsPerChild = 3;
  std::vector<pid_t> children;
  for (int child = 0; child < kChildren; ++child) {
    children.push_back(Spawn([&, child] {
      SetDurableWrites(false);  // the locks are under test here, not the disk
      for (int round = 0; round < kRounds; ++round) {
        Record record;
        record.OpenOrNew(table_, "Shared");
        for (int f = 0; f < kFieldsPerChild; ++f) {
          record.SetInt("C" + std::to_string(child) + "F" + std::to_string(f), round);
        }
        record.SetInt("Last", child);  // every child writes this one
        if (!record.Flush().ok()) return false;
        // What this child saved must still be there: no other saver lost it.
        Record check;
        if (!check.Open(table_, "Shared")) return false;
        for (int f = 0; f < kFieldsPerChild; ++f) {
          if (check.GetInt("C" + std::to_string(child) + "F" + std::to_string(f), -1) < round) {
            return false;
          }
        }
      }
      return true;
    }));
  }
  for (pid_t pid : children) EXPECT_EQ(ExitStatus(pid), 0);

  Record record;
  ASSERT_TRUE(record.Open(table_, "Shared"));
  for (int child = 0; child < kChildren; ++child) {
    for (int f = 0; f < kFieldsPerChild; ++f) {
      EXPECT_EQ(record.GetInt("C" + std::to_string(child) + "F" + std::to_string(f), -1),
                kRounds - 1);
    }
  }
  EXPECT_EQ(record.Fields().size(), size_t{kChildren * kFieldsPerChild + 1});
}

TEST_F(RecordConcurrencyTest, KilledSaverLeavesTheOldOrTheNewFile) {
  constexpr int kFields = 400;
  // Every save writes one generation number into all fields; a torn file
  // would mix generations or miss fields.
  auto save_generation = [&](Record& record, int generation) {
    std::string value = std::to_string(generation) + std::string(40, 'x');
    for (int f = 0; f < kFields; ++f) record.SetText("Field" + std::to_string(f), value);
    record.SetInt("Generation", generation);
    return record.Flush().ok();
  };
  {
    Record record;
    record.NewWithKey(table_, "Big");
    ASSERT_TRUE(save_generation(record, 0));
  }
  std::mt19937 random(12345);
  int last_seen = 0;
  for (int kill_round = 0; kill_round < 6; ++kill_round) {
    pid_t pid = Spawn([&] {
      Record record;
      for (int generation = 1;; ++generation) {
        record.OpenOrNew(table_, "Big");
        save_generation(record, record.GetInt("Generation") + 1);
      }
      return true;
    });
    // Once the saver has got going (slow in a sanitizer build), the kill
    // lands at a random point of its later saves.
    for (int waited = 0; waited < 10000; waited += 5) {
      Record peek;
      if (peek.Open(table_, "Big") && peek.GetInt("Generation", -1) > last_seen) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20 + random() % 80));
    kill(pid, SIGKILL);
    EXPECT_EQ(ExitStatus(pid), 128 + SIGKILL);

    Record record;
    ASSERT_TRUE(record.Open(table_, "Big")) << "round " << kill_round;
    int generation = record.GetInt("Generation", -1);
    EXPECT_GE(generation, last_seen);
    last_seen = generation;
    ASSERT_EQ(record.Fields().size(), size_t{kFields + 1}) << "round " << kill_round;
    std::string expected = std::to_string(generation) + std::string(40, 'x');
    for (const auto& [name, value] : record.Fields()) {
      if (name != "Generation") {
        ASSERT_EQ(value, expected) << name << " round " << kill_round;
      }
    }
  }
  EXPECT_GT(last_seen, 0);
}

// Saves replace a record by rename, so readers take no lock: they neither
// wait for a save nor ever see part of one.
TEST_F(RecordConcurrencyTest, ReadersSeeWholeRecordsWhileAnotherProcessSaves) {
  constexpr int kFields = 300;
  auto fill = [&](Record& record, int generation) {
    std::string value = std::to_string(generation) + std::string(30, 'y');
    for (int f = 0; f < kFields; ++f) record.SetText("Field" + std::to_string(f), value);
    record.SetInt("Generation", generation);
  };
  for (const char* key : {"Big", "Other"}) {
    Record record;
    record.NewWithKey(table_, key);
    fill(record, 0);
    ASSERT_TRUE(record.Flush().ok());
  }
  auto whole = [&](const Record& record) {
    if (record.Fields().size() != size_t{kFields + 1}) return false;
    std::string expected = std::to_string(record.GetInt("Generation", -1)) + std::string(30, 'y');
    for (const auto& [name, value] : record.Fields()) {
      if (name != "Generation" && value != expected) return false;
    }
    return true;
  };

  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t saver = Spawn([&] {
    SetDurableWrites(false);
    close(ready[0]);
    bool announced = false;
    for (int generation = 1;; ++generation) {
      for (const char* key : {"Big", "Other"}) {
        Record record;
        record.OpenOrNew(table_, key);
        fill(record, generation);
        if (!record.Flush().ok()) return false;
      }
      if (!announced && write(ready[1], "x", 1) == 1) announced = true;
    }
  });
  close(ready[1]);
  char byte;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);

  int last = 0;
  for (int round = 0; round < 300; ++round) {
    Record record;
    ASSERT_TRUE(record.Open(table_, "Big")) << round;
    ASSERT_TRUE(whole(record)) << round;
    EXPECT_GE(record.GetInt("Generation"), last);
    last = record.GetInt("Generation");
    if (round % 20 == 0) {
      int seen = 0;
      for (RecordEnumerator walk(table_, record); walk.Next(); ++seen) {
        ASSERT_TRUE(whole(record)) << record.key() << " round " << round;
      }
      EXPECT_EQ(seen, 2);
    }
  }
  EXPECT_GT(last, 0);  // the saves really ran alongside
  kill(saver, SIGKILL);
  ExitStatus(saver);

  // A save that holds its record's lock does not hold up a reader: it reads
  // the version before the save, at once.
  FileHandle saving = OpenShared(RecordPath(table_, "Big"), FileAccess::kReadWrite, 0);
  ASSERT_TRUE(saving.valid());
  pid_t reader = Spawn([&] {
    Record record;
    return record.Open(table_, "Big") && whole(record);
  });
  EXPECT_EQ(ExitStatus(reader), 0);
}

TEST_F(RecordConcurrencyTest, KilledCreatorsLeaveNoEmptyRecord) {
  // New records under a number and under a key, as sales and stock-queue
  // entries are made: a kill at any moment leaves each one whole or absent.
  for (int kill_round = 0; kill_round < 6; ++kill_round) {
    pid_t pid = Spawn([&] {
      for (int n = 0;; ++n) {
        Record numbered;
        numbered.New(table_);
        numbered.SetText("Name", "numbered");
        if (!numbered.Flush().ok()) return false;
        Record keyed;
        keyed.NewWithKey(table_, "k" + std::to_string(kill_round) + "-" + std::to_string(n));
        keyed.SetText("Name", "keyed");
        if (!keyed.Flush().ok()) return false;
      }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30 + 17 * kill_round));
    kill(pid, SIGKILL);
    EXPECT_EQ(ExitStatus(pid), 128 + SIGKILL);
  }
  EXPECT_EQ(testing::EmptyFilesIn(table_), std::vector<std::string>{});
  Record record;
  RecordEnumerator walk(table_, record);
  int count = 0;
  while (walk.Next()) {
    ++count;
    EXPECT_FALSE(record.GetText("Name").empty()) << record.key();
  }
  EXPECT_GT(count, 0);
}

}  // namespace
}  // namespace zentil
