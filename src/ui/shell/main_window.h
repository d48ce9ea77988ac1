// The main window: menus and toolbar with their command identifiers, the
// explorer bar, the to-do list and its balloons, the caption, the tray icon,
// logon, the command handler of inter-process requests and forwarded command
// lines, and leaving the program. One per process; UI thread only.
#ifndef ZENTIL_UI_SHELL_MAIN_WINDOW_H_
#define ZENTIL_UI_SHELL_MAIN_WINDOW_H_

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "link/link_service.h"
#include "money/business.h"
#include "people/privileges.h"
#include "platform/prompter.h"
#include "reports/report_period.h"
#include "shell/request_block.h"
#include "shell/request_handler.h"
#include "shell/shell_commands.h"
#include "shell/startup.h"
#include "ui/people/mail_client.h"

namespace zentil {

class RestaurantCommands;
class SalesScreenHost;
class SetupCommands;
class TodayPanel;

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit MainWindow(Prompter& prompter, QWidget* parent = nullptr);
  ~MainWindow() override;

  // The creation steps after construction: the working folder, the database
  // check, the first-run wizard and the to-do list. False when the user chose
  // "Exit Zentil" in the database question; the program then ends.
  bool Initialize();

  // Runs a command by identifier, as a menu item, toolbar button, explorer
  // task or tray entry does. Commands the logged-on salesperson may not use
  // do nothing.
  void RunCommand(int id);
  // The main window's command handler for inter-process requests.
  Response HandleCommands(const std::vector<std::string>& args);
  // A second start's arguments (argument 0 is its program path): the window
  // comes to the front and the arguments after the path run as commands.
  void ReceiveForwardedCommandLine(const std::vector<std::string>& args);

  // Opens the logon dialog; true when someone logged on.
  bool ShowLogonDialog();
  // Makes `key` the logged-on salesperson ("" logs off) and updates the window;
  // `write_log` is false when the sales screen already logged the change.
  void SetLoggedOn(const std::string& key, bool write_log = true);
  // Switches the active business to `folder` and checks its first-run state.
  void SwitchBusiness(const std::string& folder);

  void SetTransactionImporter(TransactionImporter importer) { importer_ = std::move(importer); }

  // For tests and screenshots.
  const StaffActor& actor() const { return actor_; }
  const Business& data_folder() const { return *data_folder_; }
  QAction* CommandAction(int id) const { return actions_.value(id, nullptr); }
  QWidget* ExplorerTaskWidget(int id) const;
  QWidget* explorer_bar() const { return explorer_; }
  QMenu* tray_menu() const { return tray_menu_; }
  SalesScreenHost* sales_host() const { return sales_; }
  RestaurantCommands* restaurant() const { return restaurant_; }
  TodayPanel* today_panel() const { return today_; }
  // The periodic to-do refresh: recomputes the flags and shows a balloon when
  // a task appeared since the last refresh.
  void RefreshTodoOnTimer();
  const TodoView& todo_view() const { return todo_; }
  const std::vector<std::string>& last_forwarded() const { return last_forwarded_; }
  QString caption_text() const { return caption_->text(); }
  QString logon_status_text() const;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // The status bar's "Logged on: ..." from the current salesperson.
  void ShowLogonStatus();
  QAction* MakeAction(const MenuEntry& entry);
  void BuildMenus();
  void BuildToolbar();
  void BuildExplorerBar();
  void BuildCentralArea();
  void BuildTray();
  void UpdateCommandStates();
  void RefreshTodo(bool show_balloon);
  // Moves a to-do balloon that would cover the "Logged on:" line below it.
  void KeepLogonStatusInSight();
  void RefreshCaption();
  void ShowExplorer(bool shown);
  void OpenSecurityLog();
  void NotAvailableYet(int id);
  void RestoreData();
  void ShowBusinesses();
  void QuitProgram();
  // Starts or stops the inventory link for the business in use.
  void RefreshLink();
  // A background error of the inventory link, shown as a notification.
  void ShowLinkError(const QString& text);

  Prompter& prompter_;
  // The report period offered next: the last one chosen in this run.
  PeriodMemory period_memory_;
  DesktopMailSender mail_;
  std::unique_ptr<Business> data_folder_;
  StaffActor actor_;
  TodoFlags todo_flags_;
  TodoView todo_;
  TransactionImporter importer_;
  std::vector<std::string> last_forwarded_;
  bool quitting_ = false;

  QMap<int, QAction*> actions_;
  QMap<QString, QWidget*> explorer_topics_;
  QWidget* explorer_ = nullptr;
  QLabel* caption_ = nullptr;
  QLabel* logon_status_ = nullptr;
  QMenu* tray_menu_ = nullptr;
  QSystemTrayIcon* tray_ = nullptr;
  SetupCommands* setup_ = nullptr;     // items, salespeople, customers, options
  SalesScreenHost* sales_ = nullptr;   // the sales screen and the dual screen
  TodayPanel* today_ = nullptr;        // today's figures and charts under the caption
  std::unique_ptr<LinkService> link_;  // the inventory link's worker and web server
  // Menus, tables and the restaurant terminal.
  RestaurantCommands* restaurant_ = nullptr;
};

}  // namespace zentil

#endif  // ZENTIL_UI_SHELL_MAIN_WINDOW_H_
