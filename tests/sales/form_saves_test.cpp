// Every form save reports a record it could not write at its dialog, with
// what the system said, instead of closing as if it were saved.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "catalogue/gift_card.h"
#include "catalogue/item_forms.h"
#include "money/business.h"
#include "money/currency_format.h"
#include "money/options_pages.h"
#include "money/tax_settings.h"
#include "people/customer.h"
#include "people/privileges.h"
#include "people/salesperson_form.h"
#include "sales/transaction_options.h"
#include "sales/transaction_store.h"
#include "store/record.h"
#include "store/table.h"
#include "support/test_env.h"

namespace zentil {
namespace {

class FormSavesTest : public testing::ZentilTest {};

// For each save path, makes the table that save writes to unwritable, runs the save, and checks
// that the failure comes back as text and that no empty file is left in that table afterwards.
TEST_F(FormSavesTest, EachReportsATableItCannotWrite) {
  const std::string folder = data_folder();
  Business data(folder);
  const CurrencyFormat currency;
  const TaxSettings taxes;
  testing::ScriptedPrompter prompter;
  // An administrator-level staff actor, passed to SaveSalesperson as the one making the change.
  const StaffActor admin{"1", kAdministratorLevel, true};
  // G1 is issued while the table is still writable, so the "gift card delete" case has a real card
  // to delete once the table is broken.
  ASSERT_TRUE(IssueGiftCard(folder, "G1", 100));
  struct Case {
    const char* what;
    const char* table;
    // What the save said when it failed ("" when it did not).
    std::function<std::string()> save;
  };
  // Several cases share kMiscTable; the loop breaks and restores the table separately for each
  // case, so one case's failure cannot leak into the next.
  const Case cases[] = {
      {"customer", kCustomersTable,
       [&] {
         // value_or(FieldError{}) turns a successful save (no error) into a default FieldError, so
         // the lambda yields that error's message in both outcomes.
         return SaveCustomer(folder, "", {"Ann", "Lee", "", "", ""}).value_or(FieldError{}).message;
       }},
      {"item", kItemsTable,
       [&] {
         ItemForm form;
         form.code = "A1";
         form.description = "Tea";
         form.value_text = "1.00";
         return SaveItemForm(folder, "", form, taxes, currency).value_or(FieldError{}).message;
       }},
      {"salesperson", kStaffTable,
       [&] {
         SalespersonForm form;
         form.first_name = "Sam";
         form.last_name = "Clerk";
         return SaveSalesperson(folder, "", form, admin).value_or(FieldError{}).message;
       }},
      {"transaction options", kMiscTable,
       [&] {
         TransactionOptionsForm form;
         form.payment_methods = "Cash";
         return SaveTransactionOptions(folder, form).value_or(FieldError{}).message;
       }},
      {"taxes page", kMiscTable,
       [&] {
         TaxesPageForm form;
         // Unlike the other form saves, SaveTaxesPage returns a result whose error member holds
         // the optional FieldError.
         return SaveTaxesPage(folder, form, ".", ",").error.value_or(FieldError{}).message;
       }},
      {"gift card issue", kGiftCardsTable,
       [&] { return std::string(IssueGiftCard(folder, "G2", 100) ? "" : "failed"); }},
      {"gift card delete", kGiftCardsTable,
       [&] { return std::string(DeleteGiftCard(folder, "G1") ? "" : "failed"); }},
      {"draft", kDraftsTable,
       [&] {
         Transaction sale;
         SaleLine line;
         line.code = "X";
         line.description = "x";
         sale.lines.push_back(line);
         // SaveAsDraft returns a status; ToString gives the text the loop checks.
         return SaveAsDraft(data, sale).ToString();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string table = TablePath(folder, c.table);
    {
      // broken lives only in this inner block, so the table is writable again before the
      // empty-file check below runs.
      testing::UnwritableTable broken(table);
      const std::string said = c.save();
      EXPECT_FALSE(said.empty());
      // Form messages name what the system said (the gift card calls give no text).
      if (said != "failed") EXPECT_NE(said.find("Not a directory"), std::string::npos) << said;
    }
    // A failed save must not leave a zero-length file behind in the table folder.
    EXPECT_EQ(testing::EmptyFilesIn(table), std::vector<std::string>{});
  }
}

// Prefixes containing a slash, a backslash or a tab come back as a NumberPrefix field error; the
// ordinary prefix "S-" saves with no error.
TEST_F(FormSavesTest, APrefixTheStoreWouldRefuseIsRefusedAtItsField) {
  for (const char* prefix : {"A/B", "A\\B", "tab\there"}) {
    TransactionOptionsForm form;
    form.payment_methods = "Cash";
    form.number_prefix = prefix;
    std::optional<FieldError> error = SaveTransactionOptions(data_folder(), form);
    ASSERT_TRUE(error.has_value()) << prefix;
    EXPECT_EQ(error->field, "NumberPrefix");
  }
  TransactionOptionsForm form;
  form.payment_methods = "Cash";
  form.number_prefix = "S-";
  EXPECT_EQ(SaveTransactionOptions(data_folder(), form), std::nullopt);
}

}  // namespace
}  // namespace zentil
