/*
 * Drives one RefundScreen engine from a Qt widget. Each command calls into screen_ and then
 * Refresh, which rebuilds the title, lines, people labels, totals and button states from the
 * engine. Buttons are kept by caption in buttons_, and Refresh and Button() find them there. An
 * event filter on the line list, the code box and every button moves selection, deletes lines and
 * sends typed characters to the code box. ProcessRefund opens the payment dialog over a session
 * from BeginProcess. It stores the refund only when the dialog is accepted, then emits
 * RefundStored and prints.
 */
#include "ui/sales/refunds_window.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "people/privileges.h"
#include "ui/catalogue/items_window.h"
#include "ui/common/balloon.h"
#include "ui/common/qt_text.h"
#include "ui/receipts/receipt_printer_jobs.h"
#include "ui/sales/adjust_dialogs.h"
#include "ui/sales/browse_transactions_dialog.h"
#include "ui/sales/gift_card_dialogs.h"
#include "ui/sales/manual_item_dialog.h"
#include "ui/sales/payment_dialog.h"
#include "ui/sales/receipt_commands.h"
#include "ui/sales/refund_lines.h"

namespace zentil {
namespace {

// Searches kRefundButtons linearly by exact caption and returns an empty tip when no caption
// matches.
QString TipFor(const char* caption) {
  for (const RefundButton& button : kRefundButtons) {
    if (QString(button.caption) == caption) return button.tip;
  }
  return {};
}

}  // namespace

RefundsWindow::RefundsWindow(const Business& folder, Prompter& prompter, QWidget* parent)
    : QWidget(parent), folder_(folder), prompter_(prompter), screen_(folder, prompter) {
  setObjectName("RefundsWindow");
  resize(900, 560);
  auto* outer = new QHBoxLayout(this);
  auto* main = new QVBoxLayout;
  outer->addLayout(main, 1);

  auto* code_row = new QHBoxLayout;
  auto* ref_label = new QLabel("Transaction Ref:", this);
  QFont bold = ref_label->font();
  bold.setBold(true);
  ref_label->setFont(bold);
  code_row->addWidget(ref_label);
  code_row->addWidget(new QLabel("Enter Transaction Code:", this));
  code_box_ = new QLineEdit(this);
  code_box_->setObjectName("TransactionCode");
  code_box_->setMaxLength(259);
  code_row->addWidget(code_box_, 1);
  main->addLayout(code_row);
  auto* code_buttons = new QHBoxLayout;
  code_row->addWidget(
      AddButton("Add Transaction", &RefundsWindow::AddTransaction, TipFor("Add Transaction")));
  code_row->addWidget(AddButton("Browse Transaction", &RefundsWindow::BrowseTransactions,
                                TipFor("Browse Transaction")));
  main->addLayout(code_buttons);
  // Return in the code box adds the transaction just as the button does.
  connect(code_box_, &QLineEdit::returnPressed, this, &RefundsWindow::AddTransaction);

  auto* people_row = new QHBoxLayout;
  salesperson_ = new QLabel(this);
  date_ = new QLabel(this);
  time_ = new QLabel(this);
  people_row->addWidget(new QLabel("Salesperson:", this));
  people_row->addWidget(salesperson_, 1);
  people_row->addWidget(new QLabel("Date:", this));
  people_row->addWidget(date_);
  people_row->addSpacing(12);
  people_row->addWidget(new QLabel("Time:", this));
  people_row->addWidget(time_);
  main->addLayout(people_row);

  rows_ = MakeRefundLinesList(this, "RefundLines");
  rows_->setContextMenuPolicy(Qt::CustomContextMenu);
  main->addWidget(rows_, 1);
  // The menu's commands act on the current item through SelectedRow, not on the clicked point
  // `at`.
  connect(rows_, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu menu(this);
    menu.addAction("Delete", this, &RefundsWindow::DeleteRow);
    menu.addAction("Adjust Quantity", this, &RefundsWindow::AdjustQuantity);
    menu.addAction("Adjust Unit Value", this, &RefundsWindow::AdjustUnitValue);
    menu.exec(rows_->viewport()->mapToGlobal(at));
  });

  // The grid starts empty, and Refresh clears and refills it every time because the number of
  // totals rows can change.
  totals_panel_ = new QWidget(this);
  totals_panel_->setObjectName("RefundTotals");
  totals_grid_ = new QGridLayout(totals_panel_);
  auto* totals_row = new QHBoxLayout;
  totals_row->addStretch(1);
  totals_row->addWidget(totals_panel_);
  main->addLayout(totals_row);

  auto* side = new QVBoxLayout;
  outer->addLayout(side);
  side->addWidget(AddButton("Select Item", &RefundsWindow::SelectItems, TipFor("Select Item")));
  side->addWidget(
      AddButton("Manual Item Entry", &RefundsWindow::ManualItemEntry, TipFor("Manual Item Entry")));
  side->addWidget(
      AddButton("Adjust Quantity", &RefundsWindow::AdjustQuantity, TipFor("Adjust Quantity")));
  side->addWidget(
      AddButton("Adjust Unit Value", &RefundsWindow::AdjustUnitValue, TipFor("Adjust Unit Value")));
  side->addSpacing(12);
  side->addWidget(
      AddButton("Process Refund", &RefundsWindow::ProcessRefund, TipFor("Process Refund")));
  side->addWidget(AddButton("Clear", &RefundsWindow::ClearRefund, TipFor("Clear")));
  side->addSpacing(12);
  side->addWidget(
      AddButton("Print Receipt", &RefundsWindow::PrintReceipt, TipFor("Print Receipt")));
  side->addWidget(AddButton("View Receipt", &RefundsWindow::ViewReceipt, TipFor("View Receipt")));
  side->addStretch(1);
  side->addWidget(AddButton("Help", &RefundsWindow::ShowHelp, TipFor("Help")));

  // These filters let eventFilter see keys pressed in the list, the code box and every button.
  rows_->installEventFilter(this);
  code_box_->installEventFilter(this);
  for (QPushButton* button : buttons_) button->installEventFilter(this);
  // The keys of the sales screen's commands do the same here.
  for (const auto& [keys, command] :
       std::initializer_list<std::pair<const char*, void (RefundsWindow::*)()>>{
           {"F2", &RefundsWindow::AdjustQuantity},
           {"F6", &RefundsWindow::AdjustUnitValue},
           {"F8", &RefundsWindow::DeleteRow},
           {"F12", &RefundsWindow::ProcessRefund}}) {
    // WindowShortcut makes each key work while any widget in this window has focus.
    auto* shortcut = new QShortcut(QKeySequence(keys), this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, command);
  }
  Refresh();
}

// The button is stored under its caption. Refresh looks captions up by literal strings, so each
// caption must be unique and match those strings.
QPushButton* RefundsWindow::AddButton(const QString& caption, void (RefundsWindow::*command)(),
                                      const QString& tip) {
  auto* button = new QPushButton(caption, this);
  button->setToolTip(tip);
  button->setAutoDefault(false);
  connect(button, &QPushButton::clicked, this, command);
  buttons_.insert(caption, button);
  return button;
}

// staff_key_ is kept for the later CurrentStaff lookups in browse and item selection.
void RefundsWindow::SetLoggedOn(const std::string& key) {
  staff_key_ = key;
  screen_.SetSalesperson(key);
  Refresh();
}

bool RefundsWindow::LoadStored(const std::string& code) {
  if (!screen_.LoadStored(code)) return false;
  Refresh();
  return true;
}

// The current row is read before FillRefundLines clears the list. For example, with three lines
// and row 2 deleted, the count becomes 2 and clamp(2, 0, 1) selects row 1. With no selection, -1
// clamps to 0.
void RefundsWindow::Refresh() {
  const int current = SelectedRow();
  setWindowTitle(Q(screen_.Title()));
  FillRefundLines(rows_, screen_.Rows());
  // The selection stays where it was (on the next line after a deletion),
  // so the keys can work through the lines.
  const int count = rows_->topLevelItemCount();
  if (count > 0) rows_->setCurrentItem(rows_->topLevelItem(std::clamp(current, 0, count - 1)));
  salesperson_->setText(Q(screen_.refund().salesperson_name));
  date_->setText(Q(screen_.DateText()));
  time_->setText(Q(screen_.TimeText()));
  // Each QLayoutItem is deleted together with its label, so no old totals label stays behind in
  // totals_panel_.
  while (QLayoutItem* item = totals_grid_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  int r = 0;
  for (const PanelRow& row : screen_.TotalsRows()) {
    totals_grid_->addWidget(new QLabel(Q(row.caption), totals_panel_), r, 0);
    auto* amount = new QLabel(Q(row.amount), totals_panel_);
    amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    totals_grid_->addWidget(amount, r, 1);
    ++r;
  }
  // A loaded stored refund is not editable, so entry commands are disabled and only printing and
  // viewing are enabled.
  const bool editable = screen_.editable();
  code_box_->setEnabled(editable);
  for (const char* caption :
       {"Add Transaction", "Browse Transaction", "Select Item", "Manual Item Entry"}) {
    buttons_.value(caption)->setEnabled(editable);
  }
  buttons_.value("Process Refund")->setEnabled(screen_.CanProcess());
  buttons_.value("Print Receipt")->setEnabled(!editable);
  buttons_.value("View Receipt")->setEnabled(!editable);
}

// Gives one string per totals row, made of the caption, a space and the amount.
QStringList RefundsWindow::TotalsLines() const {
  QStringList lines;
  for (const PanelRow& row : screen_.TotalsRows()) lines << Q(row.caption + " " + row.amount);
  return lines;
}

int RefundsWindow::SelectedRow() const {
  QTreeWidgetItem* item = rows_->currentItem();
  return item == nullptr ? -1 : rows_->indexOfTopLevelItem(item);
}

void RefundsWindow::AddTransaction() {
  // On error the typed code stays in the box so it can be corrected. On success the box is cleared
  // for the next code.
  if (std::optional<FieldError> error = screen_.AddTransaction(S(code_box_->text()))) {
    ShowBalloon(code_box_, Q(error->message));
  } else {
    code_box_->clear();
  }
  Refresh();
}

void RefundsWindow::BrowseTransactions() {
  // If the engine declines, the browse dialog does not open.
  if (!screen_.ConfirmBrowse()) return;
  BrowseTransactionsDialog browse(folder_, CurrentStaff(folder_.path(), staff_key_), screen_, this);
  browse.exec();
  Refresh();
}

void RefundsWindow::SelectItems() {
  if (!screen_.editable()) return;
  const StaffActor actor = CurrentStaff(folder_.path(), staff_key_);
  screen_.AddCatalogueItems(ItemsWindow::PickItems(folder_, actor, prompter_, this));
  Refresh();
}

void RefundsWindow::ManualItemEntry() {
  if (!screen_.editable()) return;
  // The dialog calls AddManualItem on submit, so the engine checks each form and adds the line
  // while the dialog is still open.
  ManualItemDialog dialog(
      folder_, ManualItemForm{},
      [this](const ManualItemForm& form) { return screen_.AddManualItem(form); }, this);
  dialog.exec();
  Refresh();
}

// Does nothing when no line is selected or when BeginAdjust refuses the line.
void RefundsWindow::RunAdjust(RefundAdjustKind kind) {
  const int row = SelectedRow();
  if (row < 0) return;
  std::optional<AdjustValues> values = screen_.BeginAdjust(kind, static_cast<size_t>(row));
  if (!values) return;
  SaleValueDialog::Setup setup;
  SaleValueDialog::Submit submit;
  // The row index is captured when the dialog opens, and the submit lambdas ignore their first
  // argument.
  const size_t index = static_cast<size_t>(row);
  if (kind == RefundAdjustKind::kQuantity) {
    setup.title = "Adjust Item Quantity";
    setup.value_label = "New Quantity:";
    setup.value_text = values->quantity_text;
    setup.value_field = kRefundQuantityField;
    submit = [this, index](const std::string&, const std::string& value) {
      return screen_.AdjustQuantity(index, value);
    };
  } else {
    setup.title = "Adjust Item Unit Value";
    setup.value_label = "New Unit Value:";
    setup.value_text = values->price_text;
    setup.value_field = kRefundUnitValueField;
    submit = [this, index](const std::string&, const std::string& value) {
      return screen_.AdjustUnitValue(index, value);
    };
  }
  SaleValueDialog dialog(setup, submit, this);
  dialog.exec();
  Refresh();
}

void RefundsWindow::AdjustQuantity() { RunAdjust(RefundAdjustKind::kQuantity); }
void RefundsWindow::AdjustUnitValue() { RunAdjust(RefundAdjustKind::kUnitValue); }

// Refresh runs even without a selection, so the window always matches the engine.
void RefundsWindow::DeleteRow() {
  const int row = SelectedRow();
  if (row >= 0) screen_.DeleteRow(static_cast<size_t>(row));
  Refresh();
}

void RefundsWindow::ProcessRefund() {
  if (!screen_.CanProcess()) return;
  PaymentSession session = screen_.BeginProcess(nullptr, [this] {
    // While the payment dialog is open it is the active modal widget, so the gift card prompt
    // opens over it rather than under it.
    QWidget* owner = QApplication::activeModalWidget();
    return ApplyGiftCardDialog::AskCode(owner != nullptr ? owner : this);
  });
  PaymentDialog dialog(session, this);
  // The && means CompleteProcess runs only after an accepted dialog. A cancel, or a refused
  // completion, neither emits nor prints.
  if (dialog.exec() == QDialog::Accepted && screen_.CompleteProcess(session.Outcome())) {
    emit RefundStored(Q(screen_.code()));
    PrintAfterSale(this, folder_.path(), screen_.code(), true);
  }
  Refresh();
}

void RefundsWindow::ClearRefund() {
  screen_.ClearRefund();
  code_box_->clear();
  Refresh();
  // Focus returns to the code box, ready for the next transaction code.
  code_box_->setFocus();
}

void RefundsWindow::PrintReceipt() {
  // An empty code means nothing is stored yet, so there is nothing to print.
  if (!screen_.code().empty()) PrintStoredReceipts(this, folder_, {screen_.code()}, true);
}

void RefundsWindow::ViewReceipt() {
  if (!screen_.code().empty()) PreviewStoredReceipt(this, folder_, screen_.code(), true);
}

void RefundsWindow::ShowHelp() {
  prompter_.Tell(kRefundsHelpTitle, kRefundsHelpText, PromptIcon::kInformation);
}

bool RefundsWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    // From the code box Up and Down walk the lines; Delete there (once the
    // box is empty) or in the list drops the chosen line.
    const int count = rows_->topLevelItemCount();
    // From the code box, Up and Down move through the lines. For example, with three lines and
    // none selected, Up selects row 2 and Down selects row 0. Up from row 0 stays at row 0 by
    // clamping.
    if (watched == code_box_ && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) &&
        count > 0) {
      int row = SelectedRow();
      row = row < 0 ? (key->key() == Qt::Key_Up ? count - 1 : 0)
                    : std::clamp(row + (key->key() == Qt::Key_Up ? -1 : 1), 0, count - 1);
      rows_->setCurrentItem(rows_->topLevelItem(row));
      return true;
    }
    // From the code box, Delete removes a line only while the box is empty, so the key still edits
    // typed text.
    if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier &&
        (watched == rows_ || (watched == code_box_ && code_box_->text().isEmpty()))) {
      DeleteRow();
      return true;
    }
    // The character is typed into the code box here and the event is consumed, so the watched
    // widget never receives it.
    if (text.size() == 1 && key->modifiers() == Qt::NoModifier &&
        RefundCodeFieldTakesKey(text.at(0).unicode(), screen_.editable(), code_box_->hasFocus())) {
      code_box_->setFocus();
      code_box_->insert(text);
      return true;
    }
  }
  // Any other event goes on to QWidget's usual handling.
  return QWidget::eventFilter(watched, event);
}

}  // namespace zentil
