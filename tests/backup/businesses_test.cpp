// Several businesses: listing, choosing by name, the next free number, the
// name rule, deleting with its refusals, and the business the window shows.
#include "backup/businesses.h"

#include <sys/stat.h>

#include "platform/paths.h"
#include "shell/startup.h"
#include "store/record.h"
#include "store/table.h"
#include "support/test_env.h"

namespace zentil {
namespace {

using testing::ScriptedPrompter;

// The primary business is named "Corner Grocery" in every test. Business(n, name) makes MultiBus/n
// and names it unless name is empty.
class BusinessesTest : public testing::ZentilTest {
 protected:
  void SetUp() override {
    ZentilTest::SetUp();
    primary_ = PrimaryDataFolder();
    Name(primary_, "Corner Grocery");
  }

  std::string Business(int n, const std::string& name) {
    const std::string folder = JoinPath(primary_, "MultiBus/" + std::to_string(n));
    MakeSharedDirs(folder);
    if (!name.empty()) Name(folder, name);
    return folder;
  }

  static void Name(const std::string& folder, const std::string& name) {
    Record company;
    company.OpenOrNew(TablePath(folder, kMiscTable), kCompanyRecord);
    company.SetText(kCompanyNameKey, name);
    ASSERT_TRUE(company.Flush().ok());
  }

  static bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
  }

  std::string primary_;
  ScriptedPrompter prompter_;
};

TEST_F(BusinessesTest, ListsThePrimaryFirstAndSelectsTheActiveIgnoringCase) {
  Business(1, "Bakery");
  const std::string third = Business(3, "Cafe");
  // The active folder is given with "multibus" in lower case and still selects entry 2, so the
  // folder comparison ignores case. Entries list the primary first and then the numbered folders
  // in order.
  BusinessList list = ListBusinesses(primary_, JoinPath(primary_, "multibus/3"));
  ASSERT_EQ(list.entries.size(), 3u);
  EXPECT_EQ(list.entries[0].name, "Corner Grocery");
  EXPECT_EQ(list.entries[0].folder, primary_);
  EXPECT_EQ(list.entries[1].name, "Bakery");
  EXPECT_EQ(list.entries[2].folder, third);
  EXPECT_EQ(list.selected, 2);
}

TEST_F(BusinessesTest, FindsByExactNameThePrimaryFirstThenTheFirstFolder) {
  const std::string first = Business(1, "Bakery");
  Business(2, "Bakery");
  Business(3, "bakery shop");
  // With two businesses named "Bakery", the lower number, 1, wins. Name matching is exact, so
  // "bakery" finds nothing and gives "".
  EXPECT_EQ(FindBusinessFolder(primary_, "Bakery"), first);
  EXPECT_EQ(FindBusinessFolder(primary_, "Corner Grocery"), primary_);
  EXPECT_EQ(FindBusinessFolder(primary_, "bakery"), "");
}

TEST_F(BusinessesTest, ANewBusinessTakesTheLowestFreeNumber) {
  Business(1, "Bakery");
  Business(3, "Cafe");
  // Numbers 1 and 3 are taken, so creation fills the gap at 2. The new folder then exists, so the
  // next call skips to 4.
  const std::string created = CreateBusinessFolder(primary_);
  EXPECT_EQ(created, JoinPath(primary_, "MultiBus/2"));
  EXPECT_EQ(CreateBusinessFolder(primary_), JoinPath(primary_, "MultiBus/4"));

  ASSERT_TRUE(MarkNewBusinessTodo(created));
  Record company;
  ASSERT_TRUE(company.Open(TablePath(created, kMiscTable), kCompanyRecord));
  // The staff to-do field is present but empty; both fields are checked with Has, not only by
  // their values.
  EXPECT_TRUE(company.Has(kTodoStaffField));
  EXPECT_EQ(company.GetText(kTodoStaffField), "");
  EXPECT_TRUE(company.Has(kTodoOptionField));

  // A cancelled wizard takes the folder away; nothing outside MultiBus ever goes.
  EXPECT_TRUE(DiscardBusinessFolder(primary_, created));
  EXPECT_FALSE(Exists(created));
  EXPECT_FALSE(DiscardBusinessFolder(primary_, primary_));
  EXPECT_FALSE(DiscardBusinessFolder(primary_, JoinPath(primary_, "MultiBus")));
  EXPECT_TRUE(Exists(JoinPath(primary_, "MultiBus/1")));
}

TEST_F(BusinessesTest, NamesDifferingOnlyInCaseAreRefused) {
  const std::string bakery = Business(1, "Bakery");
  const std::string fresh = Business(2, "");
  struct Case {
    std::string folder;
    const char* name;
    const char* message;  // "" when accepted
  } cases[] = {
      {fresh, "BAKERY", "Business name already exists."},
      {fresh, "corner grocery", "Business name already exists."},
      {fresh, "", "Please Input Business Name."},
      {fresh, "Cafe", ""},
      {bakery, "bakery", ""},  // its own name in another case
  };
  // Names are compared ignoring case against every business, the primary included. A business's
  // own folder is left out of the comparison, so "Bakery" may be saved as "bakery".
  for (const Case& c : cases) {
    BusinessDetails details;
    details.name = c.name;
    std::optional<FieldError> error = CheckBusinessDetails(c.folder, details);
    EXPECT_EQ(error ? error->message : "", c.message) << c.name;
  }
}

TEST_F(BusinessesTest, DeleteRefusesThePrimaryAndTheActiveAndAsksFirst) {
  const std::string bakery = Business(1, "Bakery");
  const std::string cafe = Business(2, "Cafe");
  // The arguments are the primary folder, the active folder (bakery) and the name to delete. The
  // primary and the active business are refused before any question, and an unknown name gives
  // kNotFound without prompting.
  EXPECT_EQ(DeleteBusiness(prompter_, primary_, bakery, "Corner Grocery"),
            DeleteBusinessOutcome::kRefused);
  EXPECT_EQ(DeleteBusiness(prompter_, primary_, bakery, "Bakery"), DeleteBusinessOutcome::kRefused);
  EXPECT_EQ(DeleteBusiness(prompter_, primary_, bakery, "Nowhere"),
            DeleteBusinessOutcome::kNotFound);
  prompter_.Answer("No");
  EXPECT_EQ(DeleteBusiness(prompter_, primary_, bakery, "Cafe"), DeleteBusinessOutcome::kKept);
  EXPECT_TRUE(Exists(cafe));
  prompter_.Answer("Yes, Delete");
  EXPECT_EQ(DeleteBusiness(prompter_, primary_, bakery, "Cafe"), DeleteBusinessOutcome::kDeleted);
  EXPECT_FALSE(Exists(cafe));
  EXPECT_TRUE(Exists(bakery));
  const std::string question =
      "? Confirm Delete | Are you sure you want to delete the business \"Cafe\" entirely. All "
      "transactions, history, payment and data will be destroyed forever.\r\n\r\nThis action "
      "cannot be reversed. Take care. | Yes, Delete | No | Cancel";
  // The log holds only the two refusals and the question asked for each of the two Cafe attempts.
  // "No" keeps the folder and "Yes, Delete" removes it.
  EXPECT_EQ(prompter_.log(),
            (std::vector<std::string>{
                "! Multiple Businesses | You cannot delete the primary business.",
                "! Multiple Businesses | You cannot delete the active business.  Please select "
                "another business first.",
                question, question}));
}

TEST_F(BusinessesTest, ABusinessWithoutANameGivesWayToThePrimary) {
  const std::string bakery = Business(1, "Bakery");
  const std::string unnamed = Business(2, "");
  EXPECT_EQ(BusinessToShow(primary_, bakery), bakery);
  // A business with no company name gives way to the primary; a named one is shown as it is.
  EXPECT_EQ(BusinessToShow(primary_, unnamed), primary_);

  SettingsStore user = UserSettings();
  StoreWorkingFolder(user, bakery);
  // The working folder stored in the user's settings is the one resolved on the next start.
  EXPECT_EQ(ResolveWorkingFolder(user, primary_), bakery);
}

}  // namespace
}  // namespace zentil
