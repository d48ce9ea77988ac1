// Kills the real `zentilctl till` in the middle of paid sales, again and
// again, or makes its disk fail under it, and checks what a shop would: every
// stored sale whole and once, gift cards charged exactly for the stored sales
// once the program started again, a stock-queue entry for every sale, and a
// journal that verifies with one sale entry per stored sale.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/gift_card.h"
#include "catalogue/item_record.h"
#include "journal/journal.h"
#include "journal/journal_verify.h"
#include "log/activity_log.h"
#include "money/business.h"
#include "people/password.h"
#include "people/staff.h"
#include "sales/numbering.h"
#include "sales/pending_payment.h"
#include "sales/transaction_record.h"
#include "sales/transaction_summaries.h"
#include "store/record.h"
#include "store/record_enumerator.h"
#include "store/secure_text.h"
#include "store/table.h"
#include "support/test_business.h"
#include "support/test_env.h"

namespace zentil {
namespace {

// The address sanitizer probes memory with writes of its own and stops when
// such a write fails otherwise than it expects: injected write errors test
// the sanitizer there, not the till.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

constexpr Money kCardStart = 1000000;
constexpr Money kCardPerSale = 100;

class TillKillTest : public testing::ZentilTest {
 protected:
  void SetUp() override {
    ZentilTest::SetUp();
    testing::UseQuickPasswordHashes(data_folder());
    Business folder(data_folder());
    Record staff;
    staff.New(TablePath(data_folder(), kStaffTable));
    staff.SetText(kStaffFirstNameField, "Sam");
    staff.SetInt(kStaffPrivilegesField, kSalespersonLevel);
    SetStaffPassword(staff, "secret", kMinPasswordHashIterations);
    ASSERT_TRUE(staff.Flush().ok());
    staff_ = staff.key();
    Record item;
    item.NewWithKey(ItemsTablePath(data_folder()), "ABC");
    item.SetText(kItemDescriptionField, "Widget");
    item.SetInt64(kItemValueField, 1999);
    ASSERT_TRUE(item.Flush().ok());
    Record settings;
    OpenTransactionSettings(data_folder(), settings);
    settings.SetFlag(kAllowGiftCardsField, true);
    ASSERT_TRUE(settings.Flush().ok());
    ASSERT_TRUE(IssueGiftCard(data_folder(), "G1", kCardStart));
    SetLink(true);
    std::string sales;
    for (int i = 0; i < 400; ++i) {
      sales += "add ABC\npay\ntender Gift Card 1.00 G1\ntender Cash 18.99\nrecord\nnew\n";
    }
    script_ = root() + "/sales.txt";
    testing::WriteFile(script_, sales);
  }
  void TearDown() override { ZentilTest::TearDown(); }

  // Sales queue stock changes only for a link that is on; with it off a
  // sale's follow-up rests on its journal entry.
  void SetLink(bool on) {
    link_on_ = on;
    Record options(OptionsRecordCipherKey());
    options.OpenOrNew(TablePath(data_folder(), kMiscTable), kOptionsRecord);
    options.SetInt("ClientEnabled", on ? 1 : 0);
    ASSERT_TRUE(options.Flush().ok());
  }

  // Starts the till on the script, optionally under `wrapper` (a command and
  // its arguments put before the program), its standard output going to
  // `out_file`; returns its process.
  pid_t StartTill(const std::vector<std::string>& wrapper = {},
                  const std::string& out_file = "/dev/null") {
    const char* program = std::getenv("ZENTILCTL");
    EXPECT_NE(program, nullptr);
    std::vector<std::string> args = wrapper;
    for (const std::string& arg :
         {std::string(program ? program : "zentilctl"), std::string("--folder"), data_folder(),
          std::string("till"), std::string("--staff"), staff_}) {
      args.push_back(arg);
    }
    pid_t pid = fork();
    if (pid == 0) {
      setenv("ZENTIL_TILL_PASSWORD", "secret", 1);
      int in = open(script_.c_str(), O_RDONLY);
      int out = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      int null = open("/dev/null", O_WRONLY);
      dup2(in, 0);
      dup2(out, 1);
      dup2(null, 2);
      std::vector<char*> argv;
      for (std::string& arg : args) argv.push_back(arg.data());
      argv.push_back(nullptr);
      execvp(argv[0], argv.data());
      _exit(127);
    }
    return pid;
  }
  int Wait(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
  }

  // Starts the program again (which settles what a kill left) and checks the
  // folder. Returns the number of stored sales.
  int CheckFolder() {
    Business folder(data_folder());
    RecoverInterruptedSales(folder);
    const std::string transactions = folder.transactions_path();
    EXPECT_EQ(testing::EmptyFilesIn(transactions), std::vector<std::string>{});
    EXPECT_EQ(testing::EmptyFilesIn(TablePath(data_folder(), kSyncItemsTable)),
              std::vector<std::string>{});
    int sales = 0;
    Record sale;
    for (RecordEnumerator walk(transactions, sale); walk.Next();) {
      ++sales;
      EXPECT_EQ(GetStatus(sale), kStatusPaid) << sale.key();
      EXPECT_EQ(GetPayCount(sale), 2) << sale.key();
      EXPECT_EQ(GetTotal(sale), 1999) << sale.key();
      EXPECT_EQ(
          Record::Exists(TablePath(data_folder(), kSyncItemsTable), "sale-" + sale.key() + "-1"),
          link_on_)
          << "stock queue of " << sale.key();
    }
    EXPECT_EQ(ReadTransactionSummaries(transactions).size(), static_cast<size_t>(sales));
    if (sales > 0) {
      ItemRecord item;
      EXPECT_TRUE(LoadItem(data_folder(), "ABC", &item) && !item.last_used.empty());
    }
    EXPECT_EQ(GiftCardBalance(data_folder(), "G1"), kCardStart - kCardPerSale * sales);
    Record pending;
    RecordEnumerator left(TablePath(data_folder(), kPendingPaymentsTable), pending);
    EXPECT_FALSE(left.Next()) << "a pending payment was left: " << pending.key();
    JournalCheck check;
    EXPECT_TRUE(VerifyJournal(data_folder(), "", "", &check));
    for (const JournalFinding& finding : check.findings) {
      ADD_FAILURE() << finding.code << " " << finding.subject << ": " << finding.text;
    }
    std::vector<std::string> lines;
    EXPECT_TRUE(ReadJournalLines(data_folder(), &lines));
    int sale_entries = 0;
    for (const std::string& line : lines) {
      std::optional<JournalEntry> entry = ParseJournalLine(line);
      if (entry && entry->event == kEventSale) ++sale_entries;
    }
    EXPECT_EQ(sale_entries, sales) << "each stored sale journaled once";
    return sales;
  }

  // Kills the till at the n-th call of each of the calls that make a write
  // last or visible (sync, rename, link), write the bytes (a journal entry,
  // a marker, a checkpoint, a counter or usage date written over in place) or
  // drop a marker; n runs up until the sale passes that call no more.
  void KillAtEveryWrite() {
    testing::WriteFile(script_,
                       "add ABC\npay\ntender Gift Card 1.00 G1\ntender Cash 18.99\nrecord\n");
    int stored_before = 0;
    int kills = 0;
    for (const char* call :
         {"fdatasync", "fsync", "renameat2", "rename", "write", "pwrite64", "unlink"}) {
      for (int n = 1; n < 40; ++n) {
        SCOPED_TRACE(std::string(call) + " #" + std::to_string(n));
        pid_t till = StartTill(
            {"strace", "-f", "-o", "/dev/null", "-e",
             "inject=" + std::string(call) + ":signal=SIGKILL:when=" + std::to_string(n)});
        int status = Wait(till);
        int stored = CheckFolder();
        EXPECT_LE(stored, stored_before + 1);
        stored_before = stored;
        // strace exits with the traced program's status: 0 once the kill came
        // after the whole run.
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) break;
        ++kills;
      }
    }
    EXPECT_GT(stored_before, 0);
    EXPECT_GT(kills, 5) << "the injected kills did not happen";
  }

  bool link_on_ = true;
  std::string staff_;
  std::string script_;
};

TEST_F(TillKillTest, KilledDuringPaymentsLosesAndDoublesNothing) {
  std::mt19937 random(4242);
  for (int round = 0; round < 12; ++round) {
    pid_t till = StartTill();
    std::this_thread::sleep_for(std::chrono::milliseconds(100 + random() % 400));
    kill(till, SIGKILL);
    Wait(till);
  }
  EXPECT_GT(CheckFolder(), 0);
}

TEST_F(TillKillTest, AKillAtEveryWriteOfAPaidSale) {
  if (system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
  KillAtEveryWrite();
}

// With the link off the follow-up rests on the journal entry and this till's
// checkpoint; a kill anywhere leaves a start that writes it again.
TEST_F(TillKillTest, AKillAtEveryWriteOfASaleFollowedUpFromTheJournal) {
  if (system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
  SetLink(false);
  KillAtEveryWrite();
}

// The disk fails the n-th folder sync, for each n in turn: strace makes the
// call return EIO, and the rename before it has happened, so the write is
// done though the sync failed. Such a write is never redone and never
// reported lost: the card is debited once per stored sale, and the sale is
// stored and not reported as failed (a disk warning says what happened).
TEST_F(TillKillTest, AFailingFolderSyncNeitherChargesTwiceNorHidesASale) {
  if (system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
  testing::WriteFile(script_,
                     "add ABC\npay\ntender Gift Card 1.00 G1\ntender Cash 18.99\nrecord\n");
  const std::string out_file = root() + "/till-out.txt";
  int stored_before = 0;
  int warned = 0;
  for (int n = 1; n <= 24; ++n) {
    SCOPED_TRACE("fsync #" + std::to_string(n));
    pid_t till = StartTill({"strace", "-f", "-o", "/dev/null", "-e",
                            "inject=fsync:error=EIO:when=" + std::to_string(n)},
                           out_file);
    int status = Wait(till);
    EXPECT_TRUE(WIFEXITED(status)) << "the till died";
    const std::string out = testing::ReadFile(out_file);
    // Checks the card too: debited exactly once per stored sale.
    int stored = CheckFolder();
    ASSERT_LE(stored, stored_before + 1) << "one purchase stored twice";
    // Only syncs after a rename fail here, so every sale is stored.
    EXPECT_EQ(stored, stored_before + 1) << out;
    EXPECT_EQ(out.find("could not be stored"), std::string::npos) << out;
    if (out.find("! Disk Warning | The sale was stored as ") != std::string::npos) ++warned;
    stored_before = stored;
  }
  EXPECT_GT(warned, 0) << "no failed sync came while the sale was stored";
  std::string log;
  for (const auto& file : std::filesystem::directory_iterator(LogFolder())) {
    log += testing::ReadFile(file.path().string());
  }
  EXPECT_NE(log.find(" Disk warning: the data was written but could not be synced to the disk "
                     "(Input/output error): " +
                     Business(data_folder()).transactions_path() + ". It may be lost"),
            std::string::npos);
}

// The disk refuses the n-th write over a record in place (the sale counter,
// then the usage date): the record is written anew instead, so each run
// stores its sale under a code of its own and the item keeps its date.
TEST_F(TillKillTest, ARefusedWriteInPlaceIsWrittenAnew) {
  if (system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
  if (kSanitized) GTEST_SKIP() << "write errors are injected only into unsanitized builds";
  testing::WriteFile(script_,
                     "add ABC\npay\ntender Gift Card 1.00 G1\ntender Cash 18.99\nrecord\n");
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE("pwrite64 #" + std::to_string(n));
    ASSERT_TRUE(MarkItemUsed(data_folder(), "ABC", "2000-01-01"));
    pid_t till = StartTill({"strace", "-f", "-o", "/dev/null", "-e",
                            "inject=pwrite64:error=EIO:when=" + std::to_string(n)});
    int status = Wait(till);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(CheckFolder(), n);  // a code of its own, journaled once
    Record settings;
    OpenTransactionSettings(data_folder(), settings);
    EXPECT_EQ(settings.GetInt(kNumberField), 10000 + n);
    ItemRecord item;
    ASSERT_TRUE(LoadItem(data_folder(), "ABC", &item));
    EXPECT_NE(item.last_used, "2000-01-01");
  }
}

// The first write of the thread that queues a sale's stock changes fails with
// EIO: the sale's marker stays, and the next start writes the change.
TEST_F(TillKillTest, AFailedStockQueueWriteIsWrittenAtTheNextStart) {
  if (system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
  if (kSanitized) GTEST_SKIP() << "write errors are injected only into unsanitized builds";
  testing::WriteFile(script_,
                     "add ABC\npay\ntender Gift Card 1.00 G1\ntender Cash 18.99\nrecord\n");
  const std::string queue = TablePath(data_folder(), kSyncItemsTable);
  const std::string transactions = Business(data_folder()).transactions_path();
  int missing_after_run = 0;
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE("write #" + std::to_string(n));
    const std::string code = std::to_string(10000 + n - 1);
    pid_t till = StartTill({"strace", "-f", "-o", "/dev/null", "-e",
                            "inject=write:error=EIO:when=" + std::to_string(n)});
    Wait(till);
    ASSERT_TRUE(Record::Exists(transactions, code)) << "the sale was not stored";
    if (!Record::Exists(queue, "sale-" + code + "-1")) {
      ++missing_after_run;
      EXPECT_TRUE(std::filesystem::exists(transactions + "/.followups/" + code + ".stock"))
          << "the stock change was dropped without its marker";
    }
    EXPECT_EQ(CheckFolder(), n);  // the next start completes the queue
  }
  EXPECT_GT(missing_after_run, 0) << "no stock-queue write failed";
}

}  // namespace
}  // namespace zentil
