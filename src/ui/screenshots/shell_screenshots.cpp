/*
 * Runs every screenshot part in turn and renders the shell windows itself. These are the first-run
 * wizards, the logon dialog, the main window at three logon levels with its tray menu, and the
 * shell's message boxes. RenderScreenshots clears a data folder under the output folder, points
 * the app data and config variables into it, and hands the primary data folder to each part. The
 * shell part must come first, because its wizard saves the business and administrator that later
 * parts use. The counts from all parts are summed.
 */
#include <QDir>
#include <QMessageBox>
#include <cstdlib>
#include <memory>

#include "people/staff.h"
#include "sample/sample_staff.h"
#include "shell/startup.h"
#include "store/table.h"
#include "ui/common/qt_prompter.h"
#include "ui/options/startup_wizards.h"
#include "ui/people/logon_dialog.h"
#include "ui/people/mail_client.h"
#include "ui/screenshots/backup_screenshots.h"
#include "ui/screenshots/receipt_screenshots.h"
#include "ui/screenshots/report_screenshots.h"
#include "ui/screenshots/restaurant_screenshots.h"
#include "ui/screenshots/sales_screenshots.h"
#include "ui/screenshots/screenshot_camera.h"
#include "ui/screenshots/screenshots.h"
#include "ui/screenshots/transaction_list_screenshots.h"
#include "ui/shell/main_window.h"

namespace zentil {

int RenderScreenshots(const QString& folder) {
  QDir().mkpath(folder);
  const QString data = QDir(folder).filePath(".zentil-screenshot-data");
  // Removed so that every run starts from an empty folder rather than from data left by an earlier
  // run.
  QDir(data).removeRecursively();
  // Overwrites any existing values, so anything that reads these variables later in the run sees
  // paths inside the data folder.
  setenv("ZENTIL_APPDATA", QDir(data).filePath("appdata").toUtf8().constData(), 1);
  setenv("ZENTIL_CONFIG", QDir(data).filePath("config").toUtf8().constData(), 1);
  const std::string primary = PrimaryDataFolder();
  int written = RenderShellScreenshots(folder, primary);
  written += RenderTodayScreenshots(folder, primary);
  // Sales runs before the lists, whose item dialog and sales screen use the items it saves.
  written += RenderSalesScreenshots(folder, primary);
  written += RenderListScreenshots(folder, primary);
  written += RenderTransactionListScreenshots(folder, primary);
  written += RenderBackupScreenshots(folder, primary);
  written += RenderReceiptScreenshots(folder, primary);
  written += RenderReportScreenshots(folder, primary);
  written += RenderRestaurantScreenshots(folder, primary);
  written += RenderClosingScreenshots(folder, primary);
  // Last: the import adds items the other windows are not shot with.
  written += RenderCsvImportScreenshots(folder, primary);
  return written;
}

int RenderShellScreenshots(const QString& folder, const std::string& primary) {
  ScreenshotCamera shooter(folder);
  FirstButtonPrompter canned;

  // First run: the Quick Start wizard, its refusal balloon and the second page.
  {
    StartupWizardDialog wizard(StartupWizard::kQuickStart, primary, canned);
    shooter.Shoot(&wizard, "01-quick-start-step1");
    // Validating the empty first page raises the refusal balloon for the next shot.
    wizard.business_page()->validatePage();
    shooter.Shoot(&wizard, "02-quick-start-step1-balloon");
    wizard.business_page()->name_box()->setText("Corner Grocery");
    wizard.business_page()->number_box()->setText("ABN 12 345 678");
    wizard.business_page()->address_box()->setPlainText("12 High Street\nSpringfield");
    wizard.business_page()->contact_box()->setPlainText("555 123 4567");
    wizard.next();
    AdministratorPage* admin = wizard.administrator_page();
    admin->first_name_box()->setText("Ada");
    admin->last_name_box()->setText("Owner");
    admin->email_box()->setText("ada@example.com");
    admin->password_box()->setText("secret");
    // The verify box does not match the password, so validation is refused. It is then corrected
    // before SaveResults stores the business and administrator.
    admin->verify_box()->setText("secrets");
    admin->validatePage();
    shooter.Shoot(&wizard, "03-quick-start-step2-balloon");
    admin->verify_box()->setText("secret");
    wizard.SaveResults();
  }
  {
    StartupWizardDialog wizard(StartupWizard::kAdministrator, primary, canned);
    shooter.Shoot(&wizard, "04-administrator-wizard");
  }
  (void)StoreNewStaff(primary, {.first_name = "Sam", .last_name = "Seller"});

  // Logon dialog, and its refusal of a wrong password.
  DesktopMailSender mail;
  {
    LogonDialog logon(primary, canned, mail);
    shooter.Shoot(&logon, "05-logon");
    logon.password_box()->setText("wrong");
    // A wrong password is submitted so that the refusal can be shot.
    logon.logon_button()->click();
    shooter.Shoot(&logon, "06-logon-wrong-password");
  }

  // The main window at each logon level.
  {
    MainWindow window(canned);
    window.Initialize();
    shooter.Shoot(&window, "07-main-window-logged-off");
    // Key "1" is logged on for the administrator shot, and the Today panel is waited for before
    // each logged-on shot.
    window.SetLoggedOn("1");
    WaitForTodayPanel(window);
    shooter.Shoot(&window, "08-main-window-administrator");
    std::string seller;
    // Takes the last member not marked root; when that is the only such member, it is the one just
    // stored.
    for (const StaffMember& member : AllStaff(primary)) {
      if (!member.root) seller = member.key;
    }
    window.SetLoggedOn(seller);
    WaitForTodayPanel(window);
    shooter.Shoot(&window, "09-main-window-salesperson");
    // Sizes the menu to its contents before it is shot on its own.
    window.tray_menu()->adjustSize();
    shooter.Shoot(window.tray_menu(), "10-tray-menu");
    window.tray_menu()->hide();
    window.hide();
  }

  // Message boxes the shell asks.
  const struct {
    const char* name;
    const char* title;
    std::string text;
    std::vector<std::string> buttons;
    PromptIcon icon;
  } boxes[] = {
      {"11-confirm-exit",
       "Confirm Exit",
       "Do you want Zentil Point of Sale Software to continue working in the background?",
       {"Continue in Background", "Close Program", "Cancel"},
       PromptIcon::kQuestion},
      {"12-wizard-cancelled",
       kWizardCancelledTitle,
       ApplyQuickStartCancelled(primary),
       {},
       PromptIcon::kInformation},
      {"13-data-update",
       "Data Update",
       "Zentil needs to update the database to the current version.\r\n\r\nIt is recommended "
       "that you back up your data before continuing.",
       {"Backup", "Skip Backup", "Exit Zentil"},
       PromptIcon::kQuestion},
  };
  // Each box is built straight from the table, owned here and shown only for its shot. The second
  // box's text is what ApplyQuickStartCancelled(primary) returned while the table was being built.
  for (const auto& box : boxes) {
    std::unique_ptr<QMessageBox> shown =
        QtPrompter::MakeBox(box.title, box.text, box.buttons, box.icon, nullptr);
    shooter.Shoot(shown.get(), box.name);
    shown->hide();
  }
  return shooter.written();
}

}  // namespace zentil
