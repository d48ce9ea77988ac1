/*
 * Builds the program's shell and routes each command id through `RunCommand`. The shell holds
 * menus, toolbar, explorer bar, tray menu, logon status and the Today panel. `MakeAction` creates
 * one QAction per id and keeps it in `actions_`, so menus, toolbar and tray share it and
 * `UpdateCommandStates` enables all of them from the current actor. `SetLoggedOn` changes the
 * actor: it writes log lines, closes helper windows, resets the sales screen and the Today panel,
 * and recomputes the to-do list. `Initialize` must run after construction, and its false result
 * ends the start. Ids not handled in `RunCommand` go to setup, restaurant, report and transaction
 * handlers in turn.
 */
#include "ui/shell/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QProcess>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "backup/businesses.h"
#include "backup/restore.h"
#include "log/activity_log.h"
#include "people/logon.h"
#include "people/staff.h"
#include "platform/clock.h"
#include "printers/escpos_print.h"
#include "sales/database_upgrade.h"
#include "sales/pending_payment.h"
#include "store/table.h"
#include "ui/backup/backup_dialog.h"
#include "ui/backup/businesses_dialog.h"
#include "ui/closing/close_day_dialog.h"
#include "ui/common/balloon.h"
#include "ui/common/qt_text.h"
#include "ui/options/setup_commands.h"
#include "ui/options/startup_wizards.h"
#include "ui/people/logon_dialog.h"
#include "ui/receipts/receipt_printer_jobs.h"
#include "ui/reports/report_commands.h"
#include "ui/restaurant/restaurant_commands.h"
#include "ui/sales/sales_screen_host.h"
#include "ui/sales/transaction_commands.h"
#include "ui/shell/today_panel.h"

namespace zentil {
namespace {

// 15 × 60 × 1000 = 900000 ms.
constexpr int kTodoRefreshMilliseconds = 15 * 60 * 1000;

// Toolbar buttons whose windows belong to the sales screen and administration.
struct ToolbarButton {
  int id;
  const char* label;
};
// Each button gets its action through `MakeAction`. An id a menu already made reuses that action,
// so these labels apply only to ids the menus lack.
constexpr ToolbarButton kToolbarButtons[] = {
    {kCmdToolbarTransaction, "New Sale"},
    {kCmdRefunds, "Refunds"},
    {kCmdToolbarAdministration, "Administration"},
};

}  // namespace

// The order matters. Menus make the actions the toolbar looks up, and the central area creates
// `today_` and the explorer links before any signal or refresh can touch them.
MainWindow::MainWindow(Prompter& prompter, QWidget* parent)
    : QMainWindow(parent), prompter_(prompter), data_folder_(std::make_unique<Business>()) {
  setObjectName("MainWindow");
  setWindowTitle("Zentil");
  setWindowIcon(style()->standardIcon(QStyle::SP_ComputerIcon));
  resize(1000, 680);  // room for the Today charts; still inside a 1024x768 screen
  BuildMenus();
  BuildToolbar();
  BuildCentralArea();
  BuildTray();
  // A program left running for weeks still raises the backup and card
  // reminders: the to-do list is recomputed now and then, with a balloon only
  // when a task appeared.
  auto* todo_timer = new QTimer(this);
  connect(todo_timer, &QTimer::timeout, this, &MainWindow::RefreshTodoOnTimer);
  // The timer is a child of the window, so it stops when the window is destroyed.
  todo_timer->start(kTodoRefreshMilliseconds);
  setup_ = new SetupCommands(*data_folder_, prompter_, this);
  // A level change reaches every open window: the main window's commands and
  // caption and the sales screen's commands.
  connect(setup_, &SetupCommands::ActorChanged, this, [this] {
    // The actor is re-read from staff so a changed level applies without logging on again. Unlike
    // `SetLoggedOn`, this writes no log lines and closes no windows.
    actor_ = CurrentStaff(data_folder_->path(), actor_.key);
    today_->SetViewer(data_folder_->path(), actor_);
    ShowLogonStatus();
    if (sales_ != nullptr) sales_->SetLoggedOn(actor_.key);
    UpdateCommandStates();
    RefreshTodo(true);
  });
  connect(setup_, &SetupCommands::TodoChanged, this, [this] { RefreshTodo(true); });
  connect(setup_, &SetupCommands::OptionsSaved, this, &MainWindow::RefreshLink);
  // The worker reports from its own thread; the text crosses to this one.
  link_ = std::make_unique<LinkService>([this](const std::string& error) {
    // `QueuedConnection` runs the lambda on this object's thread. The text is converted to a
    // QString first and captured by value, so it outlives the worker's string.
    QMetaObject::invokeMethod(
        this, [this, text = Q(error)] { ShowLinkError(text); }, Qt::QueuedConnection);
  });
  sales_ = new SalesScreenHost(*data_folder_, prompter_, this);
  restaurant_ = new RestaurantCommands(*data_folder_, prompter_, this);
  // A salesperson chosen on the sales screen becomes the actor without log lines (`write_log`
  // false).
  connect(sales_, &SalesScreenHost::SalespersonChanged, this,
          [this](const QString& key) { SetLoggedOn(key.toStdString(), false); });
  connect(sales_, &SalesScreenHost::SaleStored, this, [this](const QString& code) {
    // A stored sale is reported to the Today panel with the transactions table path and its code.
    today_->TransactionStored(TablePath(data_folder_->path(), kTransactionsTable),
                              code.toStdString());
  });
  connect(sales_, &SalesScreenHost::DualScreenChanged, this, [this](bool open) {
    if (QAction* action = actions_.value(kCmdDualScreen)) action->setChecked(open);
  });
  statusBar()->showMessage("Ready");
  UpdateCommandStates();
}

// The link service is shut down first, since its error callback captures `this`.
MainWindow::~MainWindow() { link_->Shutdown(); }

// Runs at start, after a business switch and when options are saved, with the current and primary
// folders.
void MainWindow::RefreshLink() { link_->Refresh(data_folder_->path(), PrimaryDataFolder()); }

void MainWindow::ShowLinkError(const QString& text) {
  statusBar()->showMessage(text);
  // The tray message needs both a created tray icon and a tray available now; otherwise the error
  // is only in the status bar.
  if (tray_ != nullptr && QSystemTrayIcon::isSystemTrayAvailable()) {
    tray_->showMessage("Zentil Point of Sale Software", text, QSystemTrayIcon::Warning);
  }
}

bool MainWindow::Initialize() {
  // The folder is resolved from the user's saved working folder and checked against the primary
  // one. The path changes only when the result differs.
  const std::string working = BusinessToShow(
      PrimaryDataFolder(), ResolveWorkingFolder(UserSettings(), data_folder_->path()));
  if (working != data_folder_->path()) data_folder_->SetPath(working);

  // Unlike the menu command, the upgrade-time backup passes no hook for closing the sales screen.
  auto backup = [this] { RunBackupCommand(this, prompter_, nullptr); };
  if (CheckAndUpgradeAll(prompter_, PrimaryDataFolder(), backup, data_folder_.get()) ==
      UpgradeCheckResult::kExit) {
    // Only the upgrade check asking to exit returns false, and the caller then ends the program.
    return false;
  }

  ShowExplorer(ExplorerBarShown(UserSettings()));
  RunStartupWizard(WizardNeeded(data_folder_->path()), data_folder_->path(), prompter_, this);
  // Interrupted sales are recovered after the wizard and before anyone logs on.
  RecoverInterruptedSales(*data_folder_);
  RefreshCaption();
  // Starts with no one logged on, which also sets the Today panel viewer and the to-do list.
  SetLoggedOn("");
  RefreshLink();
  return true;
}

void MainWindow::SwitchBusiness(const std::string& folder) {
  // Logs off against the old folder first, so the log-off line uses the old business's staff name.
  // The second call sets actor and panel for the new folder.
  SetLoggedOn("");
  data_folder_->SetPath(folder);
  RunStartupWizard(WizardNeeded(folder), folder, prompter_, this);
  RefreshCaption();
  SetLoggedOn("");
  RefreshLink();
}

QAction* MainWindow::MakeAction(const MenuEntry& entry) {
  // An id already made returns the existing action, so the first entry seen for an id fixes its
  // label and checkability.
  QAction* action = actions_.value(entry.id, nullptr);
  if (action != nullptr) return action;
  action = new QAction(Q(entry.label), this);
  action->setObjectName(QString("command_%1").arg(entry.id));
  action->setCheckable(entry.checkable);
  action->setData(entry.id);
  const int id = entry.id;
  // Every trigger passes through `RunCommand`, whose enabled check applies even when the action's
  // state is stale.
  connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
  actions_.insert(id, action);
  return action;
}

void MainWindow::BuildMenus() {
  // A `std::function` so the lambda can call itself for nested submenus. A submenu title is tested
  // before the separator check.
  std::function<void(QMenu*, const std::vector<MenuEntry>&)> fill =
      [&](QMenu* menu, const std::vector<MenuEntry>& entries) {
        for (const MenuEntry& entry : entries) {
          if (!entry.submenu_title.empty()) {
            fill(menu->addMenu(Q(entry.submenu_title)), entry.submenu);
          } else if (entry.separator()) {
            menu->addSeparator();
          } else {
            menu->addAction(MakeAction(entry));
          }
        }
      };
  for (const Menu& menu : MainMenu()) fill(menuBar()->addMenu(Q(menu.title)), menu.entries);
}

void MainWindow::BuildToolbar() {
  QToolBar* toolbar = addToolBar("Main");
  toolbar->setObjectName("MainToolbar");
  toolbar->setMovable(false);
  toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  // The logon action is looked up, not made, so the toolbar shows the menus' own action.
  toolbar->addAction(actions_.value(kCmdLogOn));
  toolbar->addSeparator();
  for (const ToolbarButton& button : kToolbarButtons) {
    toolbar->addAction(MakeAction(MenuEntry{button.id, button.label, false, "", {}}));
  }
  // The counter starts from the keyboard too: F9 opens the sales screen, as
  // it starts a new sale there, and Ctrl+L logs on.
  if (QAction* sale = actions_.value(kCmdToolbarTransaction)) {
    // The shortcut is set on the shared action, so menus showing it show F9 too.
    sale->setShortcut(QKeySequence(Qt::Key_F9));
    sale->setToolTip("New Sale (F9)");
  }
  if (QAction* logon = actions_.value(kCmdLogOn)) {
    // Ctrl+L is added only when the menu entry gave no shortcut.
    if (logon->shortcut().isEmpty()) logon->setShortcut(QKeySequence("Ctrl+L"));
  }
  auto* lists = new QToolButton(toolbar);
  lists->setObjectName("ListButton");
  lists->setText("Lists");
  // `InstantPopup` opens the Lists menu on press, with no separate arrow.
  lists->setPopupMode(QToolButton::InstantPopup);
  auto* popup = new QMenu(lists);
  for (const MenuEntry& entry : ListPopupMenu()) popup->addAction(MakeAction(entry));
  lists->setMenu(popup);
  toolbar->addWidget(lists);
}

void MainWindow::BuildExplorerBar() {
  explorer_ = new QScrollArea(this);
  explorer_->setObjectName("ExplorerBar");
  // `explorer_` is created as a QScrollArea two lines up, so the cast holds.
  auto* scroll = static_cast<QScrollArea*>(explorer_);
  scroll->setWidgetResizable(true);
  scroll->setFixedWidth(250);
  auto* panel = new QWidget;
  panel->setObjectName("ExplorerPanel");
  // The rules use the dynamic properties `topic` and `heading` set below. Disabled links turn grey
  // when `UpdateCommandStates` disables them.
  panel->setStyleSheet(
      "QWidget#ExplorerPanel { background: #d6dff7; }"
      "QFrame[topic=\"true\"] { background: #eef2fd; border: 1px solid #ffffff; }"
      "QLabel[heading=\"true\"] { font-weight: bold; color: #215dc6; padding: 4px; "
      " background: #ffffff; }"
      "QPushButton { border: none; text-align: left; color: #215dc6; padding: 2px 10px; }"
      "QPushButton:hover { text-decoration: underline; }"
      "QPushButton:disabled { color: #8a93a8; }");
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(10, 10, 10, 10);
  column->setSpacing(10);
  for (const ExplorerTopic& topic : ExplorerTopics()) {
    auto* frame = new QFrame(panel);
    frame->setProperty("topic", true);
    frame->setObjectName(QString("topic_%1").arg(Q(topic.title)));
    auto* inner = new QVBoxLayout(frame);
    inner->setContentsMargins(0, 0, 0, 6);
    inner->setSpacing(1);
    auto* heading = new QLabel(Q(topic.title), frame);
    heading->setProperty("heading", true);
    inner->addWidget(heading);
    for (const ExplorerTask& task : topic.tasks) {
      auto* link = new QPushButton(Q(task.label), frame);
      // `task_<id>` is how `ExplorerTaskWidget` finds a link; with two tasks of one id,
      // `findChild` returns only one of them.
      link->setObjectName(QString("task_%1").arg(task.id));
      link->setCursor(Qt::PointingHandCursor);
      link->setFlat(true);
      if (!task.tip.empty()) link->setToolTip(Q(task.tip));
      const int id = task.id;
      connect(link, &QPushButton::clicked, this, [this, id] { RunCommand(id); });
      inner->addWidget(link);
    }
    column->addWidget(frame);
    // Topics are keyed by title so `RefreshTodo` can hide the whole to-do topic.
    explorer_topics_.insert(Q(topic.title), frame);
  }
  column->addStretch();
  scroll->setWidget(panel);
}

// Null before the explorer bar is built or when no link has that id.
QWidget* MainWindow::ExplorerTaskWidget(int id) const {
  return explorer_ != nullptr ? explorer_->findChild<QWidget*>(QString("task_%1").arg(id))
                              : nullptr;
}

void MainWindow::BuildCentralArea() {
  BuildExplorerBar();
  auto* central = new QWidget(this);
  auto* row = new QHBoxLayout(central);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(explorer_);
  auto* content = new QWidget(central);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(20, 16, 20, 16);
  caption_ = new QLabel(content);
  caption_->setObjectName("Caption");
  caption_->setStyleSheet("font-size: 16pt; font-weight: bold;");
  logon_status_ = new QLabel(content);
  logon_status_->setObjectName("LogonStatus");
  today_ = new TodayPanel(content);
  column->addWidget(caption_);
  column->addWidget(logon_status_);
  // Stretch factor 1 gives the Today panel the spare height.
  column->addWidget(today_, 1);
  column->addStretch();
  row->addWidget(content, 1);
  setCentralWidget(central);
}

void MainWindow::BuildTray() {
  tray_menu_ = new QMenu(this);
  tray_menu_->setObjectName("TrayMenu");
  // The tray menu is built even without a system tray, so its actions exist for the menus and
  // `RunCommand`.
  for (const MenuEntry& entry : TrayMenu()) {
    if (entry.separator()) {
      tray_menu_->addSeparator();
      continue;
    }
    QAction* action = MakeAction(entry);
    tray_menu_->addAction(action);
    // The open entry is the default action, shown as the menu's default.
    if (entry.id == kCmdTrayOpen) tray_menu_->setDefaultAction(action);
  }
  // With no tray available, `tray_` stays null, and `ShowLinkError` checks for that.
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
  tray_ = new QSystemTrayIcon(windowIcon(), this);
  tray_->setToolTip("Zentil Point of Sale Software");
  tray_->setContextMenu(tray_menu_);
  connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
    // A single click (Trigger) or a double-click restores the window.
    if (r == QSystemTrayIcon::DoubleClick || r == QSystemTrayIcon::Trigger) {
      RunCommand(kCmdTrayOpen);
    }
  });
  tray_->show();
}

void MainWindow::UpdateCommandStates() {
  // Actions and explorer links are separate widgets sharing ids, so each is enabled in its own
  // loop.
  for (auto it = actions_.begin(); it != actions_.end(); ++it) {
    it.value()->setEnabled(CommandEnabled(it.key(), actor_));
  }
  if (explorer_ == nullptr) return;
  for (const ExplorerTopic& topic : ExplorerTopics()) {
    for (const ExplorerTask& task : topic.tasks) {
      if (QWidget* link = ExplorerTaskWidget(task.id)) {
        link->setEnabled(CommandEnabled(task.id, actor_));
      }
    }
  }
}

// `write_log` is false when the sales screen picks the salesperson. An empty key gives an empty
// StaffActor, meaning no one. Logging the same key on again still writes an off line and an on
// line.
void MainWindow::SetLoggedOn(const std::string& key, bool write_log) {
  if (actor_.logged_on() && write_log) {
    LogSalespersonLoggedOff(StaffDisplayName(data_folder_->path(), actor_.key));
  }
  actor_ = key.empty() ? StaffActor{} : CurrentStaff(data_folder_->path(), key);
  // Setup and restaurant windows are closed, so none stays open under the previous actor.
  if (setup_ != nullptr) setup_->CloseWindows();
  if (restaurant_ != nullptr) restaurant_->CloseWindows();
  if (sales_ != nullptr) sales_->SetLoggedOn(actor_.key);
  today_->SetViewer(data_folder_->path(), actor_);
  if (actor_.logged_on() && write_log) {
    LogSalespersonLoggedOn(StaffDisplayName(data_folder_->path(), actor_.key));
  }
  ShowLogonStatus();
  UpdateCommandStates();
  RefreshTodo(true);
}

QString MainWindow::logon_status_text() const { return logon_status_->text(); }

void MainWindow::ShowLogonStatus() {
  if (actor_.logged_on()) {
    const std::string name = StaffDisplayName(data_folder_->path(), actor_.key);
    logon_status_->setText(
        Q("Logged on: " + name + (actor_.administrator() ? " (Administrator)" : " (Salesperson)")));
  } else {
    logon_status_->setText("No one is logged on.");
  }
  // The logon command says what it will do now.
  if (QAction* logon = actions_.value(kCmdLogOn)) {
    logon->setText(Q(LogOnLabel(actor_.logged_on())));
    // The tooltip is the label with `&` accelerator marks removed, followed by the shortcut in the
    // platform's notation.
    logon->setToolTip(logon->text().remove('&') + " (" +
                      logon->shortcut().toString(QKeySequence::NativeText) + ")");
  }
}

bool MainWindow::ShowLogonDialog() {
  LogonDialog dialog(data_folder_->path(), prompter_, mail_, this);
  // A cancelled dialog returns false and leaves the actor unchanged.
  if (dialog.exec() != QDialog::Accepted) return false;
  SetLoggedOn(dialog.logged_on_key());
  return true;
}

void MainWindow::RefreshTodoOnTimer() {
  // Recomputes quietly, then again with a balloon only when the task list changed, so the timer
  // does not repeat the same balloon. Swapping one task for another also counts as a change.
  const std::vector<int> before = todo_.tasks;
  RefreshTodo(false);
  if (todo_.tasks != before) RefreshTodo(true);
}

void MainWindow::RefreshTodo(bool show_balloon) {
  SettingsStore user = UserSettings();
  // Flags are recomputed from the business folder, user and machine settings and the current time.
  // The view built from them depends on the actor.
  todo_flags_ =
      ComputeTodoFlags(data_folder_->path(), user, MachineSettings(), CurrentClock().Now());
  todo_ = BuildTodoView(todo_flags_, actor_);
  const ExplorerTopic& todo_topic = TodoTopic();
  for (const ExplorerTask& task : todo_topic.tasks) {
    QWidget* link = ExplorerTaskWidget(task.id);
    if (link == nullptr) continue;
    bool shown = false;
    for (int id : todo_.tasks) shown = shown || id == task.id;
    link->setVisible(shown);
  }
  if (QWidget* topic = explorer_topics_.value(Q(todo_topic.title), nullptr)) {
    // The whole to-do topic hides when no task is due.
    topic->setVisible(!todo_.tasks.empty());
  }
  if (show_balloon && !todo_.balloon_text.empty()) {
    QWidget* link = ExplorerTaskWidget(todo_.balloon_task);
    // The balloon points at its task's link only while the explorer is shown; otherwise the text
    // goes to the status bar.
    if (link != nullptr && !explorer_->isHidden()) {
      ShowBalloon(link, Q(todo_.balloon_text), false, true);
      // The balloon may land over the logon status line, so it is moved out of the way.
      KeepLogonStatusInSight();
    } else {
      statusBar()->showMessage(Q(todo_.balloon_text));
    }
  }
}

void MainWindow::KeepLogonStatusInSight() {
  // The logon status line's rectangle in window coordinates. Visible balloons crossing it move to
  // 6 px below its bottom, for example y 86 for a bottom of 80.
  const QRect status(logon_status_->mapTo(this, QPoint(0, 0)), logon_status_->size());
  for (QLabel* balloon : findChildren<QLabel*>("balloon")) {
    if (balloon->isVisible() && balloon->geometry().intersects(status)) {
      balloon->move(balloon->x(), status.bottom() + 6);
    }
  }
}

void MainWindow::RefreshCaption() { caption_->setText(Q(MainWindowCaption(data_folder_->path()))); }

void MainWindow::ShowExplorer(bool shown) {
  explorer_->setVisible(shown);
  // The checkable action follows the explorer bar's visibility.
  if (QAction* action = actions_.value(kCmdExplorerBar)) action->setChecked(shown);
}

void MainWindow::OpenSecurityLog() {
  // Opens the log folder with `xdg-open` as a detached process. A start failure shows the folder
  // path in the status bar.
  if (!QProcess::startDetached("xdg-open", {Q(LogFolder())})) {
    statusBar()->showMessage("The log folder could not be opened: " + Q(LogFolder()));
  }
}

void MainWindow::NotAvailableYet(int id) {
  if (QAction* action = actions_.value(id)) {
    // A checkable action is unchecked again so an unavailable toggle does not look switched on.
    if (action->isCheckable()) action->setChecked(false);
  }
  statusBar()->showMessage("This command is not available in this version yet.", 5000);
}

void MainWindow::RunCommand(int id) {
  // Explorer links, tray clicks and shortcuts all end here, so disabled commands are refused even
  // if a widget's state is stale.
  if (!CommandEnabled(id, actor_)) return;
  switch (id) {
    case kCmdLogOn:
      // Logging off happens only if the sales screen closes; keeping an unfinished sale keeps the
      // actor.
      if (actor_.logged_on()) {
        // An unfinished sale gets the sales screen's question first.
        if (sales_->CloseSalesScreen()) SetLoggedOn("");
        return;
      }
      ShowLogonDialog();
      return;
    // Always shows the logon dialog, even while someone is logged on.
    case kCmdTodoLogOn:
      ShowLogonDialog();
      return;
    case kCmdExplorerBar: {
      // Toggles from the current visibility, and the choice is saved to user settings before the
      // bar changes.
      const bool shown = !explorer_->isVisible();
      SettingsStore user = UserSettings();
      SetExplorerBarShown(user, shown);
      ShowExplorer(shown);
      return;
    }
    case kCmdSecurityLog:
      OpenSecurityLog();
      return;
    case kCmdTrayOpen:
      showNormal();
      raise();
      activateWindow();
      return;
    case kCmdTrayExitToTray:
      hide();
      return;
    case kCmdTrayExitTurnOff:
      // An unfinished sale gets the sales screen's question (and its void log
      // line) before the program ends.
      if (sales_->CloseSalesScreen()) QuitProgram();
      return;
    case kCmdToolbarTransaction:
    case kCmdSalesScreen:
      sales_->OpenSalesScreen(actor_.key);
      return;
    case kCmdDualScreen:
      sales_->SetDualScreen(!sales_->dual_screen_open());
      return;
    case kCmdBackUpData:
    case kCmdTodoBackUpData:
      // After a successful backup the to-do list is refreshed quietly, so a backup task can
      // disappear without a balloon.
      if (RunBackupCommand(this, prompter_, [this] { return sales_->CloseSalesScreen(); })) {
        RefreshTodo(false);
      }
      return;
    case kCmdRestoreData:
      RestoreData();
      return;
    case kCmdMultipleBusinesses:
      ShowBusinesses();
      return;
    case kCmdCloseDay: {
      CloseDayDialog dialog(*data_folder_, actor_.key, this);
      dialog.exec();
      // The Today panel refreshes after the dialog, whatever its result.
      if (today_ != nullptr) today_->Refresh();
      return;
    }
    case kCmdOpenDrawer: {
      // The folder and name are copied into the job's lambda, so it does not read the window's
      // state later.
      const std::string folder = data_folder_->path();
      const std::string name = StaffDisplayName(folder, actor_.key);
      RunPrinterJob(this, [folder, name] { return OpenCashDrawer(folder, name); });
      return;
    }
    default:
      // Sales screen, lists, reports, options, backup, businesses and the
      // restaurant windows arrive with their own parts of the program.
      if (setup_->Run(id, actor_)) return;
      if (restaurant_->Run(id, actor_)) return;
      if (RunReportCommand(this, data_folder_->path(), id, prompter_, period_memory_)) return;
      // The first callback refreshes the to-do list and the Today panel; the second reports a
      // stored refund with the refunds table path.
      if (RunTransactionCommand(
              id, *data_folder_, actor_, prompter_, this,
              [this] {
                RefreshTodo(false);
                today_->Refresh();
              },
              [this](const std::string& code) {
                today_->TransactionStored(TablePath(data_folder_->path(), kRefundsTable), code);
              })) {
        return;
      }
      NotAvailableYet(id);
      return;
  }
}

Response MainWindow::HandleCommands(const std::vector<std::string>& args) {
  // `importer_`, when set, replaces the standard file import. Either way the to-do list is
  // refreshed quietly afterwards.
  TransactionImporter run_import = [this](const std::string& path) {
    if (importer_) {
      importer_(path);
    } else {
      ImportTransactionFile(*data_folder_, path, actor_, prompter_);
    }
    RefreshTodo(false);
  };
  return RunMainWindowCommands(args, run_import);
}

void MainWindow::ReceiveForwardedCommandLine(const std::vector<std::string>& args) {
  // `args[0]` is the other start's program name. Only the arguments after it are run, so a bare
  // second start just brings this window forward.
  last_forwarded_ = args;
  RunCommand(kCmdTrayOpen);
  if (args.size() > 1) {
    Response response = HandleCommands({args.begin() + 1, args.end()});
    // Failures are shown in the status bar for 8 seconds.
    if (response.result != kResultSuccess) statusBar()->showMessage(Q(response.text), 8000);
  }
}

void MainWindow::RestoreData() {
  RestoreHooks hooks;
  hooks.close_sales_screen = [this] { return sales_->CloseSalesScreen(); };
  hooks.log_off = [this] { SetLoggedOn(""); };
  // A cancelled restore leaves folder and actor as they were. The restore itself gets hooks to
  // close the sales screen and to log off.
  if (RunRestoreCommand(this, prompter_, hooks) == RestoreOutcome::kCancelled) return;
  // The business remembered before may not be in the backup.
  const std::string primary = PrimaryDataFolder();
  data_folder_->SetPath(BusinessToShow(primary, ResolveWorkingFolder(UserSettings(), primary)));
  RefreshCaption();
  SetLoggedOn("");
}

void MainWindow::ShowBusinesses() {
  BusinessesDialog dialog(
      PrimaryDataFolder(), data_folder_->path(), prompter_,
      [this](const std::string& folder) {
        // Returning false tells the dialog no switch happened: only an administrator can switch,
        // and only after the sales screen closes. The new folder is saved before switching.
        if (!actor_.administrator() || !sales_->CloseSalesScreen()) return false;
        SettingsStore user = UserSettings();
        StoreWorkingFolder(user, folder);
        SwitchBusiness(folder);
        return true;
      },
      this);
  dialog.exec();
}

void MainWindow::QuitProgram() {
  // Set before `close()`, so the close event it raises is accepted without asking.
  quitting_ = true;
  close();
  QApplication::quit();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (quitting_) {
    event->accept();
    return;
  }
  // The sales screen goes first; an unfinished sale the user keeps keeps
  // the program open.
  if (!sales_->CloseSalesScreen()) {
    event->ignore();
    return;
  }
  // `Ask` returns the chosen button's index: 0 hides the window, 1 quits, and Cancel or any other
  // value leaves it open.
  const int choice = prompter_.Ask(
      "Confirm Exit",
      "Do you want Zentil Point of Sale Software to continue working in the background?",
      {"Continue in Background", "Close Program", "Cancel"}, PromptIcon::kQuestion);
  // The event is ignored in every case, because hiding is done by hand and quitting goes through
  // `QuitProgram`. Its `close()` re-enters this method with `quitting_` set and is accepted there.
  event->ignore();
  if (choice == 0) {
    hide();
  } else if (choice == 1) {
    QuitProgram();
  }
}

}  // namespace zentil
