// Drives the real `zentilctl till` through whole sales on a temporary data
// folder.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "catalogue/gift_card.h"
#include "catalogue/item_record.h"
#include "money/data_folder.h"
#include "people/password.h"
#include "people/staff.h"
#include "store/record.h"
#include "store/table.h"
#include "support/program_run.h"
#include "support/test_env.h"

namespace zentil {
namespace {

using testing::WriteFile;

using TillRun = testing::ProgramRun;

class TillTest : public testing::ZentilTest {
 protected:
  void SetUp() override {
    ZentilTest::SetUp();
    // Lowers the password hashing work so that hashing "secret" here and checking it again inside
    // each till run stay quick. TearDown sets it back to 0 before the base teardown, so later
    // tests in the same process do not inherit it.
    SetPasswordHashIterationsForTesting(1000);
    // The object is not used again. It is built only for what constructing it does to the folder,
    // before any staff or item record is written; the "$" amounts in the expected output come from
    // those settings.
    DataFolder folder(data_folder());  // first-run settings: US dollars
    Record staff;
    // New is given no key, so the key is read back after Flush and kept in staff_ for the till's
    // --staff argument.
    staff.New(TablePath(data_folder(), kStaffTable));
    staff.SetText(kStaffFirstNameField, "Sam");
    staff.SetText(kStaffLastNameField, "Clerk");
    staff.SetInt(kStaffPrivilegesField, kSalespersonLevel);
    // The password is set before Flush so that the same save stores the name, the privilege level
    // and the password.
    SetStaffPassword(staff, "secret");
    staff.Flush();
    staff_ = staff.key();
    Record item;
    // The tests' "add abc" and "add ABC" lines both land on this code. The value 1999 prints as
    // $19.99 in every row below.
    item.OpenOrNew(ItemsTablePath(data_folder()), "ABC");
    item.SetText(kItemDescriptionField, "Widget");
    item.SetInt64(kItemValueField, 1999);
    item.SetInt(kItemTaxRateField, 1);
    item.Flush();
  }
  void TearDown() override {
    SetPasswordHashIterationsForTesting(0);
    ZentilTest::TearDown();
  }

  // Runs `zentilctl --folder F till ARGS` with `script` on standard input.
  TillRun Till(const std::string& args, const std::string& script) {
    // The folder is wrapped in single quotes because the arguments travel as one command string,
    // together with the redirection built by Password.
    TillRun run = testing::RunZentilctl("--folder '" + data_folder() + "' till " + args, script);
    // Anything the till writes to stderr is echoed into the test log, including the expected
    // refusals in LogonAndRefusedLines, so a failing comparison can be read next to it.
    if (!run.err.empty()) std::fprintf(stderr, "zentilctl till stderr:\n%s", run.err.c_str());
    // A status of -1 means the till did not finish normally. The two checks after it fail the test
    // on any runtime-error or sanitizer report, even when the output matches.
    EXPECT_NE(run.status, -1) << "zentilctl till died: " << run.err;
    EXPECT_EQ(run.err.find("runtime error"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Sanitizer"), std::string::npos) << run.err;
    return run;
  }

  // The password reaches the till on descriptor 3, never on its command line.
  std::string Password(const std::string& password) {
    // The file lives under root(), outside the data folder. The returned text starts with a space
    // so it can be appended straight after "--staff KEY". "3<'file'" opens the file as descriptor
    // 3 of the till, which --password-fd 3 then reads.
    std::string file = root() + "/till-password.txt";
    WriteFile(file, password + "\n");
    return " --password-fd 3 3<'" + file + "'";
  }

  // Key of the salesperson made in SetUp; every test logs on with it.
  std::string staff_;
};

// Gift cards are switched on through the transaction record in the Misc table, and card G1 is
// issued with 500, which the till shows as $5.00.
TEST_F(TillTest, AWholeSaleWithAGiftCardAndChange) {
  Record settings;
  settings.OpenOrNew(TablePath(data_folder(), kMiscTable), kTransactionRecord);
  settings.SetText("AllowGiftCards", "1");
  settings.Flush();
  ASSERT_TRUE(IssueGiftCard(data_folder(), "G1", 500));

  // Each answer line is queued before the command that asks its question. Trace: both adds give
  // quantity 2 at $19.99 = $39.98. The second "manual M1" has a new description, so it is refused.
  // "qty 1 x" is refused. Subtotal $39.98 + $2.50 = $42.48, plus $1.00 shipping gives $43.48. The
  // card has only $5.00, which is applied after "Apply". Cash $40.00 brings the tendered amount to
  // $45.00, and the last $1.00 is refused as overpayment.
  TillRun run = Till("--staff " + staff_ + Password("secret"),
                     "add abc\n"
                     "add ABC\n"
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
  // Lines starting with "!" are errors, ">" notices and "?" questions with their buttons. The
  // first "show" is the open payment ("tendered", "due", "method", "suggested"). After "record",
  // the sale reopens as Edit Transaction [10000] and lists payments, including the change.
  EXPECT_EQ(run.out,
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
  // The whole $5.00 on the card was used, so nothing is left on it.
  EXPECT_EQ(GiftCardBalance(data_folder(), "G1"), 0);
  Record sale;
  ASSERT_TRUE(sale.Open(TablePath(data_folder(), kTransactionsTable), "10000"));
  EXPECT_EQ(sale.GetText("PaymentMethod1"), "Gift Card");
  EXPECT_EQ(sale.GetText("PaymentRef1"), "G1");
  // 4500 tendered - 4348 total = 152, the $1.52 shown as Change Given.
  EXPECT_EQ(sale.GetInt64("ChangeGiven"), 152);
}

TEST_F(TillTest, CashRoundingAndCancelledPayment) {
  // The options record is opened with its cipher key. The three rounding settings are the only
  // options this test sets.
  Record options(OptionsRecordCipherKey());
  options.OpenOrNew(TablePath(data_folder(), kMiscTable), kOptionsRecord);
  options.SetInt("RoundingType", 2);
  options.SetInt("RoundingInterval", 0);
  options.SetInt("RoundingRule", 0);
  options.Flush();
  // The queued "Yes, Update Amount" answers the question asked when the method moves from Cash to
  // Credit, bringing the amount from the rounded $20.00 back to $19.99. The first cancel removes
  // the $10.00 credit payment; the second cancel asks again with no answer queued. A fresh "pay"
  // then takes $20.00 cash.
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
  // The Cash $20.00 against the $19.99 total is recorded as $0.01 Rounding and $0.00 change, so
  // the extra cent is not handed back.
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
  TillRun wrong = Till("--staff " + staff_ + Password("nope"), "add ABC\n");
  // A wrong password ends the run with status 1 before any script line runs, so "add ABC" never
  // shows up in the output.
  EXPECT_EQ(wrong.status, 1);
  EXPECT_EQ(wrong.out, "> Please enter correct password.\n");

  // The environment is the other way in; the command line is refused.
  setenv("ZENTIL_TILL_PASSWORD", "secret", 1);
  TillRun from_env = Till("--staff " + staff_, "show\n");
  // The variable is removed straight after the run so that it cannot reach the later runs in this
  // test.
  unsetenv("ZENTIL_TILL_PASSWORD");
  EXPECT_EQ(from_env.status, 0);
  // Before any item is added, "show" prints only the title and salesperson lines.
  EXPECT_EQ(from_env.out, "title\tNew Transaction\nsalesperson\tSam Clerk\n");
  TillRun on_argv = Till("--staff " + staff_ + " --password secret", "show\n");
  // A password given on the command line is refused with status 2 and nothing on standard output,
  // the same status as the bare usage error below.
  EXPECT_EQ(on_argv.status, 2);
  EXPECT_EQ(on_argv.out, "");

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
  // The "add ABC" while logged off leaves no row. The single row of quantity 1 comes from the add
  // after "logon", and the refused lines only change the exit status.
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

}  // namespace
}  // namespace zentil
