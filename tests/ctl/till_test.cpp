// Drives the real `zentilctl till` through whole sales on a temporary data
// folder.
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/gift_card.h"
#include "catalogue/item_record.h"
#include "log/activity_log.h"
#include "money/business.h"
#include "money/tax_settings.h"
#include "people/password.h"
#include "people/staff.h"
#include "sales/transaction_record.h"
#include "sales/transaction_store.h"
#include "store/record.h"
#include "store/record_enumerator.h"
#include "store/table.h"
#include "support/program_run.h"
#include "support/test_business.h"
#include "support/test_env.h"

namespace zentil {
namespace {

using testing::WriteFile;

using TillRun = testing::ProgramRun;

// Fixture whose data folder holds one salesperson with the password "secret" and one catalogue
// item ABC, so each test can drive the till program with a script. Tests pass staff_ as --staff
// and Password("secret") to log on.
class TillTest : public testing::ZentilTest {
 protected:
  void SetUp() override {
    ZentilTest::SetUp();
    testing::UseQuickPasswordHashes(data_folder());
    Business folder(data_folder());  // first-run settings: US dollars
    Record staff;
    // New() gives the salesperson a fresh key, which is read back into staff_ only after Flush().
    staff.New(TablePath(data_folder(), kStaffTable));
    staff.SetText(kStaffFirstNameField, "Sam");
    staff.SetText(kStaffLastNameField, "Clerk");
    // Salesperson level; the till's title line later shows this record as "Sam Clerk".
    staff.SetInt(kStaffPrivilegesField, kSalespersonLevel);
    SetStaffPassword(staff, "secret", kMinPasswordHashIterations);
    staff.Flush();
    staff_ = staff.key();
    Record item;
    item.OpenOrNew(ItemsTablePath(data_folder()), "ABC");
    item.SetText(kItemDescriptionField, "Widget");
    // Values are whole cents: 1999 is shown by the till as $19.99, and two of them total $39.98.
    item.SetInt64(kItemValueField, 1999);
    // Tax rate 1 is the one the till prints as "None" in each row's tax column.
    item.SetInt(kItemTaxRateField, 1);
    item.Flush();
  }
  void TearDown() override { ZentilTest::TearDown(); }

  // Runs `zentilctl --folder F till ARGS` with `script` on standard input.
  TillRun Till(const std::string& args, const std::string& script) {
    // The folder is wrapped in single quotes because the whole string runs through a shell, which
    // also lets Password() add a descriptor redirection.
    TillRun run = testing::RunZentilctl("--folder '" + data_folder() + "' till " + args, script);
    // Any stderr output is echoed, so a failing expectation also shows what the till reported.
    if (!run.err.empty()) std::fprintf(stderr, "zentilctl till stderr:\n%s", run.err.c_str());
    // A status of -1 is taken as the program not ending normally. The next two checks fail the
    // test on any sanitizer or undefined-behaviour report, even when the exit status is as
    // expected.
    EXPECT_NE(run.status, -1) << "zentilctl till died: " << run.err;
    EXPECT_EQ(run.err.find("runtime error"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Sanitizer"), std::string::npos) << run.err;
    return run;
  }

  // The password reaches the till on descriptor 3, never on its command line.
  std::string Password(const std::string& password) {
    // The file sits under root(), not the data folder, so it never shows up among the business
    // records.
    std::string file = root() + "/till-password.txt";
    WriteFile(file, password + "\n");
    // Returns a shell fragment with a leading space so it can be appended straight after "--staff
    // KEY". The redirection opens the file on descriptor 3 for the till only.
    return " --password-fd 3 3<'" + file + "'";
  }

  // A draft record written field by field, as a hand or a damaged disk may
  // leave one: a widget line, then `more` fields.
  void PutDraft(const std::string& code,
                const std::vector<std::pair<std::string, std::string>>& more = {}) {
    // NewWithKey stores the draft under the given code, so a test can refer to "DFT7" by name.
    Record draft;
    draft.NewWithKey(Business(data_folder()).drafts_path(), code);
    // The base fields describe one line: ABC, quantity 1, at 1999 cents.
    for (const auto& [name, value] :
         std::vector<std::pair<std::string, std::string>>{{"Status", "2"},
                                                          {"ItemCount", "1"},
                                                          {"Item1Code", "ABC"},
                                                          {"Item1Description", "Widget"},
                                                          {"Item1Qty", "1"},
                                                          {"Item1UnitValue", "1999"},
                                                          {"Item1TaxName", "None"},
                                                          {"Item1DiscountType", "1"}}) {
      draft.SetText(name, value);
    }
    // `more` is applied after the base fields, so a pair with the same name replaces one of them.
    // DFT5 below overrides Item1Qty with 1e300 this way.
    for (const auto& [name, value] : more) draft.SetText(name, value);
    // ASSERT in a void helper ends only this helper, not the calling test.
    ASSERT_TRUE(draft.Flush().ok());
  }

  // Sorted keys of every record in a table, so comparisons do not depend on the order the
  // enumerator walks the files.
  std::vector<std::string> Keys(const std::string& table) {
    std::vector<std::string> keys;
    Record record;
    for (RecordEnumerator walk(table, record); walk.Next();) keys.push_back(record.key());
    std::sort(keys.begin(), keys.end());
    return keys;
  }

  std::string staff_;
};

// An opened draft stays stored until the sale is paid, saved as a draft
// again or voided by the salesperson; an end of the till's input (as a kill
// or a crash) leaves it as it was.
TEST_F(TillTest, AnOpenedDraftStaysUntilPaidSavedAgainOrVoided) {
  // One scripted run: its label, the till's input, and which drafts and sales must be stored
  // afterwards. DFT8 is added to drafts_after by the loop rather than listed in each case.
  struct Case {
    const char* what;
    const char* script;
    std::vector<std::string> drafts_after;
    std::vector<std::string> sales_after;
  };
  // Each "answer" line comes before the command whose question it answers. "Save Draft" stores the
  // sale under a new key, which is why DFT2 appears in place of DFT7. The paid sale gets number
  // 10000.
  const Case cases[] = {
      {"end of input", "open-draft DFT7\n", {"DFT7"}, {}},
      {"end of input after a change", "open-draft DFT7\nadd ABC\n", {"DFT7"}, {}},
      {"paid", "open-draft DFT7\npay\ntender Cash 19.99\nrecord\n", {}, {"10000"}},
      {"saved as a draft again", "open-draft DFT7\nanswer Save Draft\ndraft\n", {"DFT2"}, {}},
      {"voided", "open-draft DFT7\nanswer Void transaction\nnew\n", {}, {}},
      {"void declined", "open-draft DFT7\nanswer Cancel\nnew\n", {"DFT7"}, {}},
      {"another draft opened over it",
       "open-draft DFT7\nanswer Void transaction\nopen-draft DFT8\n",
       {"DFT8"},
       {}},
      {"opened again", "open-draft DFT7\nanswer Void transaction\nopen-draft DFT7\n", {"DFT7"}, {}},
  };
  const Business folder(data_folder());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Drafts, sales and the misc Transaction.dat record are removed before each case, so every
    // case starts from the same state. Each case can then expect its sale to be 10000.
    std::filesystem::remove_all(folder.drafts_path());
    std::filesystem::remove_all(folder.transactions_path());
    std::filesystem::remove_all(TablePath(data_folder(), kMiscTable) + "/Transaction.dat");
    PutDraft("DFT7");
    PutDraft("DFT8");
    std::vector<std::string> drafts = c.drafts_after;
    // DFT8 is untouched in every case except the one that opens it, where it is already in
    // drafts_after.
    if (std::string(c.what) != "another draft opened over it") drafts.push_back("DFT8");
    std::sort(drafts.begin(), drafts.end());
    TillRun run = Till("--staff " + staff_ + Password("secret"), c.script);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(Keys(folder.drafts_path()), drafts);
    EXPECT_EQ(Keys(folder.transactions_path()), c.sales_after);
    Record kept;
    // Whenever DFT7 survives, its stored line count must still be 1. In the "add ABC" case this
    // shows the added line never reached the stored draft.
    if (kept.Open(folder.drafts_path(), "DFT7")) {
      EXPECT_EQ(kept.GetText("ItemCount"), "1") << "the draft changed while it was open";
    }
  }
}

// A damaged draft: a percentage coupon of 10^12 units is worked out without a
// step per unit, and a draft holding what no sale can is left in place with
// a message. The till runs under a memory limit so a per-unit list fails.
TEST_F(TillTest, ADamagedDraftOpensAtOnceOrStaysWithAMessage) {
  // DFT4 gets a second line: a coupon with quantity 1e12 and a discount of 10.
  PutDraft("DFT4", {{"ItemCount", "2"},
                    {"Item2Code", "TENOFF"},
                    {"Item2Description", "Ten off"},
                    {"Item2Type", "COUPON"},
                    {"Item2Qty", "1e12"},
                    {"Item2Discount", "10"},
                    {"Item2DiscountType", "1"}});
  // The quantity of 1e300 replaces the base Item1Qty, giving a draft the till must refuse.
  PutDraft("DFT5", {{"Item1Qty", "1e300"}});
  // The address sanitizer reserves far more address space than any limit
  // that would catch a runaway allocation, so sanitized builds run unlimited.
  std::string limit = "ulimit -v 1000000; ";
#if defined(__SANITIZE_ADDRESS__)
  limit.clear();
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  limit.clear();
#endif
#endif
  // The program path comes from the environment, because this test builds its own shell command to
  // put the memory limit and a 120-second timeout in front of it. ulimit -v counts kilobytes, so
  // the limit is about a gigabyte.
  const char* program = std::getenv("ZENTILCTL");
  ASSERT_NE(program, nullptr);
  TillRun run =
      testing::RunCommand(limit + "timeout 120 " + program + " --folder '" + data_folder() +
                              "' till --staff " + staff_ + Password("secret"),
                          "open-draft DFT4\n"
                          "answer Void transaction\n"
                          "open-draft DFT5\n"
                          "show\n");
  EXPECT_EQ(run.status, 1) << run.err;  // the refused open-draft
  EXPECT_NE(run.out.find("! Open Draft | The draft DFT5 could not be read, so it was not opened. "
                         "It is kept among the drafts as it is.\n"),
            std::string::npos)
      << run.out;
  // DFT4's coupon line is still shown after the refused open of DFT5. The refused open did not
  // replace the sale on screen.
  EXPECT_NE(run.out.find("\tTENOFF\tTen off\t"), std::string::npos) << "DFT4 stays on screen:\n"
                                                                    << run.out;
  const Business folder(data_folder());
  // Neither draft is removed: DFT4 was only shown, and DFT5 was refused.
  EXPECT_EQ(Keys(folder.drafts_path()), (std::vector<std::string>{"DFT4", "DFT5"}));
}

TEST_F(TillTest, AWholeSaleWithAGiftCardAndChange) {
  Record settings;
  // Gift cards are enabled through the AllowGiftCards field of the misc table's transaction record
  // before the till starts.
  settings.OpenOrNew(TablePath(data_folder(), kMiscTable), kTransactionRecord);
  settings.SetText("AllowGiftCards", "1");
  settings.Flush();
  // Card G1 holds 500 cents, $5.00, which is less than the 30.00 tendered below.
  ASSERT_TRUE(IssueGiftCard(data_folder(), "G1", 500));

  // The lowercase "abc" is found as ABC, since both adds land on one row of quantity 2. Totals: 2
  // × 19.99 = 39.98, plus 2.50 = 42.48, plus 1.00 shipping = 43.48. The card covers 5.00 after
  // "Apply", and cash 40.00 makes 45.00, leaving 1.52 change. The last 1.00 of cash is refused as
  // overpayment.
  TillRun run = Till("--staff " + staff_ + Password("secret"),
                     "add abc\n"
                     "add ABC\n"
                     "add NOPE\n"
                     "manual M1;Hand made;1;2.50;0;None\n"
                     "manual M1;Other;1;2.50;0;None\n"
                     "qty 1 x\n"
                     "shipping 1.00\n"
                     "pay\n"
                     "answer Apply\n"
                     "tender Gift Card 30.00 G1\n"
                     "tender Cash 40.00\n"
                     "tender Cash 1.00\n"
                     "show\n"
                     "record\n"
                     "show\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "> No item with code 'NOPE' could be found in the items list\n"
            "! Error adding manual item | An item with the same code, but different description, "
            "already exists in the current transaction.\n"
            "> Please enter a valid new quantity.\n"
            "? Insufficient Funds | This gift card only has $5.00. Apply this amount to the "
            "purchase? | Apply | No | Cancel\n"
            "> Overpayment not allowed.\n"
            "title\tNew Transaction\n"
            "salesperson\tSam Clerk\n"
            "row\t1\t\t2\tABC\tWidget\t$19.99\t0.00%\tNone\t$39.98\n"
            "row\t2\t\t1\tM1\tHand made\t$2.50\t0.00%\tNone\t$2.50\n"
            "total\tSubtotal: \t$42.48\n"
            "total\tShipping:\t$1.00\n"
            "total\tTotal: \t$43.48\n"
            "tendered\tGift Card (Ref: G1)\t$5.00\n"
            "tendered\tCash\t$40.00\n"
            "due\t$0.00\n"
            "method\tCash\n"
            "suggested\t$0.00\n"
            "title\tEdit Transaction [10000]\n"
            "salesperson\tSam Clerk\n"
            "row\t1\t\t2\tABC\tWidget\t$19.99\t0.00%\tNone\t$39.98\n"
            "row\t2\t\t1\tM1\tHand made\t$2.50\t0.00%\tNone\t$2.50\n"
            "total\tSubtotal: \t$42.48\n"
            "total\tShipping:\t$1.00\n"
            "total\tTotal: \t$43.48\n"
            "payment\tGift Card (Ref: G1)\t$5.00\n"
            "payment\tCash\t$40.00\n"
            "payment\tChange Given\t$1.52\n");
  // Applying the card took its whole 500-cent balance.
  EXPECT_EQ(GiftCardBalance(data_folder(), "G1"), 0);
  Record sale;
  ASSERT_TRUE(sale.Open(TablePath(data_folder(), kTransactionsTable), "10000"));
  EXPECT_EQ(sale.GetText("PaymentMethod1"), "Gift Card");
  EXPECT_EQ(sale.GetText("PaymentRef1"), "G1");
  // ChangeGiven is stored in cents: 45.00 tendered − 43.48 total = 1.52.
  EXPECT_EQ(sale.GetInt64("ChangeGiven"), 152);
}

TEST_F(TillTest, CashRoundingAndCancelledPayment) {
  // The options record is read and written with its own cipher key.
  Record options(OptionsRecordCipherKey());
  options.OpenOrNew(TablePath(data_folder(), kMiscTable), kOptionsRecord);
  options.SetInt("RoundingType", 2);
  options.SetInt("RoundingInterval", 0);
  options.SetInt("RoundingRule", 0);
  options.Flush();
  // With these rounding settings, 19.99 due is suggested as 20.00 in cash. Switching the method to
  // Credit raises the "Update Amount" question, answered by the queued line. The first "cancel"
  // finds no queued answer. The second cancel is answered "Remove Payments". Paying 20.00 cash is
  // then booked as 19.99 plus 0.01 rounding with no change.
  TillRun run = Till("--staff " + staff_ + Password("secret"),
                     "add ABC\n"
                     "pay\n"
                     "show\n"
                     "answer Yes, Update Amount\n"
                     "method Credit\n"
                     "tender Credit 10.00\n"
                     "cancel\n"
                     "answer Remove Payments\n"
                     "cancel\n"
                     "pay\n"
                     "tender Cash 20.00\n"
                     "record\n"
                     "show\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "title\tNew Transaction\n"
            "salesperson\tSam Clerk\n"
            "row\t1\t\t1\tABC\tWidget\t$19.99\t0.00%\tNone\t$19.99\n"
            "total\tTotal: \t$19.99\n"
            "due\t$19.99\n"
            "method\tCash\n"
            "suggested\t$20.00\n"
            "? Update Amount? | Do you want to adjust the payment amount from $20.00 to $19.99? | "
            "Yes, Update Amount | No\n"
            "? Cancel Payments | Do you want to cancel the payment(s)?\\r\\n\\r\\nNote that credit "
            "card payments will not be refunded automatically. | Remove Payments | No\n"
            "? Cancel Payments | Do you want to cancel the payment(s)?\\r\\n\\r\\nNote that credit "
            "card payments will not be refunded automatically. | Remove Payments | No\n"
            "title\tEdit Transaction [10000]\n"
            "salesperson\tSam Clerk\n"
            "row\t1\t\t1\tABC\tWidget\t$19.99\t0.00%\tNone\t$19.99\n"
            "total\tTotal: \t$19.99\n"
            "payment\tCash\t$20.00\n"
            "payment\tRounding\t$0.01\n"
            "payment\tChange Given\t$0.00\n");
}

TEST_F(TillTest, LogonAndRefusedLines) {
  // A wrong password gives status 1 and one message, and no script line runs.
  TillRun wrong = Till("--staff " + staff_ + Password("nope"), "add ABC\n");
  EXPECT_EQ(wrong.status, 1);
  EXPECT_EQ(wrong.out, "> Please enter correct password.\n");

  // The environment is the other way in; the command line is refused.
  setenv("ZENTIL_TILL_PASSWORD", "secret", 1);
  // With no descriptor given, the password comes from ZENTIL_TILL_PASSWORD. The variable is
  // cleared straight after, so later runs do not inherit it.
  TillRun from_env = Till("--staff " + staff_, "show\n");
  unsetenv("ZENTIL_TILL_PASSWORD");
  EXPECT_EQ(from_env.status, 0);
  EXPECT_EQ(from_env.out, "title\tNew Transaction\nsalesperson\tSam Clerk\n");
  // --password on the command line is a usage error: status 2 and nothing on stdout.
  TillRun on_argv = Till("--staff " + staff_ + " --password secret", "show\n");
  EXPECT_EQ(on_argv.status, 2);
  EXPECT_EQ(on_argv.out, "");

  // No arguments at all is also a usage error (status 2).
  TillRun usage = Till("", "");
  EXPECT_EQ(usage.status, 2);

  // Lines that cannot run are reported on stderr and make the exit status 1;
  // the rest still run.
  TillRun mixed = Till("--staff " + staff_ + Password("secret"),
                       "fly away\n"
                       "record\n"
                       "logoff\n"
                       "add ABC\n"
                       "logon " +
                           staff_ +
                           " secret\n"
                           "add ABC\n"
                           "show\n");
  EXPECT_EQ(mixed.status, 1);
  EXPECT_EQ(mixed.out,
            "title\tNew Transaction\n"
            "salesperson\tSam Clerk\n"
            "row\t1\t\t1\tABC\tWidget\t$19.99\t0.00%\tNone\t$19.99\n"
            "total\tTotal: \t$19.99\n");
  EXPECT_NE(mixed.err.find("zentilctl: till: unknown command \"fly\""), std::string::npos)
      << mixed.err;
  EXPECT_NE(mixed.err.find("zentilctl: till: \"record\" needs an open payment (pay)"),
            std::string::npos)
      << mixed.err;
}

// Refunds of sale 10000 (W1 x3 at 5.00, W2 x1 at 7.55, shipping 4.00), rung
// up through the till's refund commands.
struct RefundCase {
  const char* name;
  std::string script;
  // What the till asked, told and refused ("?", "!" and ">" lines), in order.
  std::vector<std::string> prompts;
  // Each stored refund: "RFD1 of 10000: W1 x1 shipping 400".
  std::vector<std::string> refunds;
  // The activity log's lines on refunding more than the sale has left.
  std::vector<std::string> logged;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const RefundCase& c, std::ostream* os) { *os << c.name; }

class TillRefundTest : public TillTest, public ::testing::WithParamInterface<RefundCase> {
 protected:
  void SetUp() override {
    // Each case starts from sale 10000: W1 at 500 × 3 = 15.00, W2 at 7.55 and 4.00 shipping, 26.55
    // in all. It is recorded with no tender given.
    TillTest::SetUp();
    AddItem("W1", "Widget", 500);
    AddItem("W2", "Gadget", 755);
    TillRun sale = Till("--staff " + staff_ + Password("secret"),
                        "add W1\nqty 1 3\nadd W2\nshipping 4.00\npay\nrecord\n");
    ASSERT_EQ(sale.status, 0) << sale.err;
  }

  void AddItem(const std::string& code, const std::string& description, Money value) {
    Record item;
    item.OpenOrNew(ItemsTablePath(data_folder()), code);
    item.SetText(kItemDescriptionField, description);
    item.SetInt64(kItemValueField, value);
    item.SetInt(kItemTaxRateField, 1);
    ASSERT_TRUE(item.Flush().ok());
  }

  // Reads RFD1, RFD2, ... in turn and stops at the first key that does not open. Each refund
  // becomes one line such as "RFD2 of 10000: W1 x1".
  std::vector<std::string> StoredRefunds() {
    std::vector<std::string> refunds;
    TaxSettings taxes = LoadTaxSettings(data_folder());
    for (int n = 1;; ++n) {
      Record record;
      if (!record.Open(TablePath(data_folder(), kRefundsTable), "RFD" + std::to_string(n))) break;
      Transaction refund = ReadTransaction(record, taxes, 2);
      std::string text = record.key() + " of " + record.GetText(kOriginalTranKeyField) + ":";
      for (const SaleLine& line : refund.lines) {
        char quantity[32];
        // %g prints a whole quantity such as 1.0 as "1", matching the expected strings.
        std::snprintf(quantity, sizeof quantity, "%g", line.quantity);
        text += " " + line.code + " x" + quantity;
      }
      // Shipping is in cents, so the 4.00 refunded shows as "shipping 400". A refund without
      // shipping leaves the part out.
      if (refund.shipping != 0) text += " shipping " + std::to_string(refund.shipping);
      refunds.push_back(text);
    }
    return refunds;
  }

  // The log lines holding `part`, without their time.
  static std::vector<std::string> LoggedLines(const std::string& part) {
    std::vector<std::string> lines;
    // Every file in the log folder is searched. Lines end in CRLF, and a final line without one
    // runs to the end of the text.
    for (const auto& file : std::filesystem::directory_iterator(LogFolder())) {
      std::string text = testing::ReadFile(file.path().string());
      size_t start = 0;
      while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // The first nine characters, the time, are dropped so expected lines need no clock value.
        if (line.find(part) != std::string::npos) lines.push_back(line.substr(9));
        start = end + 2;
      }
    }
    return lines;
  }
};

TEST_P(TillRefundTest, NeverMoreThanTheSaleHasLeftUnasked) {
  const RefundCase& c = GetParam();
  TillRun run = Till("--staff " + staff_ + Password("secret"), c.script);
  EXPECT_EQ(run.status, 0) << run.err;
  std::vector<std::string> prompts;
  size_t start = 0;
  while (start < run.out.size()) {
    size_t end = run.out.find('\n', start);
    std::string line = run.out.substr(start, end - start);
    // Only question ("?"), message ("!") and refusal (">") lines are kept, in output order. The
    // screen dumps are ignored.
    if (!line.empty() && (line[0] == '?' || line[0] == '!' || line[0] == '>')) {
      prompts.push_back(line);
    }
    start = end + 1;
  }
  EXPECT_EQ(prompts, c.prompts);
  EXPECT_EQ(StoredRefunds(), c.refunds);
  EXPECT_EQ(LoggedLines("Refunding more than the sale has left."), c.logged);
}

// Pays the refund on screen back in cash and starts the next one.
const std::string kProcess = "refund process\nrecord\nrefund new\n";
// The queued "Delete" answers the confirmation for removing row 2 (W2). That leaves only row 1,
// W1, and the shipping in the refund.
const std::string kDeleteRow2 = "answer Delete\nrefund delete 2\n";
const std::string kConfirmDelete =
    "? Confirm Delete | Are you sure you want to remove the item from the transaction? | "
    "Delete | Cancel";
// W1 x1 with the shipping, then W1 x1 alone.
const std::string kTwoPartials = "refund sale 10000\nrefund qty 1 1\n" + kDeleteRow2 + kProcess +
                                 "refund sale 10000\nrefund qty 1 1\n" + kDeleteRow2 + kProcess;
const std::string kPartlyRefundedW1 =
    "! Refund Item | The item '(W1) Widget' was previously partially refunded in the refund(s): "
    "RFD1.\\nOnly the remaining quantity will be shown.";
const std::string kShippingAgain =
    "? Refund Shipping | The shipping was previously fully refunded in the refund(s): RFD1.\\nDo "
    "you wish to refund the shipping again? | Yes | No";
const std::vector<std::string> kTwoPartialsPrompts = {kConfirmDelete, kPartlyRefundedW1,
                                                      kShippingAgain, kConfirmDelete};
const std::vector<std::string> kTwoPartialsStored = {"RFD1 of 10000: W1 x1 shipping 400",
                                                     "RFD2 of 10000: W1 x1"};
const std::string kRaiseW1Question =
    "? Refund Item | The item '(W1) Widget' was previously partially refunded in the refund(s): "
    "RFD1,RFD2.\\nOnly 1 of the 3 sold is left to refund. Do you wish to refund the item again? | "
    "Yes | No";
const std::string kPartlyRefundedW1Twice =
    "! Refund Item | The item '(W1) Widget' was previously partially refunded in the refund(s): "
    "RFD1,RFD2.\\nOnly the remaining quantity will be shown.";

// Both vectors are taken by value, so the shared prompt lists are never changed.
std::vector<std::string> Plus(std::vector<std::string> first, std::vector<std::string> more) {
  first.insert(first.end(), more.begin(), more.end());
  return first;
}

// "RaisingToTheSoldQuantity..." asks for 3 when 1 is left. Without an answer the line keeps 1.
// With "Yes" queued after "refund sale" (so it skips the shipping question), 3 are stored and
// logged. In "ShippingTwice..." the two queued answers are used in order: No to W2 again, Yes to
// shipping again. A negative quantity is refused and the whole sale is refunded.
INSTANTIATE_TEST_SUITE_P(
    Cases, TillRefundTest,
    ::testing::Values(
        RefundCase{"Partial",
                   "refund sale 10000\nrefund qty 1 1\n" + kDeleteRow2 + kProcess,
                   {kConfirmDelete},
                   {"RFD1 of 10000: W1 x1 shipping 400"},
                   {}},
        RefundCase{"SecondPartialShowsTheRemainderAndAsksAboutTheShipping",
                   kTwoPartials,
                   kTwoPartialsPrompts,
                   kTwoPartialsStored,
                   {}},
        RefundCase{"RaisingToTheSoldQuantityAskedNoKeepsTheRemainder",
                   kTwoPartials + "refund sale 10000\nrefund qty 1 3\n" + kDeleteRow2 + kProcess,
                   Plus(kTwoPartialsPrompts,
                        {kPartlyRefundedW1Twice, kShippingAgain, kRaiseW1Question, kConfirmDelete}),
                   Plus(kTwoPartialsStored, {"RFD3 of 10000: W1 x1"}),
                   {}},
        RefundCase{"RaisingToTheSoldQuantityYesIsLogged",
                   kTwoPartials + "refund sale 10000\nanswer Yes\nrefund qty 1 3\n" + kDeleteRow2 +
                       kProcess,
                   Plus(kTwoPartialsPrompts,
                        {kPartlyRefundedW1Twice, kShippingAgain, kRaiseW1Question, kConfirmDelete}),
                   Plus(kTwoPartialsStored, {"RFD3 of 10000: W1 x3"}),
                   {"Refunding more than the sale has left. Transaction: 10000; Item code: W1; "
                    "Quantity: 3; Left: 1; Earlier refunds: RFD1,RFD2"}},
        RefundCase{"ShippingTwiceAskedYesIsLogged",
                   "refund select 10000 2 shipping\n" + kProcess +
                       "answer No\nanswer Yes\nrefund sale 10000\n" + kProcess,
                   {"? Refund Item | The item '(W2) Gadget' was previously fully refunded in the "
                    "refund(s): RFD1.\\nDo you wish to refund the item again? | Yes | No",
                    kShippingAgain},
                   {"RFD1 of 10000: W2 x1 shipping 400", "RFD2 of 10000: W1 x3 shipping 400"},
                   {"Refunding more than the sale has left. Transaction: 10000; Shipping: $4.00; "
                    "Earlier refunds: RFD1"}},
        RefundCase{"CatalogueLineOnABoundRefundBeyondTheSoldQuantity",
                   "refund select 10000 2\nrefund item W2\nanswer Yes\nrefund item W2\n" + kProcess,
                   {"? Refund Item | The item '(W2) Gadget' was sold with a quantity of 1 in the "
                    "transaction 10000.\\nDo you wish to refund more than was sold? | Yes | No",
                    "? Refund Item | The item '(W2) Gadget' was sold with a quantity of 1 in the "
                    "transaction 10000.\\nDo you wish to refund more than was sold? | Yes | No"},
                   {"RFD1 of 10000: W2 x2"},
                   {"Refunding more than the sale has left. Transaction: 10000; Item code: W2; "
                    "Quantity: 2; Left: 1"}},
        RefundCase{"NegativeQuantityRefused",
                   "refund sale 10000\nrefund qty 1 -1\n" + kProcess,
                   {"> Please enter a valid new quantity."},
                   {"RFD1 of 10000: W1 x3 W2 x1 shipping 400"},
                   {}}),
    [](const ::testing::TestParamInfo<RefundCase>& info) { return std::string(info.param.name); });

// A day headless: the till sells and pays in and out, zentilctl closes the
// day with the cash counted, the journal verifies, and a record edited by
// hand afterwards is named.
TEST_F(TillTest, ADayIsSoldThroughClosedAndVerifiedHeadless) {
  // The sale tenders 20.00 for 19.99. The zero paid-out is refused, so only the 50.00 in and 2.50
  // out count.
  TillRun till = Till("--staff " + staff_ + Password("secret"),
                      "paid-in 50.00 float\n"
                      "add ABC\npay\ntender Cash 20.00\nrecord\n"
                      "paid-out 2.50 stamps\n"
                      "no-sale change for the bank\n"
                      "paid-out 0 nothing\n");
  EXPECT_EQ(till.status, 0) << till.out;
  EXPECT_NE(till.out.find("Paid In $50.00"), std::string::npos) << till.out;
  EXPECT_NE(till.out.find("> Enter the amount, more than zero."), std::string::npos) << till.out;
  // Expected cash is 50.00 + 19.99 − 2.50 = 67.49. The coins and notes counted below add to 50 +
  // 10 + 5 + 2 + 0.50 = 67.50, hence the 0.01 difference.
  const std::string folder = "--folder '" + data_folder() + "' ";
  testing::ProgramRun z = testing::RunZentilctl(
      folder +
      "close-day --count 50.00=1 --count 10.00=1 --count 5.00=1 --count 2.00=1 --count "
      "0.50=1 --pdf '" +
      root() + "/z.pdf' --escpos '" + root() + "/z.bin'");
  ASSERT_EQ(z.status, 0) << z.err;
  EXPECT_NE(z.out.find("Z Report 1"), std::string::npos) << z.out;
  EXPECT_NE(z.out.find("Sales (1): $19.99"), std::string::npos) << z.out;
  EXPECT_NE(z.out.find("Expected cash: $67.49"), std::string::npos) << z.out;
  EXPECT_NE(z.out.find("Difference: $0.01"), std::string::npos) << z.out;
  // rfind with position 0 checks that the text starts with the given prefix: here a PDF header.
  EXPECT_EQ(testing::ReadFile(root() + "/z.pdf").rfind("%PDF-", 0), 0u);
  EXPECT_NE(testing::ReadFile(root() + "/z.bin").find("Z Report 1"), std::string::npos);
  // A second close-day without any --count is a usage error (status 2).
  EXPECT_EQ(testing::RunZentilctl(folder + "close-day").status, 2) << "a close needs a count";

  testing::ProgramRun verify = testing::RunZentilctl(folder + "journal verify");
  EXPECT_EQ(verify.status, 0) << verify.out;
  EXPECT_NE(verify.out.find("5 entries, 1 records, 0 findings"), std::string::npos) << verify.out;
  testing::ProgramRun show = testing::RunZentilctl(folder + "journal show");
  EXPECT_NE(show.out.find("paid-out  [Cash -$2.50]  reason=stamps"), std::string::npos) << show.out;
  const std::string sale = Business(data_folder()).transactions_path() + "/10000.dat";
  // Appending a field to the stored sale's file changes the record outside the program. The next
  // verify must fail and name that record first.
  WriteFile(sale, testing::ReadFile(sale) + "&Total=1");
  verify = testing::RunZentilctl(folder + "journal verify");
  EXPECT_EQ(verify.status, 1);
  EXPECT_EQ(verify.out.rfind("record-changed Transactions/10000:", 0), 0u) << verify.out;
}

}  // namespace
}  // namespace zentil
