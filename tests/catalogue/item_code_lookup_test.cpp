// Finding a stored item code typed in another letter case, with several
// processes adding and removing items in the shared folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "catalogue/item_record.h"
#include "store/record.h"
#include "support/test_env.h"

namespace zentil {
namespace {

class ItemCodeLookupTest : public testing::ZentilTest {
 protected:
  void Store(const std::string& code) {
    Record record;
    record.NewWithKey(ItemsTablePath(data_folder()), code);
    record.SetText(kItemDescriptionField, "item " + code);
    ASSERT_TRUE(record.Flush().ok()) << code;
  }

  // Dates the Items folder's last change back, as in a shop where the
  // catalogue settled long ago, so an index built now is kept.
  void SettleFolder() {
    struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, ItemsTablePath(data_folder()).c_str(), times, 0), 0);
  }

  // Runs `body` in another process and waits for it.
  template <typename Body>
  void InOtherProcess(Body body) {
    pid_t pid = fork();
    if (pid == 0) _exit(body() ? 0 : 1);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
};

TEST_F(ItemCodeLookupTest, FindsTheStoredSpelling) {
  // Few letters are tried spelling by spelling, many go through the index.
  for (const char* code : {"Tea-000123", "abc", "ABC", "2000000001", "GreenTeaCakes",
                           "greenteacakes", "LongCodeWithLetters9"}) {
    Store(code);
  }
  struct Case {
    const char* typed;
    const char* found;
  } cases[] = {
      {"Tea-000123", "Tea-000123"},
      {"TEA-000123", "Tea-000123"},
      {"tea-000123", "Tea-000123"},
      {"abc", "abc"},  // an exact match wins
      {"aBc", "ABC"},  // else the smallest of the names equal but for case
      {"2000000001", "2000000001"},
      {"2000000002", ""},
      {"Nosuch-1", ""},
      {"greenteacakes", "greenteacakes"},
      {"GREENTEACAKES", "GreenTeaCakes"},
      {"longcodewithletters9", "LongCodeWithLetters9"},
      {"longcodewithletters8", ""},
      {"../items/abc", ""},
  };
  for (int round = 0; round < 2; ++round) {  // the second round reuses the index
    if (round == 1) SettleFolder();
    for (const Case& c : cases) {
      EXPECT_EQ(FindItemCodeIgnoringCase(data_folder(), c.typed), c.found)
          << c.typed << " round " << round;
    }
  }
}

TEST_F(ItemCodeLookupTest, SeesItemsAnotherTillAddsRenamesAndRemoves) {
  Store("SettledCatalogueItem");
  SettleFolder();
  const std::string folder = data_folder();
  EXPECT_EQ(FindItemCodeIgnoringCase(folder, "settledcatalogueitem"), "SettledCatalogueItem");
  EXPECT_EQ(FindItemCodeIgnoringCase(folder, "newlyaddeditem"), "");

  InOtherProcess([&] {
    Record record;
    record.NewWithKey(ItemsTablePath(folder), "NewlyAddedItem");
    record.SetText(kItemDescriptionField, "new");
    return record.Flush().ok();
  });
  EXPECT_EQ(FindItemCodeIgnoringCase(folder, "NEWLYADDEDITEM"), "NewlyAddedItem");

  InOtherProcess([&] {
    Record record;
    if (!record.Open(ItemsTablePath(folder), "NewlyAddedItem")) return false;
    record.SetKey("RenamedCatalogueItem");
    return record.Flush().ok();
  });
  EXPECT_EQ(FindItemCodeIgnoringCase(folder, "newlyaddeditem"), "");
  EXPECT_EQ(FindItemCodeIgnoringCase(folder, "renamedcatalogueitem"), "RenamedCatalogueItem");

  InOtherProcess([&] { return Record::Remove(ItemsTablePath(folder), "RenamedCatalogueItem"); });
  EXPECT_EQ(FindItemCodeIgnoringCase(folder, "renamedcatalogueitem"), "");
  EXPECT_EQ(FindItemCodeIgnoringCase(folder, "SETTLEDCATALOGUEITEM"), "SettledCatalogueItem");
}

}  // namespace
}  // namespace zentil
