/*
 * Builds a three-page Qt wizard around one CsvImportState and one CsvRowImporter. The file page
 * checks and remembers the chosen path. The field page recalls the saved header assignment, lets
 * the user map CSV headers to data fields through a popup menu, and then runs the import behind a
 * counted progress window. The results page lists the state's result lines. The small page classes
 * only forward Qt's page hooks to the wizard's private methods, which is why they are friends;
 * each refusal from the state becomes a warning prompt. The two free functions build an importer,
 * run the wizard modally and report whether any row succeeded.
 */
#include "ui/import/csv_import_wizard.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWizardPage>

#include "import/csv_import_items.h"
#include "import/csv_import_staff.h"
#include "money/tax_settings.h"
#include "ui/common/progress_runner.h"
#include "ui/common/qt_text.h"

namespace zentil {

namespace {

constexpr char kExplanation[] =
    "A CSV (Comma-Separated Value) file contains data entries separated by a comma, where each "
    "row of data can be imported as an item. A CSV file can be created with most spreadsheet "
    "applications. Click the (?) button in the upper right corner of this window for examples "
    "and more information.";

// Word wrap lets long texts fit the wizard's minimum width, and the parent makes Qt own and delete
// the label.
QLabel* WrappedLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  return label;
}

// The help behind the (?) button: the layout of a file for this importer.
std::string HelpText(const CsvImporterInfo& info) {
  // With fields "Name" and "Price", this builds the header line "Name,Price" and the sample row
  // "...,...", so the example always has one column per data field.
  std::string header;
  std::string row;
  for (size_t i = 0; i < info.fields.size(); ++i) {
    // A comma goes before every field except the first, so neither line ends with a stray
    // separator.
    if (i > 0) {
      header += ",";
      row += ",";
    }
    header += info.fields[i].name;
    row += "...";
  }
  return "Each line of a CSV file is one row of data; the first line holds the column "
         "headers. Values are separated by commas, and a value holding a comma is put in "
         "double quotes (a double quote inside it is written twice). For example:\n\n" +
         header + "\n" + row +
         "\n\nSave the sheet from your spreadsheet program as \"CSV\". On the next page, "
         "assign each header of the file to the data field it holds; fields marked * must be "
         "assigned.";
}

}  // namespace

// Qt calls validatePage when Next is pressed; a false from AcceptFile keeps the user on this page.
class CsvFilePage : public QWizardPage {
 public:
  explicit CsvFilePage(CsvImportWizard* wizard) : QWizardPage(wizard), wizard_(wizard) {}
  bool validatePage() override { return wizard_->AcceptFile(); }

 private:
  CsvImportWizard* wizard_;
};

class CsvFieldPage : public QWizardPage {
 public:
  explicit CsvFieldPage(CsvImportWizard* wizard) : QWizardPage(wizard), wizard_(wizard) {}
  // Recalling before ShowAssignment makes the table show the saved assignment each time the page
  // is entered, not whatever the table held before.
  void initializePage() override {
    wizard_->state_.RecallAssignment(wizard_->settings_);
    wizard_->ShowAssignment();
  }
  // As a commit page, pressing Import runs the whole import here; a refusal returns false and the
  // page stays open with nothing stored.
  bool validatePage() override { return wizard_->RunImport(); }

 private:
  CsvImportWizard* wizard_;
};

class CsvResultsPage : public QWizardPage {
 public:
  explicit CsvResultsPage(CsvImportWizard* wizard) : QWizardPage(wizard), wizard_(wizard) {}
  // Reached only after RunImport returned true, so the state already holds the finished run's
  // results.
  void initializePage() override { wizard_->ShowResults(); }

 private:
  CsvImportWizard* wizard_;
};

// state_ is built from importer_->info(), which works only because importer_ is declared before
// state_ and so is already moved in.
CsvImportWizard::CsvImportWizard(std::unique_ptr<CsvRowImporter> importer, Prompter& prompter,
                                 SettingsStore settings, QWidget* parent)
    : QWizard(parent),
      importer_(std::move(importer)),
      prompter_(prompter),
      settings_(std::move(settings)),
      state_(importer_->info()) {
  const CsvImporterInfo& info = importer_->info();
  setObjectName("CsvImportWizard");
  setWindowTitle(Q(info.title));
  setWizardStyle(QWizard::ModernStyle);
  // The help button emits helpRequested, which is handled at the end. Back and Cancel are hidden
  // on the results page because the import has already been committed.
  setOptions(QWizard::HaveHelpButton | QWizard::NoCancelButtonOnLastPage |
             QWizard::NoBackButtonOnLastPage);
  setMinimumSize(560, 460);

  // Page 1: the file.
  auto* file_page = new CsvFilePage(this);
  file_page->setTitle("Select CSV for Import");
  file_page->setSubTitle("Select the file containing the data you wish to import.");
  auto* file_layout = new QVBoxLayout(file_page);
  auto* file_row = new QHBoxLayout;
  file_row->addWidget(new QLabel("CSV Import File:", file_page));
  // Prefilled with the last file kept in settings_, which AcceptFile updates after each accepted
  // file.
  file_box_ = new QLineEdit(Q(state_.LastFile(settings_)), file_page);
  file_box_->setObjectName("CsvFile");
  file_row->addWidget(file_box_, 1);
  auto* browse = new QPushButton("...", file_page);
  browse->setObjectName("CsvBrowse");
  browse->setFixedWidth(32);
  file_row->addWidget(browse);
  file_layout->addLayout(file_row);
  file_layout->addSpacing(8);
  file_layout->addWidget(WrappedLabel(kExplanation, file_page));
  file_layout->addSpacing(8);
  file_layout->addWidget(WrappedLabel(
      "This import wizard can populate the following fields with data from the CSV file.",
      file_page));
  auto* field_list = new QListWidget(file_page);
  field_list->setObjectName("CsvDataFields");
  // Required fields get " *", matching the note in the help text that these must be assigned.
  for (const CsvDataField& field : info.fields) {
    field_list->addItem(Q(field.name + (field.required ? " *" : "")));
  }
  field_list->setSelectionMode(QAbstractItemView::NoSelection);
  file_layout->addWidget(field_list, 1);
  connect(browse, &QPushButton::clicked, this, [this] {
    // The dialog opens in the folder of the typed path. An empty box passes an empty string, so
    // the dialog picks its own starting folder.
    QString start = file_box_->text().isEmpty() ? QString() : QFileInfo(file_box_->text()).path();
    QString chosen = QFileDialog::getOpenFileName(this, "Locate Import File", start,
                                                  "CSV Files (*.csv);;All Files (*)");
    // A cancelled dialog returns an empty name, which leaves the typed path untouched.
    if (!chosen.isEmpty()) file_box_->setText(chosen);
  });
  // The fixed PageId values let the pages be addressed by id instead of by insertion order.
  setPage(kFilePage, file_page);

  // Page 2: the header assignment.
  auto* field_page = new CsvFieldPage(this);
  field_page->setTitle("Match Data Fields");
  field_page->setSubTitle("Select CSV File Data Fields");
  field_page->setCommitPage(true);
  field_page->setButtonText(QWizard::CommitButton, "Import");
  auto* field_layout = new QVBoxLayout(field_page);
  field_layout->addWidget(WrappedLabel(
      "Click to assign the headers from your CSV file to the data fields supported by Zentil "
      "Point of Sale Software.",
      field_page));
  // One table row per data field, in the same order, so a row number is used directly as the field
  // index by ShowAssignment, OfferHeaders and ChooseHeader.
  field_table_ = new QTableWidget(static_cast<int>(info.fields.size()), 2, field_page);
  field_table_->setObjectName("CsvFieldTable");
  field_table_->setHorizontalHeaderLabels({Q(info.field_heading), "CSV File Header"});
  field_table_->verticalHeader()->hide();
  field_table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  // Editing is blocked so that column 1 changes only through the header menu and always mirrors
  // the state.
  field_table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  field_table_->setSelectionMode(QAbstractItemView::NoSelection);
  for (int row = 0; row < field_table_->rowCount(); ++row) {
    const CsvDataField& field = info.fields[row];
    auto* name = new QTableWidgetItem(Q(field.name + (field.required ? " *" : "")));
    if (field.required) {
      QFont bold = name->font();
      bold.setBold(true);
      name->setFont(bold);
    }
    field_table_->setItem(row, 0, name);
    // Every row gets an empty header item up front, so item(row, 1) is never null in
    // ShowAssignment or OfferHeaders.
    auto* header = new QTableWidgetItem;
    header->setToolTip("Click here to add or change a selection");
    field_table_->setItem(row, 1, header);
  }
  // A click in either column opens the header menu for that row's field.
  connect(field_table_, &QTableWidget::cellClicked, this,
          [this](int row, int) { OfferHeaders(row); });
  field_layout->addWidget(field_table_, 1);
  auto* bottom = new QHBoxLayout;
  auto* clear = new QPushButton("Clear Assigned Headers", field_page);
  clear->setObjectName("CsvClearAssigned");
  connect(clear, &QPushButton::clicked, this, &CsvImportWizard::ClearAssigned);
  bottom->addWidget(clear);
  bottom->addStretch(1);
  bottom->addWidget(new QLabel("Data begins on row:", field_page));
  // Shown as plain text; it is parsed and checked only by CheckForImport when Import is pressed.
  start_row_box_ = new QLineEdit(QString::number(state_.start_row()), field_page);
  start_row_box_->setObjectName("CsvStartRow");
  start_row_box_->setFixedWidth(60);
  bottom->addWidget(start_row_box_);
  field_layout->addLayout(bottom);
  setPage(kFieldPage, field_page);

  // Page 3: the results.
  auto* results_page = new CsvResultsPage(this);
  results_page->setTitle("CSV Import Results");
  results_page->setFinalPage(true);
  auto* results_layout = new QVBoxLayout(results_page);
  results_layout->addWidget(WrappedLabel(
      "The CSV import operation has completed with the following results:", results_page));
  results_list_ = new QListWidget(results_page);
  results_list_->setObjectName("CsvResults");
  results_layout->addWidget(results_list_, 1);
  setPage(kResultsPage, results_page);

  // The help text is rebuilt from the importer's field list on each request.
  connect(this, &QWizard::helpRequested, this, [this] {
    prompter_.Tell(importer_->info().title, HelpText(importer_->info()), PromptIcon::kInformation);
  });
}

CsvImportWizard::~CsvImportWizard() = default;

void CsvImportWizard::Refuse(const CsvRefusal& refusal) {
  prompter_.Tell(refusal.title, refusal.text, PromptIcon::kWarning);
}

bool CsvImportWizard::AcceptFile() {
  // ChooseFile gets the raw box text; on a refusal nothing is remembered and the page stays.
  if (auto refusal = state_.ChooseFile(S(file_box_->text()))) {
    Refuse(*refusal);
    return false;
  }
  state_.RememberFile(settings_);
  return true;
}

void CsvImportWizard::ShowAssignment() {
  // Rewrites every row from the state, so the table also undoes any display change after a refused
  // assignment.
  for (int row = 0; row < field_table_->rowCount(); ++row) {
    field_table_->item(row, 1)->setText(Q(state_.AssignedText(row)));
  }
}

void CsvImportWizard::OfferHeaders(int field) {
  QMenu menu(this);
  menu.setObjectName("CsvHeaderMenu");
  // The first entry carries -1, and each header carries its position: picking the third header
  // passes 2 to ChooseHeader.
  menu.addAction("Click to assign")->setData(-1);
  for (size_t i = 0; i < state_.headers().size(); ++i) {
    menu.addAction(Q(state_.headers()[i]))->setData(static_cast<int>(i));
  }
  // The menu opens just under the clicked cell; the cell's corner is in viewport coordinates and
  // is mapped to the screen.
  QRect cell = field_table_->visualItemRect(field_table_->item(field, 1));
  QAction* chosen = menu.exec(field_table_->viewport()->mapToGlobal(cell.bottomLeft()));
  // exec blocks until the menu closes and returns null when it is dismissed, which leaves the
  // assignment unchanged.
  if (chosen != nullptr) ChooseHeader(field, chosen->data().toInt());
}

void CsvImportWizard::ChooseHeader(int field, int header) {
  // The table is redrawn even after a refusal, so it always matches what the state actually holds.
  if (auto refusal = state_.Assign(field, header)) Refuse(*refusal);
  ShowAssignment();
}

void CsvImportWizard::ClearAssigned() {
  state_.ClearAssignment();
  ShowAssignment();
}

bool CsvImportWizard::RunImport() {
  // The start row is checked before anything is saved, so a refusal leaves the stored settings as
  // they were.
  if (auto refusal = state_.CheckForImport(S(start_row_box_->text()))) {
    Refuse(*refusal);
    return false;
  }
  // Saving the assignment before the run lets RecallAssignment offer it again the next time the
  // wizard opens.
  state_.RememberAssignment(settings_);
  RunWithCountedProgress(
      this, kCsvProgressTitle, QString(),
      [](long long row, long long rows) { return Q(CsvProgressText(row, rows)); },
      kCsvImportComplete,
      [this](const std::atomic<bool>& cancel, ProgressCount& count) {
        // The cancel flag goes to Run as a pointer. Each progress callback stores the row total
        // and then the current row into the shared atomic counts that drive the progress text.
        state_.Run(*importer_, &cancel, [&count](long long row, long long rows) {
          count.total.store(rows, std::memory_order_relaxed);
          count.done.store(row, std::memory_order_relaxed);
        });
      });
  // Returns true even if the run was cancelled, so the wizard always moves on to show whatever
  // results the state holds.
  return true;
}

void CsvImportWizard::ShowResults() {
  // Clearing first keeps the list from repeating lines when the page is initialized again.
  results_list_->clear();
  for (const std::string& line : state_.ResultLines()) results_list_->addItem(Q(line));
}

bool RunItemCsvImport(const Business& folder, Prompter& prompter, QWidget* parent) {
  // The item importer is given the folder path, that folder's tax settings and its currency.
  auto importer = std::make_unique<ItemCsvImporter>(folder.path(), LoadTaxSettings(folder.path()),
                                                    folder.currency());
  CsvImportWizard wizard(std::move(importer), prompter, UserSettings(), parent);
  wizard.exec();
  // exec is modal; the caller learns only whether at least one row was imported, whichever way the
  // wizard was closed.
  return wizard.state().succeeded() > 0;
}

bool RunStaffCsvImport(const std::string& folder, Prompter& prompter, QWidget* parent) {
  CsvImportWizard wizard(std::make_unique<StaffCsvImporter>(folder), prompter, UserSettings(),
                         parent);
  wizard.exec();
  return wizard.state().succeeded() > 0;
}

}  // namespace zentil
