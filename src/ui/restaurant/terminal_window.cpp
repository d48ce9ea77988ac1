/*
 * Drives a restaurant ordering console as a two-page stack: page 0 lists the tables as buttons,
 * and page 1 shows menu, category and item buttons beside the open table's order and its commands.
 * Every action goes through the RestaurantTerminal member, and the window only redraws from what
 * it reports. ShowTables closes any open table and rebuilds the table grid. OpenTable snapshots
 * the menus into menus_, resets the indexes, and then ShowMenus cascades into ShowCategories and
 * ShowItems. menu_index_ and category_index_ are the selection state those redraws share, and
 * ShowOrder refreshes the list, total and settle buttons after each change.
 */
#include "ui/restaurant/terminal_window.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollArea>
#include <QVBoxLayout>

#include "money/number_format.h"
#include "restaurant/tables.h"
#include "ui/common/qt_text.h"
#include "ui/sales/gift_card_dialogs.h"
#include "ui/sales/payment_dialog.h"

namespace zentil {
namespace {

// Buttons per grid row: a button's cell is index / columns by index % columns, so with 6 columns
// the eighth table (index 7) lands in row 1, column 1.
constexpr int kTableColumns = 6;
constexpr int kCategoryColumns = 4;
constexpr int kItemColumns = 4;

// A button face in `color` with text that stays readable on it.
QString ButtonStyle(Rgb color, bool chosen) {
  // Perceived brightness, weighted 299, 587 and 114 per thousand. The free-table blue (88, 140,
  // 196) gives 130836 / 1000 = 130, which is not above 140, so it gets white text. The open-order
  // orange (230, 150, 60) gives 163, so it gets dark text.
  const int brightness = (color.red * 299 + color.green * 587 + color.blue * 114) / 1000;
  // A chosen button gets a thick white border instead of the thin dark one.
  return QString(
             "QPushButton { background: rgb(%1,%2,%3); color: %4; border: %5; "
             "border-radius: 6px; font-size: 13pt; padding: 8px; }")
      .arg(color.red)
      .arg(color.green)
      .arg(color.blue)
      .arg(brightness > 140 ? "#111" : "#fff")
      .arg(chosen ? "3px solid #fff" : "1px solid #222");
}

}  // namespace

TerminalWindow::TerminalWindow(const Business& folder, Prompter& prompter, CardCharger* charger,
                               QWidget* parent)
    : QDialog(parent),
      folder_(folder),
      prompter_(prompter),
      charger_(charger),
      terminal_(folder, prompter) {
  setObjectName("TerminalWindow");
  setWindowTitle("Restaurant Terminal");
  // Adds minimize and maximize buttons to the dialog's title bar.
  setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
  // Buttons given the command property below pick up the larger command style through the
  // [command="true"] rule.
  setStyleSheet(
      "QDialog#TerminalWindow { background: #2b2f36; }"
      "QLabel { color: #f0f0f0; }"
      "QLabel#TerminalTitle { font-size: 22pt; font-weight: bold; }"
      "QLabel#TerminalTotal { font-size: 18pt; font-weight: bold; }"
      "QPushButton[command=\"true\"] { font-size: 14pt; padding: 12px; min-width: 110px; }");

  title_ = new QLabel(this);
  title_->setObjectName("TerminalTitle");
  auto* close = new QPushButton("Close", this);
  close->setObjectName("TerminalClose");
  close->setProperty("command", true);
  // Not auto-default, so pressing Enter elsewhere in the dialog does not close it.
  close->setAutoDefault(false);
  connect(close, &QPushButton::clicked, this, &QDialog::close);
  auto* top = new QHBoxLayout;
  top->addWidget(title_, 1);
  top->addWidget(close);

  pages_ = new QStackedWidget(this);
  // Page order matters: index 0 is the table page and index 1 the order page, which
  // setCurrentIndex and pages_->widget(1) rely on.
  pages_->addWidget(BuildTablePage());
  pages_->addWidget(BuildOrderPage());

  status_ = new QLabel(this);
  status_->setObjectName("TerminalStatus");

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 12, 16, 12);
  column->addLayout(top);
  column->addWidget(pages_, 1);
  column->addWidget(status_);
  // The window opens on the table page with the table grid already filled.
  ShowTables();
}

QPushButton* TerminalWindow::BigButton(const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setAutoDefault(false);
  // At least 130 by 70 pixels, widening with its grid but fixed in height; menu buttons lower the
  // height to 50.
  button->setMinimumSize(130, 70);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  return button;
}

QWidget* TerminalWindow::BuildTablePage() {
  auto* page = new QWidget(this);
  page->setObjectName("TablePage");
  auto* column = new QVBoxLayout(page);
  no_tables_ = new QLabel(kNoTablesText, page);
  no_tables_->setObjectName("NoTables");
  no_tables_->setStyleSheet("font-size: 16pt;");
  // What to set up, and the way there, while tables or menus are missing.
  setup_text_ = new QLabel(page);
  setup_text_->setObjectName("SetupText");
  setup_text_->setWordWrap(true);
  setup_text_->setStyleSheet("font-size: 13pt;");
  set_up_tables_ = new QPushButton(kSetUpTablesCommand, page);
  set_up_tables_->setObjectName("SetUpTables");
  set_up_menus_ = new QPushButton(kSetUpMenusCommand, page);
  set_up_menus_->setObjectName("SetUpMenus");
  auto* setup_row = new QHBoxLayout;
  for (QPushButton* button : {set_up_tables_, set_up_menus_}) {
    button->setProperty("command", true);
    button->setAutoDefault(false);
    setup_row->addWidget(button);
  }
  setup_row->addStretch();
  // The setup buttons only emit signals, leaving the actual setup to whoever listens.
  connect(set_up_tables_, &QPushButton::clicked, this, &TerminalWindow::SetUpTablesRequested);
  connect(set_up_menus_, &QPushButton::clicked, this, &TerminalWindow::SetUpMenusRequested);
  // Built empty here; ShowTables fills it.
  tables_grid_ = new QGridLayout;
  tables_grid_->setSpacing(12);
  column->addWidget(no_tables_);
  column->addWidget(setup_text_);
  column->addLayout(setup_row);
  column->addSpacing(12);
  column->addLayout(tables_grid_);
  column->addStretch();
  return page;
}

QWidget* TerminalWindow::BuildOrderPage() {
  auto* page = new QWidget(this);
  page->setObjectName("OrderPage");

  // Left: menus, categories and items.
  auto* choose = new QVBoxLayout;
  menu_row_ = new QHBoxLayout;
  categories_grid_ = new QGridLayout;
  items_grid_ = new QGridLayout;
  for (QGridLayout* grid : {categories_grid_, items_grid_}) grid->setSpacing(8);
  choose->addLayout(menu_row_);
  choose->addSpacing(8);
  choose->addLayout(categories_grid_);
  choose->addSpacing(16);
  choose->addLayout(items_grid_);
  choose->addStretch();

  // Right: the order and its commands.
  order_ = new QTreeWidget(page);
  order_->setObjectName("OrderList");
  order_->setHeaderLabels({"Qty", "Item", "Amount"});
  order_->setRootIsDecorated(false);
  order_->header()->setSectionResizeMode(1, QHeaderView::Stretch);
  order_->header()->setStretchLastSection(false);
  order_->setColumnWidth(0, 60);
  order_->setStyleSheet("font-size: 12pt;");
  total_ = new QLabel(page);
  total_->setObjectName("TerminalTotal");
  total_->setAlignment(Qt::AlignRight);
  auto* commands = new QGridLayout;
  // Laid out two per row: Void at (0,0), Cash at (0,1), Credit at (1,0) and Check at (1,1). The
  // Tables button then spans row 2.
  const char* names[] = {kVoidCommand, kCashCommand, kCreditCommand, kCheckCommand};
  for (int i = 0; i < 4; ++i) {
    auto* button = new QPushButton(names[i], page);
    button->setObjectName(QString("Command_%1").arg(names[i]));
    button->setProperty("command", true);
    button->setAutoDefault(false);
    // Copied into a std::string so the lambda can compare it with kVoidCommand by value and pass
    // it to Pay as the payment method.
    const std::string name = names[i];
    connect(button, &QPushButton::clicked, this, [this, name] {
      if (name == kVoidCommand) {
        Void();
      } else {
        Pay(name);
      }
    });
    commands->addWidget(button, i / 2, i % 2);
    // All four buttons, Void included, are enabled or disabled together by ShowOrder from
    // CanSettle.
    settle_buttons_.push_back(button);
  }
  auto* back = new QPushButton("Tables", page);
  back->setObjectName("Command_Tables");
  back->setProperty("command", true);
  back->setAutoDefault(false);
  connect(back, &QPushButton::clicked, this, &TerminalWindow::BackToTables);
  commands->addWidget(back, 2, 0, 1, 2);
  auto* right = new QVBoxLayout;
  right->addWidget(order_, 1);
  right->addWidget(total_);
  right->addLayout(commands);

  auto* row = new QHBoxLayout(page);
  // The choosing side takes 3 parts of the width and the order side 2.
  row->addLayout(choose, 3);
  row->addLayout(right, 2);
  return page;
}

void TerminalWindow::SetLoggedOn(const std::string& staff_key) {
  // With a table open, the order view is redrawn so the title and settle buttons follow what the
  // terminal now reports for this staff.
  terminal_.SetLoggedOn(staff_key);
  if (terminal_.table_open()) ShowOrder();
}

void TerminalWindow::ClearGrid(QGridLayout* grid) {
  // Calling takeAt(0) until it returns null empties the layout; the layout item is deleted here,
  // and its widget later.
  while (QLayoutItem* item = grid->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      // Out of sight and out of FindButton at once; deleted once its click is done.
      widget->hide();
      widget->setProperty("stale", true);
      // Deletion is deferred because a grid is often cleared from a click on one of its own
      // buttons. For example, a category button runs ChooseCategory, which clears the category
      // grid.
      widget->deleteLater();
    }
    delete item;
  }
}

QPushButton* TerminalWindow::FindButton(const QString& text) const {
  // Only the current page is searched, so table buttons are not found while the order page shows.
  for (QPushButton* button : pages_->currentWidget()->findChildren<QPushButton*>()) {
    if (button->text() == text && !button->property("stale").toBool()) return button;
  }
  return nullptr;
}

void TerminalWindow::ShowTables() {
  // Going to the table page always closes any open table in the terminal first.
  terminal_.CloseTable();
  title_->setText(kSelectTableHeading);
  ClearGrid(tables_grid_);
  const std::vector<TableInfo> tables = terminal_.Tables();
  no_tables_->setVisible(tables.empty());
  // The setup hint and its two buttons show according to whether tables and menus exist.
  const TerminalSetup setup = TerminalSetupNeeded(!tables.empty(), !terminal_.Menus().empty());
  setup_text_->setText(Q(setup.text));
  setup_text_->setVisible(!setup.text.empty());
  set_up_tables_->setVisible(setup.tables);
  set_up_menus_->setVisible(setup.menus);
  int at = 0;
  for (const TableInfo& table : tables) {
    QString text = Q(TableLabel(table.number));
    // The grid's parent widget is the table page, whose layout holds it.
    QPushButton* button = BigButton(text, tables_grid_->parentWidget());
    button->setObjectName(QString("Table_%1").arg(table.number));
    // A table with an open order stands out.
    button->setStyleSheet(
        ButtonStyle(table.current_order.empty() ? Rgb{88, 140, 196} : Rgb{230, 150, 60}, false));
    // The lambda captures the table key, not the table number, so a click opens that table by key.
    const std::string key = table.key;
    connect(button, &QPushButton::clicked, this, [this, key] { OpenTable(key); });
    tables_grid_->addWidget(button, at / kTableColumns, at % kTableColumns);
    ++at;
  }
  pages_->setCurrentIndex(0);
}

void TerminalWindow::OpenTable(const std::string& table_key) {
  // If the terminal refuses the table, the table page is redrawn with fresh tables instead of the
  // order page opening.
  if (!terminal_.OpenTable(table_key)) {
    ShowTables();
    return;
  }
  status_->clear();
  // The menus are read once per opened table; menu and category choices index into this snapshot.
  menus_ = terminal_.Menus();
  menu_index_ = 0;
  category_index_ = 0;
  pages_->setCurrentIndex(1);
  ShowMenus();
  ShowOrder();
}

void TerminalWindow::ShowMenus() {
  // Same clearing as ClearGrid, written inline because menu_row_ is a box layout rather than a
  // grid.
  while (QLayoutItem* item = menu_row_->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      widget->hide();
      widget->setProperty("stale", true);
      widget->deleteLater();
    }
    delete item;
  }
  for (size_t i = 0; i < menus_.size(); ++i) {
    QPushButton* button = BigButton(Q(menus_[i].name), pages_->widget(1));
    button->setMinimumHeight(50);
    // The chosen menu gets the white border. This grey scores 75 in ButtonStyle, so its text is
    // white.
    button->setStyleSheet(ButtonStyle(Rgb{70, 76, 88}, static_cast<int>(i) == menu_index_));
    const int index = static_cast<int>(i);
    connect(button, &QPushButton::clicked, this, [this, index] { ChooseMenu(index); });
    menu_row_->addWidget(button);
  }
  // With no menus, the row shows a hint label, and the index checks below leave the category and
  // item grids empty.
  if (menus_.empty()) {
    auto* none = new QLabel("Please add menus", pages_->widget(1));
    none->setStyleSheet("font-size: 14pt;");
    menu_row_->addWidget(none);
  }
  ShowCategories();
}

void TerminalWindow::ShowCategories() {
  ClearGrid(categories_grid_);
  // Guards the empty-menu case, where menu_index_ 0 is already past the end.
  if (menu_index_ < static_cast<int>(menus_.size())) {
    const auto& categories = menus_[menu_index_].categories;
    for (size_t i = 0; i < categories.size(); ++i) {
      const bool chosen = static_cast<int>(i) == category_index_;
      // The chosen category is drawn in its HighlightShade with a white border; the others keep
      // their own colour.
      const Rgb color = chosen ? HighlightShade(categories[i].color) : categories[i].color;
      QPushButton* button = BigButton(Q(categories[i].name), pages_->widget(1));
      button->setStyleSheet(ButtonStyle(color, chosen));
      const int index = static_cast<int>(i);
      connect(button, &QPushButton::clicked, this, [this, index] { ChooseCategory(index); });
      categories_grid_->addWidget(button, index / kCategoryColumns, index % kCategoryColumns);
    }
  }
  ShowItems();
}

void TerminalWindow::ShowItems() {
  ClearGrid(items_grid_);
  // Nothing is shown when there is no menu, or when the chosen menu has no category at
  // category_index_.
  if (menu_index_ >= static_cast<int>(menus_.size())) return;
  const auto& categories = menus_[menu_index_].categories;
  if (category_index_ >= static_cast<int>(categories.size())) return;
  const MenuTreeCategory& category = categories[category_index_];
  for (size_t i = 0; i < category.items.size(); ++i) {
    const MenuTreeItem& item = category.items[i];
    // Item buttons show the item code; the description and formatted price sit on two lines in the
    // tooltip.
    QPushButton* button = BigButton(Q(item.code), pages_->widget(1));
    button->setToolTip(Q(item.description + "\n" + FormatMoney(folder_.currency(), item.value)));
    button->setStyleSheet(ButtonStyle(HighlightShade(category.color), false));
    const std::string code = item.code;
    connect(button, &QPushButton::clicked, this, [this, code] { AddItem(code); });
    const int index = static_cast<int>(i);
    items_grid_->addWidget(button, index / kItemColumns, index % kItemColumns);
  }
}

void TerminalWindow::ChooseMenu(int index) {
  // Changing the menu resets the category to the first one and redraws menus, categories and
  // items.
  menu_index_ = index;
  category_index_ = 0;
  ShowMenus();
}

void TerminalWindow::ChooseCategory(int index) {
  // Only categories and items are redrawn; the menu row keeps its buttons.
  category_index_ = index;
  ShowCategories();
}

void TerminalWindow::ShowOrder() {
  title_->setText(Q(terminal_.Title()));
  // The list is emptied before the check, so it stays blank when no table is open.
  order_->clear();
  if (!terminal_.table_open()) return;
  for (const SaleRow& row : terminal_.order().Rows()) {
    auto* line = new QTreeWidgetItem(order_);
    // Each sale row supplies its text by column index; only quantity, description and line total
    // are shown here.
    line->setText(0, Q(row.columns[kQuantityColumn]));
    line->setText(1, Q(row.columns[kDescriptionColumn]));
    line->setText(2, Q(row.columns[kLineTotalColumn]));
    line->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
    line->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
  }
  total_->setText(
      Q("Total: " + FormatMoney(folder_.currency(), terminal_.order().sale().totals.total)));
  for (QPushButton* button : settle_buttons_) button->setEnabled(terminal_.CanSettle());
}

void TerminalWindow::AddItem(const std::string& code) {
  // On refusal, the message depends on CanOrder: if ordering is allowed the add itself failed,
  // otherwise nobody is logged on.
  if (!terminal_.AddMenuItem(code)) {
    status_->setText(terminal_.CanOrder() ? "The order could not be stored."
                                          : "Please log on to take orders.");
  } else {
    status_->clear();
  }
  ShowOrder();
}

void TerminalWindow::Void() {
  // The list is redrawn whether or not the void took place.
  if (terminal_.VoidOrder()) status_->setText("The order was voided.");
  ShowOrder();
}

void TerminalWindow::Pay(const std::string& method) {
  // Pay does nothing unless the order can be settled.
  if (!terminal_.CanSettle()) return;
  PaymentSession session = terminal_.BeginPayment(method, charger_, [this] {
    // The gift-card code prompt is parented to whatever dialog is modal at the time, normally the
    // payment dialog, so it opens over it. With none, it falls back to this window.
    QWidget* owner = QApplication::activeModalWidget();
    return ApplyGiftCardDialog::AskCode(owner != nullptr ? owner : this);
  });
  PaymentDialog dialog(session, this);
  // Cancelling the payment dialog leaves the table open and the order page as it was.
  if (dialog.exec() != QDialog::Accepted) return;
  // Read before CompletePayment so the message can name the table that was paid.
  const int table_number = terminal_.table().number;
  // A sale that cannot be stored is reported by the sales engine.
  if (!terminal_.CompletePayment(session.Outcome())) {
    // The table stays open on the order page.
    ShowOrder();
    return;
  }
  status_->setText(Q(TableLabel(table_number) + " paid (" + terminal_.last_paid_code() +
                     "). Change: " + FormatMoney(folder_.currency(), terminal_.last_change())));
  // After a payment the window returns to the table page, which also closes the table in the
  // terminal; the status message set above stays visible.
  ShowTables();
}

void TerminalWindow::BackToTables() {
  // Unlike a completed payment, going back by hand clears the status line.
  status_->clear();
  ShowTables();
}

}  // namespace zentil
