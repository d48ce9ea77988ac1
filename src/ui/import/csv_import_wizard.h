// The three-page CSV import wizard ("Import Items", "Import Team List"):
// choose the file, assign its headers to the data fields, import behind a
// progress window and show the results. The state, checks and row loop are
// the engine's CsvImportState; the pages only show it. UI thread only.
#ifndef ZENTIL_UI_IMPORT_CSV_IMPORT_WIZARD_H_
#define ZENTIL_UI_IMPORT_CSV_IMPORT_WIZARD_H_

#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QWizard>
#include <memory>
#include <string>

#include "import/csv_import.h"
#include "money/business.h"
#include "platform/prompter.h"
#include "store/settings_store.h"

namespace zentil {

class CsvImportWizard : public QWizard {
  Q_OBJECT

 public:
  enum PageId { kFilePage = 0, kFieldPage = 1, kResultsPage = 2 };

  CsvImportWizard(std::unique_ptr<CsvRowImporter> importer, Prompter& prompter,
                  SettingsStore settings, QWidget* parent = nullptr);
  ~CsvImportWizard() override;

  // Shows the header menu of `field`'s row, as a click on it does.
  void OfferHeaders(int field);
  // A choice from that menu: a header index, or -1 for "Click to assign".
  void ChooseHeader(int field, int header);
  // "Clear Assigned Headers".
  void ClearAssigned();

  const CsvImportState& state() const { return state_; }
  QLineEdit* file_box() const { return file_box_; }
  QLineEdit* start_row_box() const { return start_row_box_; }
  QTableWidget* field_table() const { return field_table_; }
  QListWidget* results_list() const { return results_list_; }

 private:
  friend class CsvFilePage;
  friend class CsvFieldPage;
  friend class CsvResultsPage;

  bool AcceptFile();
  void ShowAssignment();
  bool RunImport();
  void ShowResults();
  void Refuse(const CsvRefusal& refusal);

  std::unique_ptr<CsvRowImporter> importer_;
  Prompter& prompter_;
  SettingsStore settings_;
  CsvImportState state_;
  QLineEdit* file_box_ = nullptr;
  QLineEdit* start_row_box_ = nullptr;
  QTableWidget* field_table_ = nullptr;
  QListWidget* results_list_ = nullptr;
};

// The item import opened from the items window; true when a row was imported.
bool RunItemCsvImport(const Business& folder, Prompter& prompter, QWidget* parent);
// The salespeople import opened from the salespeople window.
bool RunStaffCsvImport(const std::string& folder, Prompter& prompter, QWidget* parent);

}  // namespace zentil

#endif  // ZENTIL_UI_IMPORT_CSV_IMPORT_WIZARD_H_
