/*
 * Exercises catalogue records in a temp data folder: item and coupon forms are checked and saved,
 * items are listed, searched, retaxed and deleted, manual items are entered, and usage dates are
 * written into item files. The fixture's tax settings name one tax, and Save stores a plain item
 * with tax index 2. Amounts read back as integers in hundredths, and log lines and coupon dates
 * follow the fixture clock.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "catalogue/coupon_check.h"
#include "catalogue/item_forms.h"
#include "catalogue/item_record.h"
#include "catalogue/items_list.h"
#include "log/activity_log.h"
#include "support/test_env.h"

namespace zentil {
namespace {

class CatalogueTest : public testing::ZentilTest {
 protected:
  std::string folder() { return data_folder(); }
  CurrencyFormat format_;
  // With one tax named, the items list shows tax index 2 by that name, 1 as "None" and 0 as
  // "Default".
  TaxSettings taxes_ = [] {
    TaxSettings t;
    t.tax_system = 1;
    t.names[0] = "GST";
    return t;
  }();

  void Save(const std::string& code, const std::string& value = "$1.00") {
    // ItemForm fields are code, description, value text, discount text and tax index.
    ItemForm form{code, "desc " + code, value, "", 2};
    ASSERT_FALSE(SaveItemForm(folder(), "", form, taxes_, format_).has_value());
  }
};

TEST_F(CatalogueTest, ItemFormChecksInOrder) {
  Save("ABC");
  struct Case {
    const char* what;
    ItemForm form;
    std::string original;
    std::string message;
  };
  const std::string code25(25, 'X');
  // Each case breaks a rule and expects that rule's message; the empty form breaks several and
  // gets the code message first. The limit 10000000000000 is the 100000000000.00 ceiling counted
  // in hundredths.
  const Case cases[] = {
      {"empty code",
       {"", "", "", "", 0},
       "",
       "Enter an item code. The item code must be unique. It is usually just a few letters."},
      {"26 characters", {code25 + "Y", "d", "1", "", 0}, "", "Enter a shorter item code."},
      {"no description", {"N", "", "1", "", 0}, "", "Enter a description text."},
      {"not money",
       {"N", "d", "abc", "", 0},
       "",
       "Enter a proper currency value. For description only (non charge items) enter 0."},
      {"one over the limit",
       {"N", "d", "100000000000.01", "", 0},
       "",
       "The item value must be no more than 10000000000000."},
      {"negative", {"N", "d", "-1", "", 0}, "", "The item value must be positive."},
      {"digits after %", {"N", "d", "1", "12%5", 0}, "", "Please enter a valid discount value."},
      {"over 100",
       {"N", "d", "1", "100.01%", 0},
       "",
       "Please enter a valid discount percentage between 0 and 100."},
      {"duplicate in other case",
       {"abc", "d", "1", "", 0},
       "",
       "An item with the same code already exists."},
  };
  for (const Case& c : cases) {
    auto error = CheckItemForm(folder(), c.original, c.form, format_);
    ASSERT_TRUE(error.has_value()) << c.what;
    EXPECT_EQ(error->message, c.message) << c.what;
  }
  // A 25-character code, the exact value ceiling, a decimal percentage and a bare 100 discount are
  // all accepted.
  const ItemForm accepted[] = {{code25, "d", "100000000000.00", "12.5%", 0},
                               {"N", "d", "0", "100", 0}};
  for (const ItemForm& form : accepted) {
    EXPECT_FALSE(CheckItemForm(folder(), "", form, format_).has_value()) << form.code;
  }
  // Keeping the code in another letter case is no duplicate and renames it.
  ItemForm rename{"abc", "new", "$2.50", "12.5%", 2};
  // Passing "ABC" as the original lets the same code in another case through the duplicate check;
  // the record moves to "abc" and "ABC" no longer exists.
  ASSERT_FALSE(SaveItemForm(folder(), "ABC", rename, taxes_, format_).has_value());
  ItemRecord item;
  ASSERT_TRUE(LoadItem(folder(), "abc", &item));
  EXPECT_FALSE(ItemExists(folder(), "ABC"));
  // $2.50 reads back as 250 hundredths, the 12.5% discount as 12.5, and tax index 2 as given.
  EXPECT_EQ(item.value, 250);
  EXPECT_EQ(item.discount, 12.5);
  EXPECT_EQ(item.tax_code, 2);
}

TEST_F(CatalogueTest, CouponFormAndTillCheck) {
  // A new coupon form takes its expiry from the given time, here the fixture's day.
  CouponForm form = NewCouponForm(clock().Now());
  form.code = "C1";
  form.description = "Five off";
  form.value_text = "1000000.01";
  EXPECT_EQ(CheckCouponForm(folder(), "", form, format_, clock().Now())->message,
            "The discount value must be no more than 1000000.");
  form.value_text = "$5.00";
  // Index 0 is stored as kTaxCodeAll, which the tax column shows as "All".
  form.tax_index = 0;  // "All"
  ASSERT_FALSE(SaveCouponForm(folder(), "", form, taxes_, format_, clock().Now()).has_value());
  ItemRecord coupon;
  ASSERT_TRUE(LoadItem(folder(), "C1", &coupon));
  EXPECT_EQ(coupon.tax_code, kTaxCodeAll);
  // The coupon's $5.00 is kept in discount, and CouponAmount turns it back into 500.
  EXPECT_EQ(CouponAmount(coupon.discount, 2), 500);
  EXPECT_EQ(coupon.expiry_date, "2026-03-05");
  EXPECT_EQ(TaxColumnText(coupon, taxes_), "All");

  // Valid until the end of its day; then expired wins over used and invalid.
  coupon.is_used = true;
  // Used, with a negative discount and still in date: used is reported before invalid.
  coupon.last_used = "2026-03-01";
  coupon.discount = -1;
  EXPECT_EQ(CheckCouponAtTill(coupon, clock().Now())->title, "Used Coupon");
  // Past its expiry day, expired is reported over both used and invalid.
  auto expired = CheckCouponAtTill(coupon, testing::MakeLocalTime(2026, 3, 6, 0, 0, 0));
  EXPECT_EQ(expired->title, "Expired Coupon");
  EXPECT_EQ(expired->message, "This coupon (C1) expired on 2026-03-05");
  coupon.is_used = false;
  // With is_used cleared, a negative discount is reported as no funds or invalid, and a discount
  // of 0 passes.
  EXPECT_EQ(CheckCouponAtTill(coupon, clock().Now())->message,
            "This coupon (C1') has no funds or is invalid");
  coupon.discount = 0;
  EXPECT_FALSE(CheckCouponAtTill(coupon, clock().Now()).has_value());
}

TEST_F(CatalogueTest, ItemsListSearchTaxAndDelete) {
  Save("WIDGET");
  Save("BOLT");
  {
    ItemForm form{"NUT", "Brass Widget nut", "$0.10", "5%", 1};
    ASSERT_FALSE(SaveItemForm(folder(), "", form, taxes_, format_).has_value());
  }
  // The search matches code or description regardless of case, so "widg" finds WIDGET and the item
  // whose description holds "Widget", but not BOLT.
  auto rows = ListItems(folder(), "widg", taxes_, format_);
  ASSERT_EQ(rows.size(), 2u);
  // Cells are code, description, tax name, value, discount with two decimals and an empty last
  // cell; tax index 1 shows "None".
  EXPECT_EQ(rows[0].cells,
            (std::vector<std::string>{"NUT", "Brass Widget nut", "None", "$0.10", "5.00%", ""}));
  EXPECT_EQ(rows[1].cells[2], "GST");
  // Setting tax index 0 from the list shows as "Default".
  ASSERT_TRUE(SetItemTaxFromList(folder(), "NUT", 0, taxes_));
  EXPECT_EQ(ListItems(folder(), "NUT", taxes_, format_)[0].cells[2], "Default");

  testing::ScriptedPrompter prompter;
  prompter.Answer("Delete");
  // After the Delete answer, only codes that exist are removed and returned, and each removal
  // writes one CRLF-ended line to the day's log, timed by the fixture clock.
  auto removed = DeleteItems(folder(), {"BOLT", "GONE"}, prompter);
  EXPECT_EQ(removed, std::vector<std::string>{"BOLT"});
  std::string log =
      testing::ReadFile(LogFolder() + "/2026-03-05 Zentil Point of Sale Software Log.txt");
  EXPECT_EQ(log, "10:20:30 ITEM PERMANENTLY REMOVED FROM ITEMS LIST. Item code: BOLT\r\n");
}

TEST_F(CatalogueTest, ManualItemEntry) {
  Save("ABC");
  ManualItemForm form;
  form.quantity_text = "0";
  ManualItem item;
  EXPECT_EQ(EnterManualItem(folder(), form, format_, &item)->message,
            "Please enter a valid quantity.");
  form.quantity_text = "-2";
  // The code is checked against the items list regardless of case.
  form.code = "abc";
  EXPECT_EQ(EnterManualItem(folder(), form, format_, &item)->message,
            "An item with the same code already exists in 'Items List'.");
  form.code = "M1";
  form.description = "Hand typed";
  form.value_text = "$3.00";
  form.discount_text = "10%";
  // add_checked also saves the manual item into the items list.
  form.add_checked = true;
  ASSERT_FALSE(EnterManualItem(folder(), form, format_, &item).has_value());
  EXPECT_EQ(item.quantity, -2);
  // $3.00 becomes 300 and "10%" becomes 10.
  EXPECT_EQ(item.unit_value, 300);
  EXPECT_EQ(item.discount_percent, 10);
  EXPECT_TRUE(ItemExists(folder(), "M1"));
}

// A usage date already stored as the record is written is written over where
// it stands (the item keeps its file); any other record is written anew. Either way every other
// field stays and the date read back is the new one.
TEST_F(CatalogueTest, UsageDatesKeepEveryOtherField) {
  // "Description=" takes 12 bytes and "&LastUsed=" 10 more, so the date starts at byte 504 and
  // runs past 512.
  const std::string pad(482, 'x');  // the new date's digits cross byte 512
  struct Case {
    const char* what;
    std::string text;
    bool in_place;
  };
  // Only a LastUsed field with a full-length date, written out plainly as a field name and not
  // crossing the 512-byte boundary, is overwritten in place; every other case writes the file anew
  // and gets a new inode.
  const Case cases[] = {
      {"a stored date", "Description=Tea&LastUsed=2026-01-02&Value=100", true},
      {"the date last", "Description=Tea&Value=100&LastUsed=2026-01-02", true},
      {"the same date", "Description=Tea&LastUsed=2026-03-05&Value=100", true},
      {"no date yet", "Description=Tea&Value=100", false},
      {"a shorter date", "Description=Tea&LastUsed=2026-1-2&Value=100", false},
      {"an escaped name", "Description=Tea&Last%55sed=2026-01-02&Value=100", false},
      {"the name inside a value", "Description=LastUsed=2026-01-02&Value=100", false},
      {"across a disk sector", "Description=" + pad + "&LastUsed=2026-01-02&Value=100", false},
  };
  for (const Case& c : cases) {
    const std::string path = ItemsTablePath(folder()) + "/T1.dat";
    testing::WriteFile(path, c.text);
    struct stat before;
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    MarkItemsUsed(folder(), {"T1"}, "2026-03-05");
    struct stat after;
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    // The same inode means the file was written over where it stands.
    EXPECT_EQ(after.st_ino == before.st_ino, c.in_place) << c.what;
    ItemRecord item;
    ASSERT_TRUE(LoadItem(folder(), "T1", &item)) << c.what;
    EXPECT_EQ(item.last_used, "2026-03-05") << c.what;
    EXPECT_EQ(item.value, 100) << c.what;
    // The description is the text between "Description=" and the first '&', which in the
    // name-inside-a-value case is the LastUsed text itself, so that value must survive unchanged.
    EXPECT_EQ(item.description, c.text.substr(12, c.text.find('&') - 12)) << c.what;
  }
}

}  // namespace
}  // namespace zentil
