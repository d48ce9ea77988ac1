// The CSV import wizard driven as a user would: its refusals, the header
// assignment it remembers, the import behind the progress window, and the
// lists that open it.
#include "ui/import/csv_import_wizard.h"

#include <QProgressDialog>

#include "catalogue/item_record.h"
#include "import/csv_import_items.h"
#include "import/csv_import_staff.h"
#include "people/administrator_account.h"
#include "people/staff.h"
#include "shell/shell_commands.h"
#include "shell/startup.h"
#include "ui/options/setup_commands.h"
#include "ui/shell/main_window.h"
#include "ui_test_support.h"

namespace zentil::testing {
namespace {

using Lines = std::vector<std::string>;

// Item wizards are built fresh for each use, and the results page is read back as plain text.
class CsvImportWizardTest : public UiTest {
 protected:
  // Each call makes a new wizard over a new item importer that uses the folder's tax settings and
  // currency. A later call in the same test offers the file and header assignment that an earlier
  // wizard used.
  std::unique_ptr<CsvImportWizard> ItemWizard() {
    auto importer = std::make_unique<ItemCsvImporter>(
        folder().path(), LoadTaxSettings(folder().path()), folder().currency());
    return std::make_unique<CsvImportWizard>(std::move(importer), prompter_, UserSettings());
  }
  // Copies the results list's texts in display order, so tests can compare them with one vector.
  static Lines Results(const CsvImportWizard& wizard) {
    Lines lines;
    for (int i = 0; i < wizard.results_list()->count(); ++i) {
      lines.push_back(wizard.results_list()->item(i)->text().toStdString());
    }
    return lines;
  }
};

TEST_F(CsvImportWizardTest, RefusesOnEachPageThenImportsAndRemembersTheAssignment) {
  const std::string file = root() + "/items.csv";
  // The CSV has a header row, a valid row and a row whose code is 26 letters, one over the
  // 25-character limit.
  WriteFile(file, "Name,Code,Price\nGreen tea,TEA,3.50\nToo long,ABCDEFGHIJKLMNOPQRSTUVWXYZ,1\n");
  auto wizard = ItemWizard();
  wizard->show();
  EXPECT_EQ(wizard->windowTitle(), "Import Items");

  // A path that does not exist keeps the wizard on the file page and logs "Invalid File".
  wizard->file_box()->setText(QString::fromStdString(root() + "/missing.csv"));
  wizard->next();
  EXPECT_EQ(wizard->currentId(), CsvImportWizard::kFilePage);
  wizard->file_box()->setText(QString::fromStdString(file));
  wizard->next();
  ASSERT_EQ(wizard->currentId(), CsvImportWizard::kFieldPage);
  // Rows are indexed by the field constants, and column 1 shows the assigned header or "Click to
  // assign".
  EXPECT_EQ(wizard->field_table()->item(kItemCsvCode, 1)->text(), "Click to assign");

  // Item Code is required, so next() is refused while it has no header.
  wizard->next();  // no item code
  wizard->ChooseHeader(kItemCsvDescription, 0);
  // Header 0 already belongs to the description, so this is refused as a duplicate and the code
  // stays unassigned until the next call.
  wizard->ChooseHeader(kItemCsvCode, 0);  // taken by the description
  wizard->ChooseHeader(kItemCsvCode, 1);
  wizard->ChooseHeader(kItemCsvPrice, 2);
  EXPECT_EQ(wizard->field_table()->item(kItemCsvCode, 1)->text(), "Code");
  // A start row of 0 is refused on the field page.
  wizard->start_row_box()->setText("0");
  wizard->next();
  EXPECT_EQ(wizard->currentId(), CsvImportWizard::kFieldPage);
  // The prompter logs each refusal in the order it happened: one per refused step above.
  EXPECT_EQ(prompter_.log(),
            (Lines{"! Invalid File | The file could not be found. Please select a different file.",
                   "! Required Field Unassigned | Field \"Item Code\" must be assigned a header.",
                   "! Duplicate Assignment | Please select other field as it is already assigned.",
                   "! Invalid Start Row | Please enter a positive number for the starting row."}));

  // File rows count from 1 with the header as row 1. Starting at row 2 imports the tea row and
  // reports the long code on row 3 as "Row #0003".
  wizard->start_row_box()->setText("2");
  wizard->next();
  ASSERT_EQ(wizard->currentId(), CsvImportWizard::kResultsPage);
  EXPECT_EQ(Results(*wizard),
            (Lines{"1 successful imports", "1 failed imports",
                   "Row #0003: Please ensure that the item code is not longer than 25 "
                   "characters."}));
  ItemRecord tea;
  ASSERT_TRUE(LoadItem(folder().path(), "TEA", &tea));
  EXPECT_EQ(tea.description, "Green tea");
  // The price "3.50" is stored in cents, as 350.
  EXPECT_EQ(tea.value, 350);
  wizard->hide();

  // The next wizard offers the same file and assignment; "Clear Assigned
  // Headers" empties it.
  auto again = ItemWizard();
  // No file is set here; the box is filled from the previous wizard's run.
  again->show();
  EXPECT_EQ(again->file_box()->text().toStdString(), file);
  again->next();
  EXPECT_EQ(again->field_table()->item(kItemCsvCode, 1)->text(), "Code");
  EXPECT_EQ(again->field_table()->item(kItemCsvDescription, 1)->text(), "Name");
  // After ClearAssigned, every field shows "Click to assign" and its assigned header reads -1.
  again->ClearAssigned();
  EXPECT_EQ(again->state().AssignedHeader(kItemCsvCode), -1);
  EXPECT_EQ(again->field_table()->item(kItemCsvDescription, 1)->text(), "Click to assign");
}

// This sets up a business and an administrator, logs on through the main window and opens the
// salespeople list from its command.
TEST_F(CsvImportWizardTest, SalespeopleWindowImportsAndShowsTheNewNames) {
  SaveBusinessDetails(folder().path(), {"Corner Shop", "", "", "", ""});
  const std::string admin = CreateRootAccount(folder().path(), {"Ada", "Owner", "", "", ""});
  const std::string file = root() + "/team.csv";
  WriteFile(file, "First,Last\nBen,Cole\n");
  MainWindow window(prompter_);
  ASSERT_TRUE(window.Initialize());
  window.SetLoggedOn(admin);
  window.CommandAction(kCmdViewSalespeople)->trigger();
  SalespeopleWindow* list = nullptr;
  // The list is found among the main window's children, and the last visible one is used.
  for (SalespeopleWindow* found : window.findChildren<SalespeopleWindow*>()) {
    if (found->isVisible()) list = found;
  }
  ASSERT_NE(list, nullptr);
  // Before the import, the list has one entry, the administrator.
  EXPECT_EQ(ColumnTexts(*list).size(), 1u);

  std::unique_ptr<QMenu> menu(list->BuildContextMenu(list));
  QAction* import = MenuAction(menu.get(), "Import Salespeople from CSV...");
  ASSERT_NE(import, nullptr);
  ASSERT_TRUE(import->isEnabled());
  // The handler must be set before trigger(), because the import action opens the wizard modally.
  AnswerNextModal([&file](QWidget* modal) {
    auto* wizard = qobject_cast<CsvImportWizard*>(modal);
    ASSERT_NE(wizard, nullptr);
    EXPECT_EQ(wizard->windowTitle(), "Import Team List");
    wizard->file_box()->setText(QString::fromStdString(file));
    wizard->next();
    // Headers 0 and 1 are "First" and "Last" from the file.
    wizard->ChooseHeader(kStaffCsvFirstName, 0);
    wizard->ChooseHeader(kStaffCsvLastName, 1);
    wizard->next();
    EXPECT_EQ(wizard->currentId(), CsvImportWizard::kResultsPage);
    wizard->accept();
  });
  import->trigger();
  // The list shows the new salesperson once the wizard closes. The lower-case lookup still finds
  // "Ben Cole".
  EXPECT_EQ(ColumnTexts(*list).size(), 2u);
  EXPECT_FALSE(FindStaffByName(folder().path(), "ben", "cole").empty());
}

}  // namespace
}  // namespace zentil::testing
