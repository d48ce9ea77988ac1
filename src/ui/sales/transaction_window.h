// `TransactionWindow`: the sales screen. The item code box (Enter adds, so a
// scanner works without the mouse), the eight-column row list, the totals and
// payments panels, salesperson and customer, and every command of the screen,
// each one call into the SaleScreen engine followed by a refresh from it. The
// focus goes back to the code box after every command. UI thread.
#ifndef ZENTIL_UI_SALES_TRANSACTION_WINDOW_H_
#define ZENTIL_UI_SALES_TRANSACTION_WINDOW_H_

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QWidget>
#include <functional>
#include <string>

#include "closing/drawer_events.h"
#include "money/business.h"
#include "platform/prompter.h"
#include "sales/payment.h"
#include "sales/sale_screen.h"
#include "ui/people/mail_client.h"

namespace zentil {

class TransactionWindow : public QWidget {
  Q_OBJECT

 public:
  // `folder` and `prompter` must outlive the window.
  TransactionWindow(const Business& folder, Prompter& prompter,
                    SaleScreenMode mode = SaleScreenMode::kSale, QWidget* parent = nullptr);
  ~TransactionWindow() override;

  SaleScreen& screen() { return screen_; }
  // Follows a logon made elsewhere (the main window); writes no log line.
  void SetLoggedOn(const std::string& key);
  // Shows a stored sale (view or edit mode). False when there is none.
  bool LoadStored(const std::string& code);
  // The card charger for the card method (nullptr: no payment component).
  void SetCardCharger(CardCharger* charger) { charger_ = charger; }
  // Redraws everything from the engine.
  void Refresh();

  // The commands, as their buttons, keys and menus run them.
  void AddItem();
  void SelectItems();
  void ManualItemEntry();
  void AdjustQuantity();
  void AdjustDiscount();
  void AdjustPrice();
  void DeleteSelected();
  void Shipping();
  // "Paid In...", "Paid Out...", "No Sale...": journaled, the drawer opens.
  void PaidIn();
  void PaidOut();
  void NoSale();
  void GiftCard();
  void SelectCustomer();
  void LogOnOrOff();
  void Pay();
  void NewTransaction();
  void OpenDraft();
  void SaveAsDraft();
  void SaveEdits();
  void ShowHelp();
  // "View Receipt" / "Print Receipt" of the sale on screen; an unsaved sale
  // is saved as a draft first.
  void ViewReceipt();
  void PrintReceipt();
  // The row menu for the current selection.
  QMenu* BuildRowMenu(QWidget* parent);

  // Puts the window where the user last left it, else at a size that fits
  // the screen (maximised on a screen smaller than a counter screen), and
  // shows it.
  void ShowPlaced();

  // Leaving the screen: an unfinished sale is voided only when the user
  // agrees. True when the window may close.
  bool MayClose();

  // Widgets, for tests and screenshots.
  QLineEdit* code_box() const { return code_box_; }
  QTreeWidget* rows_list() const { return rows_; }
  QPushButton* Button(const QString& caption) const;
  QLabel* salesperson_label() const { return salesperson_; }
  QLabel* customer_label() const { return customer_; }
  QStringList TotalsLines() const;

 signals:
  // After every refresh (the customer display follows it).
  void Refreshed();
  // The salesperson logged on ("" off) through this window's "Log On ...".
  void SalespersonChanged(const QString& key);
  // The window was closed.
  void Left();
  // A paid sale was stored under `code`.
  void SaleStored(const QString& code);

 protected:
  void closeEvent(QCloseEvent* event) override;
  // Up and Down in the code box move the row selection.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void DrawerEvent(DrawerEventKind kind);
  // The panels of the window, top to bottom.
  QLayout* BuildEntryRow();
  QWidget* BuildRowsList();
  QLayout* BuildCommandColumn();
  QLayout* BuildWhoPanel();
  QWidget* BuildTotalsPanel();
  void BindKeys();
  void SavePlacement();
  QPushButton* AddButton(const QString& caption, void (TransactionWindow::*command)(),
                         const QString& tip);
  void RunAdjust(AdjustKind kind);
  void SelectionChanged();
  void UpdateCommands();
  void FocusCodeBox();
  // Runs a modal dialog and brings the focus back to the code box.
  int RunModal(QDialog& dialog);
  int SelectedRow() const;

  const Business& folder_;
  Prompter& prompter_;
  SaleScreen screen_;
  DesktopMailSender mail_;
  CardCharger* charger_ = nullptr;
  bool refreshing_ = false;

  QLabel* code_label_;
  QLineEdit* code_box_;
  QTreeWidget* rows_;
  QLabel* salesperson_;
  QLabel* customer_;
  QLabel* date_time_;
  QWidget* totals_panel_;
  QGridLayout* totals_grid_;
  QMap<QString, QPushButton*> buttons_;
};

}  // namespace zentil

#endif  // ZENTIL_UI_SALES_TRANSACTION_WINDOW_H_
