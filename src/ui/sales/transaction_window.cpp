/*
 * Builds and runs the sales screen: an item-code entry row, the sale's rows, a column of command
 * buttons with keyboard shortcuts, a salesperson and customer panel, and the totals panel. A
 * SaleScreen model holds the sale. Most commands check the model's SaleCommands, change the model,
 * then call Refresh, which rebuilds rows, totals, labels and button states from the model and
 * emits Refreshed. The code box keeps the keyboard: buttons and the row list take no focus, and
 * commands hand focus back through FocusCodeBox. Closing in sale mode first asks the model for a
 * new transaction, then saves the placement and emits Left.
 */
#include "ui/sales/transaction_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>
#include <memory>

#include "people/logon.h"
#include "people/privileges.h"
#include "sales/transaction_record.h"
#include "shell/startup.h"
#include "ui/catalogue/items_window.h"
#include "ui/closing/drawer_event_dialog.h"
#include "ui/common/balloon.h"
#include "ui/common/qt_text.h"
#include "ui/people/customers_window.h"
#include "ui/people/logon_dialog.h"
#include "ui/receipts/receipt_printer_jobs.h"
#include "ui/receipts/receipt_printing.h"
#include "ui/sales/adjust_dialogs.h"
#include "ui/sales/gift_card_dialogs.h"
#include "ui/sales/manual_item_dialog.h"
#include "ui/sales/payment_dialog.h"
#include "ui/sales/sale_panels.h"
#include "ui/sales/transaction_list_window.h"

namespace zentil {
namespace {

// Captions of the commands, as the screen shows them.
constexpr char kAddItem[] = "Add Item";
constexpr char kSelectItem[] = "Select Item";
constexpr char kManualItem[] = "Manual Item Entry";
constexpr char kAdjustQuantity[] = "Adjust Quantity";
constexpr char kAdjustDiscount[] = "Adjust Discount";
constexpr char kAdjustPrice[] = "Adjust Price";
constexpr char kDelete[] = "Delete";
constexpr char kShipping[] = "Shipping";
constexpr char kGiftCard[] = "Gift Card";
// The line break shows in the button caption; object names and tips replace it with a space.
constexpr char kSelectCustomer[] = "Select\nCustomer";
constexpr char kLogOn[] = "Log On ...";
// kLogOff is never a key in buttons_. The one log button is stored under kLogOn and only its text
// changes.
constexpr char kLogOff[] = "Log Off";
constexpr char kPay[] = "Pay...";
constexpr char kNewTransaction[] = "New Transaction";
constexpr char kOpenDraft[] = "Open Draft";
constexpr char kSaveAsDraft[] = "Save As Draft";
constexpr char kSaveEdits[] = "Save Edits";
constexpr char kViewReceipt[] = "View Receipt";
constexpr char kPrintReceipt[] = "Print Receipt";
constexpr char kPaidIn[] = "Paid In...";
constexpr char kPaidOut[] = "Paid Out...";
constexpr char kNoSale[] = "No Sale...";

// The name its size and position are kept under in the user's settings.
constexpr char kPlacementName[] = "SalesScreen";

// Row list headers; column 0 stays empty as the engine gives it.
const QStringList kRowHeaders = {"",           "Qty",      "Item Code", "Description",
                                 "Unit Value", "Discount", "Tax",       "Total"};

constexpr char kKeysHint[] =
    "Enter adds   F12 Pay   F2 Quantity   F3 Discount   F4 Manual   F5 Select   F8 Delete   "
    "F9 New   Ctrl+L Log On/Off   F1 all keys";

constexpr char kHelpText[] =
    "Type or scan an item code and press Enter to add it.\n"
    "Up and Down choose a line.\n\n"
    "F2  Adjust Quantity\n"
    "F3  Adjust Discount\n"
    "F4  Manual Item Entry\n"
    "F5  Select Item (Enter chooses in the list)\n"
    "F6  Adjust Price\n"
    "F7  Shipping\n"
    "F8  Delete the chosen line(s)\n"
    "F9  New Transaction\n"
    "F10 Select Customer\n"
    "F11 Gift Card\n"
    "F12 Pay... (type the amount tendered, then Enter)\n"
    "Ctrl+O  Open Draft\n"
    "Ctrl+D  Save As Draft\n"
    "Ctrl+S  Save Edits\n"
    "Ctrl+L  Log On / Log Off\n"
    "Ctrl+I  Paid In...\n"
    "Ctrl+U  Paid Out...\n"
    "Ctrl+K  No Sale... (open the drawer)";

}  // namespace

// Refresh reads every widget the Build functions create, so it runs only after the whole layout
// exists. The rows and command column are built before the entry row, even though the entry row
// appears on top.
TransactionWindow::TransactionWindow(const Business& folder, Prompter& prompter,
                                     SaleScreenMode mode, QWidget* parent)
    : QWidget(parent, Qt::Window),
      folder_(folder),
      prompter_(prompter),
      screen_(folder, prompter, mode) {
  setObjectName("TransactionWindow");
  resize(1000, 700);

  // The code box on top; the rows with the commands beside them; who and the
  // totals below.
  auto* middle = new QHBoxLayout;
  middle->addWidget(BuildRowsList(), 1);
  middle->addLayout(BuildCommandColumn());
  auto* bottom = new QHBoxLayout;
  bottom->addLayout(BuildWhoPanel(), 1);
  bottom->addWidget(BuildTotalsPanel());
  auto* column = new QVBoxLayout(this);
  column->addLayout(BuildEntryRow());
  column->addLayout(middle, 1);
  column->addLayout(bottom);
  BindKeys();

  Refresh();
  FocusCodeBox();
}

// The event filter routes the code box's key presses through eventFilter. There, Enter and Tab
// become AddItem and Up and Down move the row selection.
QLayout* TransactionWindow::BuildEntryRow() {
  // Item entry: the box the scanner types into.
  code_label_ = new QLabel("Enter Item Code:", this);
  QFont entry_font = code_label_->font();
  entry_font.setPointSizeF(entry_font.pointSizeF() * 1.4);
  code_label_->setFont(entry_font);
  code_box_ = new QLineEdit(this);
  code_box_->setObjectName("ItemCode");
  code_box_->setFont(entry_font);
  code_box_->setMinimumWidth(260);
  code_box_->installEventFilter(this);
  auto* entry = new QHBoxLayout;
  entry->addWidget(code_label_);
  entry->addWidget(code_box_, 1);
  entry->addWidget(AddButton(kAddItem, &TransactionWindow::AddItem, "Enter"));
  entry->addWidget(AddButton(kSelectItem, &TransactionWindow::SelectItems, "F5"));
  entry->addWidget(AddButton(kManualItem, &TransactionWindow::ManualItemEntry, "F4"));
  return entry;
}

QWidget* TransactionWindow::BuildRowsList() {
  // The rows. The list never takes the focus, so a scan always lands in the
  // code box; Up and Down there move the selection.
  rows_ = new QTreeWidget(this);
  rows_->setObjectName("Rows");
  rows_->setColumnCount(kRowColumnCount);
  rows_->setHeaderLabels(kRowHeaders);
  rows_->setRootIsDecorated(false);
  rows_->setUniformRowHeights(true);
  rows_->setAlternatingRowColors(true);
  rows_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  rows_->setFocusPolicy(Qt::NoFocus);
  rows_->setContextMenuPolicy(Qt::CustomContextMenu);
  QFont rows_font = rows_->font();
  rows_font.setPointSizeF(rows_font.pointSizeF() * 1.15);
  rows_->setFont(rows_font);
  QHeaderView* header = rows_->header();
  header->setStretchLastSection(false);
  header->setSectionResizeMode(QHeaderView::ResizeToContents);
  header->setSectionResizeMode(kDescriptionColumn, QHeaderView::Stretch);
  header->setMinimumSectionSize(8);
  // The numeric columns are right-aligned in the header here and in every item that Refresh adds.
  for (int column : {kQuantityColumn, kUnitValueColumn, kDiscountColumn, kLineTotalColumn}) {
    rows_->headerItem()->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
  }
  // Selection changes made with the mouse are handed to the model through SelectionChanged.
  connect(rows_, &QTreeWidget::itemSelectionChanged, this, &TransactionWindow::SelectionChanged);
  // A double click runs Adjust Quantity. RunAdjust then does nothing unless exactly one row is
  // selected.
  connect(rows_, &QTreeWidget::itemDoubleClicked, this, [this] { AdjustQuantity(); });
  // The menu is built fresh from the current commands and deleted when exec returns. Focus then
  // goes back to the code box.
  connect(rows_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    std::unique_ptr<QMenu> menu(BuildRowMenu(this));
    menu->exec(rows_->viewport()->mapToGlobal(at));
    FocusCodeBox();
  });
  return rows_;
}

QLayout* TransactionWindow::BuildCommandColumn() {
  // Commands beside the rows; "Pay..." first and largest.
  QPushButton* pay = AddButton(kPay, &TransactionWindow::Pay, "F12");
  QFont pay_font = pay->font();
  pay_font.setBold(true);
  pay_font.setPointSizeF(pay_font.pointSizeF() * 1.5);
  pay->setFont(pay_font);
  pay->setMinimumHeight(56);
  pay->setStyleSheet(
      "QPushButton:enabled { background: #2e7d32; color: white; border-radius: 4px; }"
      "QPushButton:disabled { background: #c8d5c9; color: #f4f4f4; border-radius: 4px; }");
  auto* commands = new QVBoxLayout;
  commands->addWidget(pay);
  commands->addSpacing(8);
  commands->addWidget(AddButton(kAdjustQuantity, &TransactionWindow::AdjustQuantity, "F2"));
  commands->addWidget(AddButton(kAdjustDiscount, &TransactionWindow::AdjustDiscount, "F3"));
  commands->addWidget(AddButton(kAdjustPrice, &TransactionWindow::AdjustPrice, "F6"));
  commands->addWidget(AddButton(kDelete, &TransactionWindow::DeleteSelected, "F8"));
  commands->addWidget(AddButton(kShipping, &TransactionWindow::Shipping, "F7"));
  commands->addWidget(AddButton(kGiftCard, &TransactionWindow::GiftCard, "F11"));
  commands->addWidget(AddButton(kSelectCustomer, &TransactionWindow::SelectCustomer, "F10"));
  commands->addSpacing(8);
  commands->addWidget(AddButton(kNewTransaction, &TransactionWindow::NewTransaction, "F9"));
  commands->addWidget(AddButton(kOpenDraft, &TransactionWindow::OpenDraft, "Ctrl+O"));
  commands->addWidget(AddButton(kSaveAsDraft, &TransactionWindow::SaveAsDraft, "Ctrl+D"));
  commands->addWidget(AddButton(kSaveEdits, &TransactionWindow::SaveEdits, "Ctrl+S"));
  commands->addWidget(AddButton(kViewReceipt, &TransactionWindow::ViewReceipt, ""));
  commands->addWidget(AddButton(kPrintReceipt, &TransactionWindow::PrintReceipt, ""));
  commands->addSpacing(8);
  commands->addWidget(AddButton(kPaidIn, &TransactionWindow::PaidIn, "Ctrl+I"));
  commands->addWidget(AddButton(kPaidOut, &TransactionWindow::PaidOut, "Ctrl+U"));
  commands->addWidget(AddButton(kNoSale, &TransactionWindow::NoSale, "Ctrl+K"));
  commands->addStretch();
  commands->addWidget(AddButton(kLogOn, &TransactionWindow::LogOnOrOff, "Ctrl+L"));
  // Only the buttons made so far get this width. The constructor builds the entry row later, so
  // Add Item, Select Item and Manual Item Entry keep their own widths.
  for (QPushButton* button : buttons_) button->setMinimumWidth(150);
  return commands;
}

QLayout* TransactionWindow::BuildWhoPanel() {
  // Who and for whom, on the left; the totals, large, on the right.
  auto* who = new QGridLayout;
  auto* salesperson_caption = new QLabel("Salesperson:", this);
  salesperson_ = new QLabel(this);
  salesperson_->setObjectName("Salesperson");
  QFont who_font = salesperson_->font();
  who_font.setBold(true);
  salesperson_->setFont(who_font);
  auto* customer_caption = new QLabel("Customer:", this);
  customer_ = new QLabel(this);
  customer_->setObjectName("Customer");
  customer_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  date_time_ = new QLabel(this);
  date_time_->setObjectName("DateTime");
  who->addWidget(salesperson_caption, 0, 0, Qt::AlignTop);
  who->addWidget(salesperson_, 0, 1, Qt::AlignTop);
  who->addWidget(customer_caption, 1, 0, Qt::AlignTop);
  who->addWidget(customer_, 1, 1, Qt::AlignTop);
  who->addWidget(date_time_, 2, 0, 1, 2, Qt::AlignTop);
  auto* keys = new QLabel(kKeysHint, this);
  keys->setObjectName("KeysHint");
  keys->setStyleSheet("color: #5a6270;");
  keys->setWordWrap(true);
  // Row 3 stays empty and takes the stretch, which pushes the keys hint to the bottom while the
  // names stay at the top.
  who->addWidget(keys, 4, 0, 1, 2, Qt::AlignBottom);
  who->setColumnStretch(1, 1);
  who->setRowStretch(3, 1);
  return who;
}

QWidget* TransactionWindow::BuildTotalsPanel() {
  // FillPanel rebuilds totals_grid_ on every Refresh. The stretch on column 0 keeps the amounts
  // against the right edge.
  totals_panel_ = new QFrame(this);
  totals_panel_->setObjectName("Totals");
  totals_panel_->setStyleSheet("QFrame#Totals { background: #f3f6fb; border: 1px solid #c5cfdf; }");
  totals_panel_->setMinimumWidth(380);
  totals_grid_ = new QGridLayout(totals_panel_);
  totals_grid_->setColumnStretch(0, 1);
  return totals_panel_;
}

void TransactionWindow::BindKeys() {
  // Every command has its key, shown in its button's tip; F1 lists them.
  auto shortcut = [this](const QKeySequence& keys, void (TransactionWindow::*command)()) {
    auto* s = new QShortcut(keys, this);
    s->setContext(Qt::WindowShortcut);
    connect(s, &QShortcut::activated, this, command);
  };
  // F1 has no button. Keys reach the commands whatever the button state, which is why most
  // commands check screen_.Commands() themselves.
  for (const auto& [keys, command] :
       std::initializer_list<std::pair<const char*, void (TransactionWindow::*)()>>{
           {"F1", &TransactionWindow::ShowHelp},       {"F2", &TransactionWindow::AdjustQuantity},
           {"F3", &TransactionWindow::AdjustDiscount}, {"F4", &TransactionWindow::ManualItemEntry},
           {"F5", &TransactionWindow::SelectItems},    {"F6", &TransactionWindow::AdjustPrice},
           {"F7", &TransactionWindow::Shipping},       {"F8", &TransactionWindow::DeleteSelected},
           {"F9", &TransactionWindow::NewTransaction}, {"F10", &TransactionWindow::SelectCustomer},
           {"F11", &TransactionWindow::GiftCard},      {"F12", &TransactionWindow::Pay},
           {"Ctrl+O", &TransactionWindow::OpenDraft},  {"Ctrl+D", &TransactionWindow::SaveAsDraft},
           {"Ctrl+S", &TransactionWindow::SaveEdits},  {"Ctrl+L", &TransactionWindow::LogOnOrOff},
           {"Ctrl+I", &TransactionWindow::PaidIn},     {"Ctrl+U", &TransactionWindow::PaidOut},
           {"Ctrl+K", &TransactionWindow::NoSale},
       }) {
    shortcut(QKeySequence(QString(keys)), command);
  }
}

TransactionWindow::~TransactionWindow() = default;

// Buttons never take focus, so scans keep arriving in the code box, and autoDefault is off so
// Enter is not taken as a button press. Each button is kept in buttons_ under its caption, newline
// included, for UpdateCommands and Button. A tip is set only when a key is given.
QPushButton* TransactionWindow::AddButton(const QString& caption,
                                          void (TransactionWindow::*command)(),
                                          const QString& tip) {
  auto* button = new QPushButton(caption, this);
  button->setObjectName(QString(caption).replace('\n', ' '));
  button->setFocusPolicy(Qt::NoFocus);
  button->setAutoDefault(false);
  if (!tip.isEmpty()) button->setToolTip(QString(caption).replace('\n', ' ') + " (" + tip + ")");
  connect(button, &QPushButton::clicked, this, command);
  buttons_.insert(caption, button);
  return button;
}

QPushButton* TransactionWindow::Button(const QString& caption) const {
  // Both log captions find the single log button, whose text UpdateCommands switches.
  if (caption == kLogOff) return buttons_.value(kLogOn, nullptr);
  return buttons_.value(caption, nullptr);
}

QStringList TransactionWindow::TotalsLines() const { return PanelLines(totals_grid_); }

void TransactionWindow::SetLoggedOn(const std::string& key) {
  screen_.SetLoggedOn(key);
  Refresh();
}

// The window refreshes whether or not the load succeeded, and the result tells the caller whether
// to show it.
bool TransactionWindow::LoadStored(const std::string& code) {
  const bool loaded = screen_.LoadStored(code);
  Refresh();
  return loaded;
}

void TransactionWindow::FocusCodeBox() {
  // Returns early when the code box is hidden in a visible window, as when the mode hides item
  // entry.
  if (!code_box_->isVisible() && isVisible()) return;
  // Without a window manager to hand it back, the keyboard stays with no
  // window once a dialog is gone; the next scan must land here. A dialog
  // still open above keeps it.
  if (isVisible() && !isActiveWindow() && QApplication::activeModalWidget() == nullptr) {
    activateWindow();
  }
  code_box_->setFocus();
}

// Every dialog the screen opens goes through here so the code box gets the keyboard back. The
// dialog's result code is passed on unchanged.
int TransactionWindow::RunModal(QDialog& dialog) {
  const int result = dialog.exec();
  FocusCodeBox();
  return result;
}

int TransactionWindow::SelectedRow() const {
  const std::vector<size_t>& selected = screen_.selected_rows();
  // -1 unless exactly one row is selected. Adjustments then refuse to act, and Up and Down restart
  // from an end.
  return selected.size() == 1 ? static_cast<int>(selected.front()) : -1;
}

void TransactionWindow::Refresh() {
  // refreshing_ stops SelectionChanged from feeding a half-built selection back to the model. That
  // signal is fired by clear() and setSelected below.
  refreshing_ = true;
  setWindowTitle(Q(screen_.Title()));

  const std::vector<SaleRow> rows = screen_.Rows();
  rows_->clear();
  QTreeWidgetItem* last_selected = nullptr;
  for (const SaleRow& row : rows) {
    QStringList cells;
    for (const std::string& cell : row.columns) cells << Q(cell);
    auto* item = new QTreeWidgetItem(cells);
    for (int column : {kQuantityColumn, kUnitValueColumn, kDiscountColumn, kLineTotalColumn}) {
      item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    }
    rows_->addTopLevelItem(item);
    if (row.selected) {
      item->setSelected(true);
      last_selected = item;
    }
  }
  // The last selected row becomes the current one without altering the selection (NoUpdate) and is
  // scrolled into view.
  if (last_selected != nullptr) {
    rows_->selectionModel()->setCurrentIndex(rows_->indexFromItem(last_selected),
                                             QItemSelectionModel::NoUpdate);
    rows_->scrollToItem(last_selected);
  }

  FillPanel(totals_grid_, screen_.TotalsRows(), screen_.PaymentRows(), 1.3);

  // A stored sale's own salesperson name wins over the name of whoever is logged on.
  salesperson_->setText(Q(screen_.sale().salesperson_name.empty()
                              ? screen_.salesperson_name()
                              : screen_.sale().salesperson_name));
  QStringList customer;
  if (std::optional<Customer> details = screen_.CustomerDetails()) {
    // trimmed() drops the space left when the first or last name is empty. Each non-empty address,
    // phone and email line follows on its own line.
    customer << Q(details->first_name + " " + details->last_name).trimmed();
    for (const std::string* line : {&details->address, &details->phone, &details->email}) {
      if (!line->empty()) customer << Q(*line);
    }
  }
  customer_->setText(customer.join('\n'));
  const Transaction& sale = screen_.sale();
  // Date and time show only once the sale has a code.
  date_time_->setVisible(!sale.code.empty());
  date_time_->setText(Q("Date: " + sale.date + "    Time: " + sale.time));

  UpdateCommands();
  refreshing_ = false;
  // Emitted last, so the host mirrors the finished state onto its displays.
  emit Refreshed();
}

void TransactionWindow::UpdateCommands() {
  const SaleCommands c = screen_.Commands();
  code_label_->setVisible(c.item_entry_shown);
  code_box_->setVisible(c.item_entry_shown);
  // The code box stays usable when the next scan would start a new sale, even though adding to
  // this sale is off.
  code_box_->setEnabled(c.add_item || screen_.NextSaleStartsOnEntry());
  // Captions without a button are skipped.
  auto set = [this](const char* caption, bool shown, bool enabled) {
    if (QPushButton* button = buttons_.value(caption, nullptr)) {
      button->setVisible(shown);
      button->setEnabled(enabled);
    }
  };
  set(kAddItem, c.item_entry_shown, c.add_item);
  // The items window's picker is the only way to choose from the catalogue.
  set(kSelectItem, c.item_entry_shown, c.add_item);
  set(kManualItem, c.item_entry_shown, c.add_item);
  set(kAdjustQuantity, true, c.adjust_quantity);
  set(kAdjustDiscount, true, c.adjust_discount);
  set(kAdjustPrice, c.adjust_price_shown, c.adjust_price);
  set(kDelete, true, c.delete_rows);
  set(kShipping, true, c.shipping);
  set(kGiftCard, c.gift_card_shown, c.gift_card);
  set(kSelectCustomer, c.item_entry_shown, c.select_customer);
  set(kPay, screen_.mode() == SaleScreenMode::kSale, c.pay);
  set(kNewTransaction, screen_.mode() == SaleScreenMode::kSale, c.new_transaction);
  set(kOpenDraft, screen_.mode() == SaleScreenMode::kSale, c.open_draft);
  set(kSaveAsDraft, screen_.mode() == SaleScreenMode::kSale, c.save_as_draft);
  set(kSaveEdits, c.save_edits, c.save_edits);
  // Viewing or printing a receipt needs a stored sale or at least one line.
  const bool has_receipt = !screen_.sale().code.empty() || screen_.sale().HasLines();
  set(kViewReceipt, c.receipt_shown, has_receipt);
  set(kPrintReceipt, c.receipt_shown, has_receipt);
  // c.log_off means someone is logged on, so the log button offers Log Off.
  const bool logged_on = c.log_off;
  set(kLogOn, screen_.mode() == SaleScreenMode::kSale, c.log_on);
  // The drawer commands exist only in sale mode and share one flag.
  for (const char* caption : {kPaidIn, kPaidOut, kNoSale}) {
    set(caption, screen_.mode() == SaleScreenMode::kSale, c.drawer_events);
  }
  buttons_.value(kLogOn)->setText(logged_on ? kLogOff : kLogOn);
}

// Reads the selection back from the widget into the model and updates only the commands, not the
// rows.
void TransactionWindow::SelectionChanged() {
  if (refreshing_) return;
  std::vector<size_t> selected;
  for (int i = 0; i < rows_->topLevelItemCount(); ++i) {
    if (rows_->topLevelItem(i)->isSelected()) selected.push_back(static_cast<size_t>(i));
  }
  screen_.SelectRows(std::move(selected));
  UpdateCommands();
  FocusCodeBox();
}

bool TransactionWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == code_box_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Scanners end a code with Enter, keypad Enter, Tab or a line feed; each
    // adds the code. Tab in an empty box still moves on.
    const bool line_feed = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                           key->text() == "\n" || key->text() == "\r";
    // Shift+Tab and other Tabs with modifiers are never taken as the end of a code.
    const bool tab = key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier &&
                     !code_box_->text().isEmpty();
    if (line_feed || tab) {
      AddItem();
      return true;
    }
    // Up and Down move a single selection in the model and consume the key. With 5 rows and none
    // or several selected, Up picks row 4 and Down picks row 0. From row 0 Up stays at 0, and from
    // row 4 Down stays at 4.
    if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && rows_->topLevelItemCount()) {
      const int count = rows_->topLevelItemCount();
      int row = SelectedRow();
      if (row < 0) {
        row = key->key() == Qt::Key_Up ? count - 1 : 0;
      } else {
        row = std::clamp(row + (key->key() == Qt::Key_Up ? -1 : 1), 0, count - 1);
      }
      screen_.SelectRows({static_cast<size_t>(row)});
      Refresh();
      return true;
    }
  }
  // Every other key, and every event for other widgets, goes to the base class.
  return QWidget::eventFilter(watched, event);
}

// --- Commands ---

void TransactionWindow::AddItem() {
  // Also runs when the model says the next sale starts on entry, the same case that keeps the code
  // box enabled.
  if (!screen_.Commands().add_item && !screen_.NextSaleStartsOnEntry()) return;
  std::optional<FieldError> error = screen_.EnterItemCode(S(code_box_->text()));
  // The box is cleared only on success.
  if (!error) code_box_->clear();
  Refresh();
  FocusCodeBox();
  if (error) {
    // The code stays selected, so the next scan replaces it.
    QApplication::beep();
    ShowFieldError(*error, {}, code_box_);
  }
}

void TransactionWindow::SelectItems() {
  if (!screen_.Commands().add_item) return;
  // The picker works with the privileges of the current salesperson, and all the picked codes go
  // to the model in one call.
  const StaffActor actor = CurrentStaff(folder_.path(), screen_.salesperson_key());
  std::vector<std::string> codes = ItemsWindow::PickItems(folder_, actor, prompter_, this);
  screen_.AddItemsByCodes(codes);
  Refresh();
  FocusCodeBox();
}

void TransactionWindow::ManualItemEntry() {
  if (!screen_.Commands().add_item) return;
  // The dialog submits through screen_.AddManualItem, so the model checks each entry. The screen
  // refreshes after the dialog closes, whether it was accepted or not.
  ManualItemDialog dialog(
      folder_, ManualItemForm{},
      [this](const ManualItemForm& form) { return screen_.AddManualItem(form); }, this);
  RunModal(dialog);
  Refresh();
}

// Needs exactly one selected row. BeginAdjust supplies the dialog's starting values; without them
// no dialog opens, but the screen still refreshes.
void TransactionWindow::RunAdjust(AdjustKind kind) {
  const int row = SelectedRow();
  if (row < 0) return;
  std::optional<AdjustValues> values = screen_.BeginAdjust(kind, static_cast<size_t>(row));
  if (values) {
    std::unique_ptr<SaleValueDialog> dialog(
        MakeAdjustDialog(screen_, kind, static_cast<size_t>(row), *values, this));
    RunModal(*dialog);
  }
  Refresh();
  FocusCodeBox();
}

void TransactionWindow::AdjustQuantity() {
  if (screen_.Commands().adjust_quantity) RunAdjust(AdjustKind::kQuantity);
}

void TransactionWindow::AdjustDiscount() {
  if (screen_.Commands().adjust_discount) RunAdjust(AdjustKind::kDiscount);
}

void TransactionWindow::AdjustPrice() {
  if (screen_.Commands().adjust_price) RunAdjust(AdjustKind::kPrice);
}

void TransactionWindow::DeleteSelected() {
  if (!screen_.Commands().delete_rows) return;
  // Every selected row is deleted in one call.
  screen_.DeleteRows(screen_.selected_rows());
  Refresh();
  FocusCodeBox();
}

void TransactionWindow::Shipping() {
  if (!screen_.Commands().shipping) return;
  std::unique_ptr<SaleValueDialog> dialog(MakeShippingDialog(screen_, this));
  RunModal(*dialog);
  Refresh();
}

void TransactionWindow::PaidIn() { DrawerEvent(DrawerEventKind::kPaidIn); }
void TransactionWindow::PaidOut() { DrawerEvent(DrawerEventKind::kPaidOut); }
void TransactionWindow::NoSale() { DrawerEvent(DrawerEventKind::kNoSale); }

// No Refresh follows, because the dialog is given the folder and salesperson key, not the sale.
void TransactionWindow::DrawerEvent(DrawerEventKind kind) {
  if (!screen_.Commands().drawer_events) return;
  DrawerEventDialog dialog(folder_, kind, screen_.salesperson_key(), this);
  RunModal(dialog);
  FocusCodeBox();
}

void TransactionWindow::GiftCard() {
  if (!screen_.Commands().gift_card) return;
  // The gift card dialog works on screen_ directly, and the refresh afterwards shows its changes.
  GiftCardsDialog dialog(screen_, this);
  RunModal(dialog);
  Refresh();
}

void TransactionWindow::SelectCustomer() {
  if (!screen_.Commands().select_customer) return;
  const std::string key = CustomersWindow::PickCustomer(folder_.path(), prompter_, this);
  // An empty key means the picker was closed, and the customer stays as it was.
  if (!key.empty()) screen_.SelectCustomer(key);
  Refresh();
  FocusCodeBox();
}

void TransactionWindow::LogOnOrOff() {
  const SaleCommands c = screen_.Commands();
  // With someone logged on, the button logs off. The signal goes out only when LogOff succeeds.
  if (c.log_off) {
    if (screen_.LogOff()) emit SalespersonChanged(QString());
    Refresh();
    FocusCodeBox();
    return;
  }
  if (!c.log_on) return;
  LogonDialog dialog(folder_.path(), prompter_, mail_, this);
  // Only an accepted logon changes the salesperson. It is then written to the log and announced
  // with the new key.
  if (RunModal(dialog) == QDialog::Accepted) {
    screen_.SetLoggedOn(dialog.logged_on_key());
    LogSalespersonLoggedOn(screen_.salesperson_name());
    emit SalespersonChanged(Q(dialog.logged_on_key()));
  }
  Refresh();
  FocusCodeBox();
}

void TransactionWindow::Pay() {
  if (!screen_.Commands().pay) return;
  // The session uses charger_ and asks for gift card codes over whichever modal dialog is on top,
  // normally the payment dialog.
  PaymentSession session = screen_.BeginPayment(charger_, [this] {
    QWidget* owner = QApplication::activeModalWidget();
    return ApplyGiftCardDialog::AskCode(owner != nullptr ? owner : this);
  });
  PaymentDialog dialog(session, this);
  // A sale that cannot be stored is reported by the screen model.
  if (RunModal(dialog) == QDialog::Accepted && screen_.CompletePayment(session.Outcome())) {
    // SaleStored goes out before printing, carrying the code the completed sale was stored under.
    emit SaleStored(Q(screen_.sale().code));
    PrintAfterSale(this, folder_.path(), screen_.sale().code, false);
  }
  Refresh();
  FocusCodeBox();
}

void TransactionWindow::NewTransaction() {
  if (!screen_.Commands().new_transaction) return;
  screen_.NewTransaction();
  Refresh();
  FocusCodeBox();
}

void TransactionWindow::OpenDraft() {
  // ConfirmOpenDraft must agree before the picker opens. An empty picked code means the picker was
  // cancelled.
  if (!screen_.Commands().open_draft || !screen_.ConfirmOpenDraft()) return;
  const std::string code = TransactionListWindow::PickDraft(
      folder_, CurrentStaff(folder_.path(), screen_.salesperson_key()), prompter_, this);
  if (!code.empty()) screen_.OpenDraft(code);
  Refresh();
  FocusCodeBox();
}

void TransactionWindow::SaveAsDraft() {
  if (!screen_.Commands().save_as_draft) return;
  screen_.SaveAsDraft();
  Refresh();
  FocusCodeBox();
}

void TransactionWindow::SaveEdits() {
  if (!screen_.Commands().save_edits) return;
  // The collector lends the model the card charger, a gift card code prompt and a payment dialog
  // run through RunModal. SaveEdits decides whether to use them.
  SessionPaymentCollector collector(
      folder_, prompter_, charger_,
      [this] {
        QWidget* owner = QApplication::activeModalWidget();
        return ApplyGiftCardDialog::AskCode(owner != nullptr ? owner : this);
      },
      [this](PaymentSession& session) {
        PaymentDialog dialog(session, this);
        return RunModal(dialog) == QDialog::Accepted;
      });
  screen_.SaveEdits(collector);
  Refresh();
}

void TransactionWindow::ViewReceipt() {
  // The screen refreshes after EnsureStoredForReceipt, so it shows the sale as it now stands. An
  // empty code shows nothing.
  const std::string code = screen_.EnsureStoredForReceipt();
  Refresh();
  if (!code.empty()) PreviewReceipt(this, folder_.path(), code, false);
  FocusCodeBox();
}

void TransactionWindow::PrintReceipt() {
  const std::string code = screen_.EnsureStoredForReceipt();
  Refresh();
  // Qualified with zentil:: to reach the free function rather than this member of the same name.
  if (!code.empty()) zentil::PrintReceipt(this, folder_.path(), code, false);
  FocusCodeBox();
}

void TransactionWindow::ShowHelp() {
  prompter_.Tell("Sales Screen Help", kHelpText, PromptIcon::kInformation);
  FocusCodeBox();
}

// The caller owns the returned menu; the row list's handler deletes it after exec.
QMenu* TransactionWindow::BuildRowMenu(QWidget* parent) {
  const SaleCommands c = screen_.Commands();
  auto* menu = new QMenu(parent);
  menu->addAction(kDelete, this, &TransactionWindow::DeleteSelected)->setEnabled(c.delete_rows);
  menu->addAction(kAdjustQuantity, this, &TransactionWindow::AdjustQuantity)
      ->setEnabled(c.adjust_quantity);
  menu->addAction(kAdjustDiscount, this, &TransactionWindow::AdjustDiscount)
      ->setEnabled(c.adjust_discount);
  return menu;
}

// Saved geometry comes back base64-encoded from the user's settings. Without it, a screen smaller
// than 1024×700 gets a maximized window; otherwise the size is capped within a margin and centred.
// For example, 1280×800 gives 1100×720, and 1024×700 gives 1000×652.
void TransactionWindow::ShowPlaced() {
  const QByteArray saved = QByteArray::fromBase64(
      QByteArray::fromStdString(WindowPlacement(UserSettings(), kPlacementName)));
  if (saved.isEmpty() || !restoreGeometry(saved)) {
    const QRect room = QWidget::screen()->availableGeometry();
    if (room.width() < 1024 || room.height() < 700) {
      showMaximized();
      return;
    }
    resize(std::min(1100, room.width() - 24), std::min(720, room.height() - 48));
    move(room.center() - rect().center());
  }
  show();
}

void TransactionWindow::SavePlacement() {
  // Only the sales screen stores its placement, so view and edit windows never overwrite it.
  if (screen_.mode() != SaleScreenMode::kSale) return;
  SettingsStore user = UserSettings();
  SetWindowPlacement(user, kPlacementName, saveGeometry().toBase64().toStdString());
}

bool TransactionWindow::MayClose() {
  // In sale mode, closing goes through NewTransaction, so the model's answer about the current
  // sale decides.
  if (screen_.mode() != SaleScreenMode::kSale) return true;
  return screen_.NewTransaction();
}

// An ignored close keeps the window open and makes the host's CloseSalesScreen report false. On
// acceptance, the placement is saved before Left tells the host the window is going.
void TransactionWindow::closeEvent(QCloseEvent* event) {
  if (!MayClose()) {
    event->ignore();
    return;
  }
  event->accept();
  SavePlacement();
  emit Left();
}

}  // namespace zentil
