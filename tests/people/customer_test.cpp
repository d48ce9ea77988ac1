/*
 * Checks customer saving, listing, deleting and menu enabling against record files in the test's
 * data folder. SaveCustomer returns an optional error, empty on success, which names the dialog
 * field and the message to show, and it writes the new record's key through its last argument. An
 * empty key means a new record. Tests read raw record files back through RecordPath to pin the
 * stored encoding, and they use ScriptedPrompter to answer and log the confirmation question.
 */
#include "people/customer.h"

#include <gtest/gtest.h>

#include "store/record.h"
#include "store/table.h"
#include "support/test_env.h"

namespace zentil::testing {
namespace {

class CustomerTest : public ZentilTest {
 protected:
  std::string table() const { return TablePath(data_folder(), kCustomersTable); }
  // Saves a new customer from first, last and optional email, and returns the key the save
  // produced.
  std::string Add(const std::string& first, const std::string& last,
                  const std::string& email = "") {
    std::string key;
    // The form is ordered first name, last name, address, phone and email, matching the field
    // order of the record file.
    EXPECT_FALSE(SaveCustomer(data_folder(), "", {first, last, "", "", email}, &key));
    return key;
  }
};

TEST_F(CustomerTest, DialogChecks) {
  const struct {
    const char* name;
    CustomerForm form;
    const char* field;  // nullptr: saved
    const char* message;
  } cases[] = {
      {"only a phone",
       {"", "", "", "555 1", ""},
       kCustFirstNameField,
       "Enter information about this customer."},
      {"only an address",
       {"", "", "1 Main St", "", "  "},
       kCustFirstNameField,
       "Enter information about this customer."},
      {"bad e-mail comes first", {"", "", "", "", "nope"}, kCustEmailField, "Enter valid email."},
      {"only an e-mail", {"", "", "", "", "a@b.com"}, nullptr, nullptr},
      {"only a last name", {"", "Lee", "", "", ""}, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    std::string key;
    const auto error = SaveCustomer(data_folder(), "", c.form, &key);
    if (c.field == nullptr) {
      EXPECT_FALSE(error) << c.name;
      EXPECT_TRUE(Record::Exists(table(), key)) << c.name;
    } else {
      ASSERT_TRUE(error) << c.name;
      EXPECT_EQ(error->field, c.field) << c.name;
      EXPECT_EQ(error->message, c.message) << c.name;
    }
  }
  // Only the two saved cases leave a record behind.
  EXPECT_EQ(ListCustomers(data_folder()).size(), 2u);
}

TEST_F(CustomerTest, AddAndEditWriteTheFiveFields) {
  std::string key;
  // Surrounding whitespace, including the tab, is trimmed from the email before it is stored.
  ASSERT_FALSE(SaveCustomer(data_folder(), "",
                            {"Ann", "Lee", "1 Main St\r\nTown", "555 1", "  ann@shop.example\t"},
                            &key));
  // Values are percent-encoded: a space is %20, CRLF is %0D%0A and @ is %40. Deleted=0 is appended
  // to every saved record.
  EXPECT_EQ(ReadFile(RecordPath(table(), key)),
            "FirstName=Ann&LastName=Lee&Address=1%20Main%20St%0D%0ATown&Phone=555%201&"
            "Email=ann%40shop.example&Deleted=0");
  CustomerForm form = OpenCustomerDialog(data_folder(), key);
  EXPECT_EQ(form.address, "1 Main St\r\nTown");
  form.last_name = "Lee-Smith";
  ASSERT_FALSE(SaveCustomer(data_folder(), key, form));
  EXPECT_EQ(CustomerDisplayName(data_folder(), key), "Ann Lee-Smith");

  // Editing a record that has gone creates nothing.
  ASSERT_FALSE(SaveCustomer(data_folder(), "9", form));
  EXPECT_FALSE(Record::Exists(table(), "9"));
}

TEST_F(CustomerTest, ListSkipsDeletedAndUnmarkedRecordsAndSorts) {
  Add("zoe", "Ash", "zoe@a.com");
  Add("Al", "Bee");
  // A record with no Deleted field is neither listed nor loadable. Only records marked Deleted=0
  // count as customers.
  WriteFile(RecordPath(table(), "7"), "FirstName=Hand&LastName=Written");
  WriteFile(RecordPath(table(), "8"), "FirstName=Gone&LastName=Away&Deleted=1");
  const auto rows = ListCustomers(data_folder());
  ASSERT_EQ(rows.size(), 2u);
  // Each row holds the display name ("first last") and the email, which is empty when none was
  // saved.
  EXPECT_EQ(rows[0].columns, (std::vector<std::string>{"Al Bee", ""}));
  EXPECT_EQ(rows[1].columns, (std::vector<std::string>{"zoe Ash", "zoe@a.com"}));
  EXPECT_FALSE(LoadCustomer(data_folder(), "7"));
  EXPECT_EQ(CustomerDisplayName(data_folder(), "8"), "");
}

TEST_F(CustomerTest, DeleteRemovesEveryFileAfterOneQuestion) {
  const std::string a = Add("A", "One");
  const std::string b = Add("B", "Two");
  const std::string c = Add("C", "Three");
  ScriptedPrompter prompter;
  prompter.Answer("Cancel");
  // After Cancel nothing is deleted and 0 comes back. After Delete the count of removed records
  // comes back.
  EXPECT_EQ(DeleteCustomers(data_folder(), {a, b}, prompter), 0);
  prompter.Answer("Delete");
  EXPECT_EQ(DeleteCustomers(data_folder(), {a, b}, prompter), 2);
  // One question is asked per call, whatever the number of keys, so two calls log two identical
  // entries in the form "? title | text | buttons".
  EXPECT_EQ(prompter.log(), std::vector<std::string>(
                                2,
                                "? Delete Customer | Are you sure you want to delete the selected "
                                "customer(s)? | Delete | Cancel"));
  EXPECT_FALSE(Record::Exists(table(), a));
  EXPECT_FALSE(Record::Exists(table(), b));
  EXPECT_TRUE(Record::Exists(table(), c));
}

TEST(CustomersMenuTest, States) {
  // The first argument is the number of selected rows. select is enabled only for exactly one row
  // with the flag true, remove for any nonzero count whatever the flag, and edit is disabled for
  // two rows.
  EXPECT_FALSE(CustomersMenuState(0, true).select);
  EXPECT_FALSE(CustomersMenuState(0, true).remove);
  EXPECT_TRUE(CustomersMenuState(1, true).select);
  EXPECT_FALSE(CustomersMenuState(1, false).select);
  EXPECT_TRUE(CustomersMenuState(2, false).remove);
  EXPECT_FALSE(CustomersMenuState(2, true).edit);
  EXPECT_FALSE(CustomersMenuState(2, true).select);
}

}  // namespace
}  // namespace zentil::testing
