// The CSV import wizard for review: its three pages for items, the field
// page for salespeople, a refusal box and the progress window.
#include <QDir>
#include <QProgressDialog>
#include <QTimer>
#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

#include "import/csv_import.h"
#include "import/csv_import_items.h"
#include "import/csv_import_staff.h"
#include "money/business.h"
#include "money/tax_settings.h"
#include "ui/common/progress_runner.h"
#include "ui/common/qt_prompter.h"
#include "ui/common/qt_text.h"
#include "ui/import/csv_import_wizard.h"
#include "ui/screenshots/screenshot_camera.h"
#include "ui/screenshots/screenshots.h"

namespace zentil {
namespace {

// Shoots each box it is told to show, under the next name of its list.
class BoxCamera : public Prompter {
 public:
  // Always answers 0. Names are taken by index, and any box after the last name is not shot.
  BoxCamera(ScreenshotCamera& camera, std::vector<QString> names)
      : camera_(camera), names_(std::move(names)) {}
  int Ask(const std::string& title, const std::string& text,
          const std::vector<std::string>& buttons, PromptIcon icon) override {
    Shoot(title, text, buttons, icon);
    return 0;
  }
  void Tell(const std::string& title, const std::string& text, PromptIcon icon) override {
    Shoot(title, text, {}, icon);
  }

 private:
  void Shoot(const std::string& title, const std::string& text,
             const std::vector<std::string>& buttons, PromptIcon icon) {
    if (next_ >= names_.size()) return;
    std::unique_ptr<QMessageBox> box = QtPrompter::MakeBox(title, text, buttons, icon, nullptr);
    camera_.Shoot(box.get(), names_[next_++]);
    box->hide();
  }

  ScreenshotCamera& camera_;
  std::vector<QString> names_;
  size_t next_ = 0;
};

}  // namespace

int RenderCsvImportScreenshots(const QString& folder, const std::string& data_folder) {
  Business business(data_folder);
  ScreenshotCamera camera(folder);
  // Both wizards share this one BoxCamera, so its two names go to the first two boxes raised
  // across the whole run, in order.
  BoxCamera boxes(camera, {"csv-03-duplicate-assignment", "csv-04-required-field-unassigned"});
  const std::string items_file = S(QDir(folder).filePath(".zentil-screenshot-data/items.csv"));
  // Columns 0 to 4 are Code, Name, Retail price, VAT and Supplier. The data rows include a quoted
  // name containing a comma and a code 26 letters long.
  std::ofstream(items_file) << "Code,Name,Retail price,VAT,Supplier\n"
                               "TEA-01,\"Green tea, loose\",4.50,Default,Leafco\n"
                               "MUG-02,Blue mug,7.95,None,Potters\n"
                               "ABCDEFGHIJKLMNOPQRSTUVWXYZ,Too long a code,1.00,Default,\n"
                               "JAR-03,Honey jar,3.20,4,Hives\n";
  const std::string team_file = S(QDir(folder).filePath(".zentil-screenshot-data/team.csv"));
  std::ofstream(team_file) << "First,Last,Phone,Email\nAnn,Lee,555 0100,ann@example.com\n";
  {
    auto importer = std::make_unique<ItemCsvImporter>(
        business.path(), LoadTaxSettings(business.path()), business.currency());
    CsvImportWizard wizard(std::move(importer), boxes, UserSettings());
    wizard.file_box()->setText(Q(items_file));
    camera.Shoot(&wizard, "csv-01-items-select-file");
    wizard.next();
    // Column 1 goes to the description. Asking for column 1 again for the code raises the first
    // box, csv-03-duplicate-assignment.
    wizard.ChooseHeader(kItemCsvDescription, 1);
    wizard.ChooseHeader(kItemCsvCode, 1);  // refused: the header is taken
    camera.Shoot(&wizard, "csv-02-items-match-fields");
    // With no item code assigned yet, the page does not advance and the second box,
    // csv-04-required-field-unassigned, is shot.
    wizard.next();  // refused: no item code yet
    // Code takes column 0, price column 2 and tax column 3. Column 4 (Supplier) is left
    // unassigned.
    wizard.ChooseHeader(kItemCsvCode, 0);
    wizard.ChooseHeader(kItemCsvPrice, 2);
    wizard.ChooseHeader(kItemCsvTax, 3);
    wizard.next();
    camera.Shoot(&wizard, "csv-06-items-results");
    wizard.hide();
  }
  {
    CsvImportWizard wizard(std::make_unique<StaffCsvImporter>(business.path()), boxes,
                           UserSettings());
    wizard.file_box()->setText(Q(team_file));
    wizard.show();  // a wizard starts on its first page when shown
    wizard.next();
    wizard.ChooseHeader(kStaffCsvFirstName, 0);
    wizard.ChooseHeader(kStaffCsvLastName, 1);
    camera.Shoot(&wizard, "csv-07-team-match-fields");
    wizard.hide();
  }
  {
    // The progress window while rows are read on the worker.
    QWidget owner;
    owner.resize(400, 200);
    owner.show();
    // Same timing as the worker below. done goes from 50 to 1500 in 59 steps of 10 ms, about 590
    // ms in all, so at 300 ms it is near row 30 (750 of 1500).
    QTimer::singleShot(300, &owner, [&] {
      if (auto* window = owner.findChild<QProgressDialog*>("ProgressWindow")) {
        camera.Shoot(window, "csv-05-importing-progress");
      }
    });
    RunWithCountedProgress(
        &owner, kCsvProgressTitle, QString(),
        [](long long row, long long rows) { return Q(CsvProgressText(row, rows)); },
        kCsvImportComplete,
        [](const std::atomic<bool>&, ProgressCount& count) {
          count.total = 1500;
          for (int row = 2; row <= 60; ++row) {
            count.done = row * 25;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
          }
        });
    owner.hide();
  }
  return camera.written();
}

}  // namespace zentil
