/*
 * Tests the money journal: each stored sale, edit, delete, pay-in or pay-out appends one line with
 * a sequence number, event, amount per payment method, details, the SHA-256 of the affected record
 * file and the hash of the line before it. VerifyJournal walks that chain against the stored
 * transaction files and reports findings by code. The fixture opens a Business on a data folder,
 * which UseFolder can replace, sells one-line sales through SavePaidSale, and verifies over an
 * optional day range. Further tests cover recovery from pending markers, adopting records stored
 * before a journal existed, cutting back a torn last line, two processes appending at once, and
 * arbitrary text in a line.
 */
#include "journal/journal.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "journal/journal_verify.h"
#include "log/activity_log.h"
#include "money/business.h"
#include "money/tax_settings.h"
#include "platform/shared_file.h"
#include "sales/refund_screen.h"
#include "sales/sale_journal.h"
#include "sales/transaction_record.h"
#include "sales/transaction_store.h"
#include "store/table.h"
#include "support/test_env.h"

namespace zentil {
namespace {

using testing::ReadFile;
using testing::WriteFile;

// std::getline keeps a last line without a newline and adds no empty line after a trailing one.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Adds a newline after every line, the last included, so Lines(Joined(x)) gives x back for lines
// without newlines.
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// A set, so the comparison ignores how many findings share one code.
std::set<std::string> Codes(const JournalCheck& check) {
  std::set<std::string> codes;
  for (const JournalFinding& finding : check.findings) codes.insert(finding.code);
  return codes;
}

std::string Describe(const JournalCheck& check) {
  std::string text;
  for (const JournalFinding& f : check.findings)
    text += f.code + " " + f.subject + ": " + f.text + "\n";
  return text;
}

class JournalTest : public testing::ZentilTest {
 public:
  void SetUp() override {
    ZentilTest::SetUp();
    folder_ = std::make_unique<Business>(data_folder());
  }

  const Business& folder() { return *folder_; }
  void UseFolder(const std::string& path) { folder_ = std::make_unique<Business>(path); }
  std::string journal() { return JournalPath(folder().path()); }

  // Saves a paid one-line sale of unit minor units with one payment of tendered, the excess as
  // change, and returns the code SavePaidSale fills into sale.
  std::string Sell(Money unit, Money tendered, const std::string& method = "Cash") {
    Transaction sale;
    SaleLine line;
    line.description = "Goods";
    line.unit_value = unit;
    line.tax_name = "None";
    sale.lines = {line};
    PaymentOutcome outcome;
    outcome.payments.push_back({method, "", tendered, ""});
    outcome.change = tendered - unit;
    EXPECT_TRUE(SavePaidSale(folder(), sale, outcome).ok());
    return sale.code;
  }

  std::string SalePath(const std::string& code) {
    return RecordPath(folder().transactions_path(), code);
  }

  // Fails the test if the check cannot run at all, then returns its findings and counts.
  JournalCheck Verify(const std::string& from = "", const std::string& to = "") {
    JournalCheck check;
    EXPECT_TRUE(VerifyJournal(folder().path(), from, to, &check));
    return check;
  }

 private:
  std::unique_ptr<Business> folder_;
};

TEST_F(JournalTest, StoredMoneyEventsAreChainedEntriesThatVerify) {
  std::string first = Sell(1000, 2000);  // 10.00 paid with 20.00 cash
  std::string second = Sell(250, 250, "Credit");
  // Deleting the second sale adds a third entry with negative amounts, so three entries remain
  // against one stored record.
  ASSERT_TRUE(DeleteTransaction(folder(), second, nullptr, false));

  std::vector<std::string> lines = Lines(ReadFile(journal()));
  ASSERT_EQ(lines.size(), 3u);
  std::optional<JournalEntry> sale = ParseJournalLine(lines[0]);
  ASSERT_TRUE(sale);
  EXPECT_EQ(sale->sequence, 1);
  EXPECT_EQ(sale->event, kEventSale);
  EXPECT_EQ(sale->code, first);
  EXPECT_EQ(sale->amount, 1000);
  EXPECT_EQ(sale->MethodAmount("Cash"), 1000);  // tendered less the change
  EXPECT_EQ(sale->time, "2026-03-05 10:20:30");
  EXPECT_EQ(sale->file_sha256, Sha256Hex(ReadFile(SalePath(first))));
  // The first entry has no previous hash to chain to.
  EXPECT_EQ(sale->previous, "");
  std::optional<JournalEntry> deleted = ParseJournalLine(lines[2]);
  ASSERT_TRUE(deleted);
  EXPECT_EQ(deleted->event, kEventSaleDelete);
  EXPECT_EQ(deleted->amount, -250);
  EXPECT_EQ(deleted->MethodAmount("Credit"), -250);
  EXPECT_EQ(deleted->previous, ParseJournalLine(lines[1])->hash);

  JournalCheck check = Verify();
  EXPECT_TRUE(check.findings.empty()) << Describe(check);
  EXPECT_EQ(check.entries, 3);
  EXPECT_EQ(check.records, 1);
}

// An administrator's edit is journaled as what it changed: the extra
// payment taken, and the total's difference.
TEST_F(JournalTest, AnEditCarriesWhatItChanged) {
  // Pays whatever is due in cash, so after raising the price from 1000 to 1200 the edit entry
  // carries 200 both as amount and as cash.
  class PaysInCash : public EditPaymentCollector {
   public:
    bool CollectPayment(Money due, PaymentOutcome* outcome) override {
      outcome->payments = {{"Cash", "", due, ""}};
      return true;
    }
  } cash;
  std::string code = Sell(1000, 1000);
  Record stored;
  ASSERT_TRUE(stored.Open(folder().transactions_path(), code));
  Transaction sale = ReadTransaction(stored, TaxSettings(), 2);
  stored.Close();
  sale.lines[0].unit_value = 1200;
  ASSERT_EQ(SaveEdits(folder(), sale, cash), SaveEditsResult::kSaved);
  std::vector<std::string> lines = Lines(ReadFile(journal()));
  ASSERT_EQ(lines.size(), 2u);
  std::optional<JournalEntry> edit = ParseJournalLine(lines[1]);
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->event, kEventSaleEdit);
  EXPECT_EQ(edit->amount, 200);
  EXPECT_EQ(edit->MethodAmount("Cash"), 200);
  JournalCheck check = Verify();
  EXPECT_TRUE(check.findings.empty()) << Describe(check);
}

// Each tampering is found and named; the folder verified clean before it.
TEST_F(JournalTest, VerifyNamesEveryTampering) {
  struct Case {
    const char* name;
    std::function<void(JournalTest&, const std::vector<std::string>& codes)> tamper;
    std::set<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"a sale's total edited by hand",
       [](JournalTest& t, const std::vector<std::string>& codes) {
         std::string path = t.SalePath(codes[1]);
         std::string text = ReadFile(path);
         size_t at = text.find("Total=");
         ASSERT_NE(at, std::string::npos);
         // A 9 inserted after Total= changes the file, so its hash no longer matches the last
         // entry for that sale.
         text.insert(at + 6, "9");
         WriteFile(path, text);
       },
       {kFindingRecordChanged}},
      {"a sale file deleted",
       [](JournalTest& t, const std::vector<std::string>& codes) {
         ASSERT_EQ(unlink(t.SalePath(codes[0]).c_str()), 0);
       },
       {kFindingRecordGone}},
      {"a sale file added by hand",
       [](JournalTest& t, const std::vector<std::string>& codes) {
         WriteFile(t.SalePath("99999"), ReadFile(t.SalePath(codes[0])));
       },
       {kFindingRecordUnjournaled}},
      {"a journal entry edited",
       [](JournalTest& t, const std::vector<std::string>&) {
         std::vector<std::string> lines = Lines(ReadFile(t.journal()));
         size_t at = lines[1].find("\t1000\t");
         ASSERT_NE(at, std::string::npos);
         lines[1].replace(at, 6, "\t100\t");
         WriteFile(t.journal(), Joined(lines));
       },
       {kFindingChainBroken}},
      {"two entries swapped",
       [](JournalTest& t, const std::vector<std::string>&) {
         std::vector<std::string> lines = Lines(ReadFile(t.journal()));
         std::swap(lines[1], lines[2]);
         WriteFile(t.journal(), Joined(lines));
       },
       {kFindingChainBroken}},
      {"an entry cut out of the middle",
       [](JournalTest& t, const std::vector<std::string>&) {
         std::vector<std::string> lines = Lines(ReadFile(t.journal()));
         lines.erase(lines.begin() + 1);
         WriteFile(t.journal(), Joined(lines));
       },
       // The cut entry was the only one of its sale, which is now unjournaled.
       {kFindingChainBroken, kFindingSequenceMissing, kFindingRecordUnjournaled}},
      {"the journal cut off in the middle",
       [](JournalTest& t, const std::vector<std::string>&) {
         // Halving the text drops the later sales' entries; only the unjournaled code is expected,
         // so a cut-off last line is not reported as a broken chain.
         std::string text = ReadFile(t.journal());
         WriteFile(t.journal(), text.substr(0, text.size() / 2));
       },
       {kFindingRecordUnjournaled}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseFolder(root() + "/" + c.name);
    std::vector<std::string> codes = {Sell(500, 500), Sell(1000, 1000), Sell(700, 1000),
                                      Sell(300, 300)};
    ASSERT_TRUE(Verify().findings.empty()) << Describe(Verify());
    c.tamper(*this, codes);
    JournalCheck check = Verify();
    EXPECT_EQ(Codes(check), c.expected) << Describe(check);
  }
}

TEST_F(JournalTest, VerifyReportsOnlyTheDaysAsked) {
  Sell(500, 500);
  // Moving the clock a day on puts the second sale in a later day; its hand edit is found only
  // when that day is asked for.
  clock().Set(testing::MakeLocalTime(2026, 3, 6, 9));
  std::string later = Sell(600, 600);
  std::string text = ReadFile(SalePath(later));
  WriteFile(SalePath(later), text + "Note=changed\n");
  EXPECT_EQ(Codes(Verify("2026-03-06", "2026-03-06")),
            std::set<std::string>{kFindingRecordChanged});
  EXPECT_TRUE(Verify("2026-03-05", "2026-03-05").findings.empty());
}

// A kill between a record and its entry: the next start writes the entry,
// marked as written on recovery; a change that never happened writes none.
TEST_F(JournalTest, RecoveryWritesTheEntryOfAChangeThatHappened) {
  std::string code = Sell(400, 400);
  {
    Record record;
    ASSERT_TRUE(record.Open(folder().transactions_path(), code));
    // The marker is begun with the old record and no new one, and the record is then removed
    // without the entry being written.
    PendingJournalEntry pending =
        BeginTransactionEntry(folder(), kEventSaleDelete, code, "", &record, nullptr);
    record.Close();
    ASSERT_TRUE(Record::Remove(folder().transactions_path(), code));
    // The process ends here: the marker stays.
  }
  {
    Record record;
    record.SetText("Total", "1");
    // A marker for a sale whose record is never stored; recovery must write nothing for it.
    PendingJournalEntry pending =
        BeginTransactionEntry(folder(), kEventSale, "10077", "", nullptr, &record);
    // Killed before the record was stored.
  }
  // Before recovery the deleted sale's file is gone while the journal still ends at its sale
  // entry.
  EXPECT_EQ(Codes(Verify()), std::set<std::string>{kFindingRecordGone});
  EXPECT_EQ(RecoverJournal(data_folder()), 1);
  EXPECT_EQ(RecoverJournal(data_folder()), 0);  // the markers are gone
  std::vector<std::string> lines = Lines(ReadFile(journal()));
  ASSERT_EQ(lines.size(), 2u);
  std::optional<JournalEntry> recovered = ParseJournalLine(lines[1]);
  ASSERT_TRUE(recovered);
  EXPECT_EQ(recovered->event, kEventSaleDelete);
  // The recovered delete carries the negated sale amount and a recovered detail.
  EXPECT_EQ(recovered->amount, -400);
  EXPECT_EQ(recovered->Detail(kDetailRecovered), "1");
  JournalCheck check = Verify();
  EXPECT_TRUE(check.findings.empty()) << Describe(check);
}

// A folder used before it had a journal: the first start adopts what is
// stored, once; the adopted records then verify like any other and move no
// money in a report.
TEST_F(JournalTest, AFolderWithoutAJournalAdoptsItsStoredRecordsOnce) {
  // With journal writes off the sale is stored without an entry, so it shows as unjournaled.
  SetJournalWrites(false);
  std::string old_sale = Sell(500, 500);
  SetJournalWrites(true);
  EXPECT_EQ(Codes(Verify()), std::set<std::string>{kFindingRecordUnjournaled});
  unlink(journal().c_str());  // never begun
  // Recovery runs twice but adopts the stored sale only once, giving one adopted entry.
  RecoverJournal(data_folder());
  RecoverJournal(data_folder());
  std::vector<std::string> lines = Lines(ReadFile(journal()));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(ParseJournalLine(lines[0])->event, kEventSaleAdopted);
  EXPECT_EQ(ParseJournalLine(lines[0])->code, old_sale);
  Sell(700, 700);
  JournalCheck check = Verify();
  EXPECT_TRUE(check.findings.empty()) << Describe(check);
  JournalSinceClose since;
  ASSERT_TRUE(ReadJournalSinceLastClose(data_folder(), &since));
  // Both the adopted entry and the new sale count since the last close.
  EXPECT_EQ(since.entries.size(), 2u);
}

TEST_F(JournalTest, ATornLastEntryIsCutBackWithALogLine) {
  Sell(500, 500);
  std::string whole = ReadFile(journal());
  // Appends half of a second line with no newline, as a write cut off mid-line; the next append
  // cuts it away and takes sequence 2 itself.
  WriteFile(journal(), whole + "2\t2026-03-05 10:2");
  std::string code = Sell(600, 600);
  std::vector<std::string> lines = Lines(ReadFile(journal()));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(ParseJournalLine(lines[1])->sequence, 2);
  EXPECT_EQ(ParseJournalLine(lines[1])->code, code);
  EXPECT_TRUE(Verify().findings.empty());
  // The cut is recorded in the activity log of the test clock's day.
  std::string log = ReadFile(LogFolder() + "/2026-03-05 Zentil Point of Sale Software Log.txt");
  EXPECT_NE(log.find("Journal: a torn last entry"), std::string::npos) << log;
}

TEST_F(JournalTest, TwoTillsAppendingAtOnceMakeOneChain) {
  SetDurableWrites(false);
  constexpr int kEntriesPerTill = 200;
  // Two forked children append 200 pay-ins each to the same folder; one unbroken chain of 400
  // ending at sequence 400 shows their appends were ordered across processes.
  pid_t children[2];
  for (pid_t& child : children) {
    child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      bool ok = true;
      for (int i = 0; i < kEntriesPerTill; ++i) {
        JournalEntry entry;
        entry.event = kEventPaidIn;
        entry.methods = {{"Cash", 100}};
        entry.detail = {{kDetailReason, "till " + std::to_string(getpid())}};
        // The append comes before && ok, so every append still runs after a failure.
        ok = AppendJournalEntry(data_folder(), entry) && ok;
      }
      // _exit skips atexit handlers and stdio flushing, so the child does not run the parent's
      // test framework cleanup; its exit code tells whether every append succeeded.
      _exit(ok ? 0 : 1);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  JournalCheck check = Verify();
  EXPECT_EQ(check.entries, 2 * kEntriesPerTill);
  EXPECT_TRUE(check.findings.empty()) << Describe(check);
  JournalSinceClose since;
  ASSERT_TRUE(ReadJournalSinceLastClose(data_folder(), &since));
  ASSERT_EQ(since.entries.size(), 2u * kEntriesPerTill);
  EXPECT_EQ(since.entries.back().sequence, 2 * kEntriesPerTill);
}

// A method name and a detail full of tabs, semicolons, equals signs, percent signs and newlines
// must survive a format and parse round trip, with no raw newline in the line.
TEST_F(JournalTest, EntryLinesKeepAnyTextAndRefuseBrokenOnes) {
  JournalEntry entry;
  entry.sequence = 7;
  entry.event = kEventPaidOut;
  entry.methods = {{"Cash;=%", -250}};
  entry.detail = {{kDetailReason, "milk\tand = bread;\n100%"}};
  std::string line = FormatJournalLine(entry);
  EXPECT_EQ(line.find('\n'), std::string::npos);
  std::optional<JournalEntry> read = ParseJournalLine(line);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->methods, entry.methods);
  EXPECT_EQ(read->Detail(kDetailReason), "milk\tand = bread;\n100%");
  // The line's own hash field matches the rest of its content.
  EXPECT_TRUE(HashMatches(line));
  // Half a line, or a line with an extra leading character, is refused.
  EXPECT_FALSE(ParseJournalLine(line.substr(0, line.size() / 2)));
  EXPECT_FALSE(ParseJournalLine("x" + line));
}

}  // namespace
}  // namespace zentil
