/*
 * Provides the restaurant list windows over ListWindow. RestaurantListWindow adds a row of command
 * buttons built once from Command entries, mirrors them in the row menu and enables each by its
 * predicate whenever the selection changes. The categories, items and tables windows use
 * SetRecordCommands: an Editor runs a dialog and returns the saved key, then Changed refills the
 * list and selects that key. MenusWindow instead flattens the menu tree into tagged rows whose
 * keys encode kind and names, parses the key back in Selected and dispatches every command by the
 * row's kind. Each window hands Start a row loader that captures the folder path by value rather
 * than `this`.
 */
#include "ui/restaurant/restaurant_windows.h"

#include <QInputDialog>
#include <QVBoxLayout>

#include "catalogue/item_record.h"
#include "money/number_format.h"
#include "restaurant/menu_forms.h"
#include "restaurant/tables.h"
#include "store/table.h"
#include "ui/common/qt_text.h"
#include "ui/restaurant/restaurant_dialogs.h"

namespace zentil {
namespace {

// Menus window rows are keyed by kind and names, joined by a line feed, which
// no record name can hold.
constexpr char kKeySeparator = '\n';

// Always three separators and four parts, empty ones included: TreeKey(1, "Lunch", "Soups") gives
// "1\nLunch\nSoups\n", which Selected splits into "1", "Lunch", "Soups" and "".
std::string TreeKey(int kind, const std::string& menu, const std::string& category = "",
                    const std::string& item = "") {
  return std::to_string(kind) + kKeySeparator + menu + kKeySeparator + category + kKeySeparator +
         item;
}

ListWindowSetup Setup(const char* object_name, const char* title, const char* list_name,
                      std::vector<ListColumn> columns, std::string table_folder, QSize size) {
  ListWindowSetup setup;
  setup.object_name = object_name;
  setup.title = title;
  setup.size = size;
  setup.list_name = list_name;
  setup.columns = std::move(columns);
  setup.table_folder = std::move(table_folder);
  return setup;
}

// Each row keeps its key and cells, moved rather than copied; no kind tag is set.
std::vector<ListRow> ToListRows(std::vector<RestaurantListRow> rows) {
  std::vector<ListRow> out;
  for (RestaurantListRow& row : rows)
    out.push_back(MakeListRow(std::move(row.key), std::move(row.cells)));
  return out;
}

// A pick from `choices` in a small modal box; "" when cancelled.
std::string PickOne(QWidget* parent, const QString& title, const QString& label,
                    const std::vector<std::string>& choices) {
  // The combo box is not editable, so only a listed choice can come back; a choice that is itself
  // "" would read as a cancel.
  QInputDialog box(parent);
  box.setObjectName("AssignDialog");
  box.setWindowTitle(title);
  box.setLabelText(label);
  QStringList items;
  for (const std::string& choice : choices) items << Q(choice);
  box.setComboBoxItems(items);
  box.setComboBoxEditable(false);
  if (box.exec() != QDialog::Accepted) return "";
  return S(box.textValue());
}

}  // namespace

// --- The shared frame ---

RestaurantListWindow::RestaurantListWindow(const ListWindowSetup& setup, const Business& folder,
                                           Prompter& prompter, QWidget* parent)
    : ListWindow(setup, parent), folder_(folder), prompter_(prompter) {}

// buttons_[i] matches commands_[i] by index, which holds only while this runs once. The layout is
// cast to QVBoxLayout, which assumes the one ListWindow set up.
void RestaurantListWindow::SetCommands(std::vector<Command> commands) {
  commands_ = std::move(commands);
  auto* row = new QHBoxLayout;
  for (const Command& command : commands_) {
    auto* button = new QPushButton(command.text, this);
    // Spaces and periods are stripped from the object name, so "Categories..." becomes
    // "Button_Categories" and "Add Menu" becomes "Button_AddMenu".
    button->setObjectName("Button_" + QString(command.text).remove(' ').remove('.'));
    button->setAutoDefault(false);
    if (!command.tip.isEmpty()) button->setToolTip(command.tip);
    // Each button copies its command's function rather than referring back to commands_.
    connect(button, &QPushButton::clicked, this, [run = command.run] { run(); });
    row->addWidget(button);
    buttons_.push_back(button);
  }
  row->addStretch();
  static_cast<QVBoxLayout*>(layout())->addLayout(row);
  // Sets the starting enabled state before anything is selected.
  SelectionChanged();
}

// Returns the first button whose text matches.
QPushButton* RestaurantListWindow::Button(const QString& text) const {
  for (QPushButton* button : buttons_) {
    if (button->text() == text) return button;
  }
  return nullptr;
}

void RestaurantListWindow::SelectionChanged() {
  for (size_t i = 0; i < commands_.size(); ++i) {
    // An empty predicate means the command is always enabled.
    buttons_[i]->setEnabled(!commands_[i].enabled || commands_[i].enabled());
  }
}

QMenu* RestaurantListWindow::BuildContextMenu(QWidget* parent) {
  auto* menu = new QMenu(parent);
  menu->setObjectName("RestaurantListMenu");
  for (const Command& command : commands_) {
    // Where a command has a tip, the menu shows the tip in place of the button text, so "Edit"
    // reads "Edit the selected menu, category or item". Enabled states are fixed when the menu is
    // built.
    QAction* action = menu->addAction(command.tip.isEmpty() ? command.text : command.tip);
    connect(action, &QAction::triggered, this, [run = command.run] { run(); });
    action->setEnabled(!command.enabled || command.enabled());
  }
  return menu;
}

// With an empty key the list is only refilled, and nothing is selected on purpose.
void RestaurantListWindow::Changed(const std::string& key) {
  Refill();
  if (!key.empty()) SelectKey(key);
}

void RestaurantListWindow::SetRecordCommands(Editor edit, Remover remove) {
  edit_ = std::move(edit);
  remove_ = std::move(remove);
  // Edit needs exactly one selected row, Delete at least one; Add is always enabled.
  auto one = [this] { return SelectedKeys().size() == 1; };
  auto some = [this] { return !SelectedKeys().empty(); };
  SetCommands({{"Add", "", [this] { Add(); }, {}},
               {"Edit", "", [this] { EditSelected(); }, one},
               {"Delete", "", [this] { DeleteSelected(); }, some}});
}

void RestaurantListWindow::Add() {
  if (!edit_) return;
  // An empty key means cancelled, so nothing is refilled.
  const std::string saved = edit_("");
  if (!saved.empty()) Changed(saved);
}

void RestaurantListWindow::EditSelected() {
  const std::vector<std::string> keys = SelectedKeys();
  if (!edit_ || keys.size() != 1) return;
  const std::string saved = edit_(keys.front());
  if (!saved.empty()) Changed(saved);
}

void RestaurantListWindow::DeleteSelected() {
  // Refills only when the remover reports that something was deleted.
  if (remove_ && remove_(SelectedKeys())) Changed("");
}

// --- Menus ---

MenusWindow::MenusWindow(const Business& folder, Prompter& prompter, QWidget* parent)
    : RestaurantListWindow(
          Setup("MenusWindow", "Menus", "MenusTree",
                {{"Menu, Category or Item", 16}, {"Description", 24}, {"Value", 8, true}},
                MenusTablePath(folder.path()), QSize(820, 520)),
          folder, prompter, parent) {
  // selected(kind) builds a predicate for one row kind, so each Assign command lights up only on a
  // row of its kind. Add Item needs a category name, which both category and item rows carry.
  auto selected = [this](int kind) { return [this, kind] { return Selected().kind == kind; }; };
  auto any = [this] { return Selected().kind >= 0; };
  auto in_category = [this] { return !Selected().category.empty(); };
  SetCommands({
      {"Add Menu", "", [this] { AddMenu(); }, {}},
      {"Add Category", "", [this] { AddCategory(); }, {}},
      {"Add Item", "", [this] { AddItem(); }, in_category},
      {"Edit", "Edit the selected menu, category or item", [this] { EditSelected(); }, any},
      {"Delete", "Delete the selected menu, category or item", [this] { DeleteSelected(); }, any},
      {"Assign Category", "Assign Category to this Menu", [this] { AssignCategory(); },
       selected(kMenuRow)},
      {"Assign Item", "Assign Item to this Category", [this] { AssignItem(); },
       selected(kCategoryRow)},
      {"Categories...", "", [this] { emit OpenCategoriesRequested(); }, {}},
      {"Items...", "", [this] { emit OpenItemsRequested(); }, {}},
  });
  // Indenting the names with spaces shows the nesting, and each row's tag is its kind. Item rows
  // are keyed by item code, and values are formatted in the currency taken when the window was
  // built.
  Start([path = folder.path(), format = folder.currency()] {
    std::vector<ListRow> rows;
    for (const MenuTreeMenu& menu : BuildMenuTree(path)) {
      rows.push_back(
          MakeListRow(TreeKey(kMenuRow, menu.name), {menu.name, menu.description, ""}, kMenuRow));
      for (const MenuTreeCategory& category : menu.categories) {
        rows.push_back(MakeListRow(TreeKey(kCategoryRow, menu.name, category.name),
                                   {"      " + category.name, category.description, ""},
                                   kCategoryRow));
        for (const MenuTreeItem& item : category.items) {
          rows.push_back(MakeListRow(
              TreeKey(kItemRow, menu.name, category.name, item.code),
              {"            " + item.code, item.description, FormatMoney(format, item.value)},
              kItemRow));
        }
      }
    }
    return rows;
  });
}

MenusWindow::Selection MenusWindow::Selected() const {
  Selection selection;
  const std::vector<std::string> keys = SelectedKeys();
  // Anything other than one selected row yields kind -1, which disables Edit, Delete and both
  // Assign commands.
  if (keys.size() != 1) return selection;
  std::vector<std::string> parts;
  size_t start = 0;
  // Each pass takes the text up to the next separator and moves past it; the text after the last
  // separator becomes the final part.
  for (size_t at; (at = keys.front().find(kKeySeparator, start)) != std::string::npos;
       start = at + 1) {
    parts.push_back(keys.front().substr(start, at - start));
  }
  parts.push_back(keys.front().substr(start));
  // Only a key that splits into exactly four parts is read; any other count leaves the selection
  // at kind -1.
  if (parts.size() != 4) return selection;
  selection.kind = std::stoi(parts[0]);
  selection.menu = parts[1];
  selection.category = parts[2];
  selection.item = parts[3];
  return selection;
}

void MenusWindow::AddMenu() {
  MenuDialog dialog(folder_, "", this);
  // The menu's saved key is its name, so the new menu's row key can be rebuilt directly.
  if (dialog.exec() == QDialog::Accepted) Changed(TreeKey(kMenuRow, dialog.saved_key()));
}

void MenusWindow::AddCategory() {
  const Selection at = Selected();
  // The menu of the selected row, if any, starts ticked in the new category.
  CategoryDialog dialog(folder_, "", at.menu, this);
  if (dialog.exec() != QDialog::Accepted) return;
  // With no menu selected there is no single row to select; otherwise the new category's row under
  // that menu is selected.
  Changed(at.menu.empty() ? "" : TreeKey(kCategoryRow, at.menu, dialog.saved_key()));
}

void MenusWindow::AddItem() {
  const Selection at = Selected();
  // Also reached from the command itself, so the check is repeated here with a message rather than
  // acting silently.
  if (at.category.empty()) {
    prompter_.Tell("Add Item", "Please select the category the item goes in.",
                   PromptIcon::kInformation);
    return;
  }
  MenuItemDialog dialog(folder_, "", at.category, this);
  if (dialog.exec() == QDialog::Accepted) {
    Changed(TreeKey(kItemRow, at.menu, at.category, dialog.saved_key()));
  }
}

void MenusWindow::EditSelected() {
  const Selection at = Selected();
  if (at.kind == kMenuRow) {
    MenuDialog dialog(folder_, at.menu, this);
    if (dialog.exec() == QDialog::Accepted) Changed(TreeKey(kMenuRow, dialog.saved_key()));
  } else if (at.kind == kCategoryRow) {
    // A category can appear under more than one menu, so no single row is selected after the edit.
    CategoryDialog dialog(folder_, at.category, "", this);
    if (dialog.exec() == QDialog::Accepted) Changed("");
  } else if (at.kind == kItemRow) {
    // The item is edited by code with no category; the reselected row keeps the old menu and
    // category with the code that was saved.
    MenuItemDialog dialog(folder_, at.item, "", this);
    if (dialog.exec() == QDialog::Accepted) {
      Changed(TreeKey(kItemRow, at.menu, at.category, dialog.saved_key()));
    }
  }
}

void MenusWindow::DeleteSelected() {
  const Selection at = Selected();
  bool deleted = false;
  // Only the one record of the selected row's kind is deleted, and the engine asks through the
  // prompter first.
  if (at.kind == kMenuRow) deleted = DeleteMenus(folder_.path(), {at.menu}, prompter_);
  if (at.kind == kCategoryRow) {
    deleted = DeleteCategories(folder_.path(), {at.category}, prompter_);
  }
  if (at.kind == kItemRow) deleted = DeleteMenuItems(folder_.path(), {at.item}, prompter_);
  if (deleted) Changed("");
}

void MenusWindow::AssignCategory() {
  const Selection at = Selected();
  if (at.kind != kMenuRow) return;
  // The engine supplies only categories not on this menu yet; an empty list is explained rather
  // than showing an empty picker.
  const std::vector<std::string> choices = CategoriesToAssign(folder_.path(), at.menu);
  if (choices.empty()) {
    prompter_.Tell("Assign Category", "Every category is on this menu already.",
                   PromptIcon::kInformation);
    return;
  }
  const std::string category = PickOne(this, "Assign Category to this Menu", "Category:", choices);
  if (!category.empty() && AssignCategoryToMenu(folder_.path(), at.menu, category)) {
    Changed(TreeKey(kCategoryRow, at.menu, category));
  }
}

void MenusWindow::AssignItem() {
  const Selection at = Selected();
  if (at.kind != kCategoryRow) return;
  const std::vector<std::string> choices = ItemsToAssign(folder_.path(), at.category);
  if (choices.empty()) {
    prompter_.Tell("Assign Item", "Every menu item is in this category already.",
                   PromptIcon::kInformation);
    return;
  }
  const std::string code = PickOne(this, "Assign Item to this Category", "Item:", choices);
  if (!code.empty() && AssignItemToCategory(folder_.path(), at.category, code)) {
    // The categories table holds the change; the menus table does not see it.
    Changed(TreeKey(kItemRow, at.menu, at.category, code));
  }
}

// --- Menu Categories ---

MenuCategoriesWindow::MenuCategoriesWindow(const Business& folder, Prompter& prompter,
                                           QWidget* parent)
    : RestaurantListWindow(
          Setup("MenuCategoriesWindow", "Menu Categories", "Categories",
                {{"Name", 12}, {"Description", 20}, {"Items", 5, true}, {"Menus", 16}},
                CategoriesTablePath(folder.path()), QSize(640, 420)),
          folder, prompter, parent) {
  SetRecordCommands(
      [this](const std::string& key) {
        // Categories edited here open with no menu pre-ticked.
        CategoryDialog dialog(folder_, key, "", this);
        return dialog.exec() == QDialog::Accepted ? dialog.saved_key() : std::string();
      },
      [this](const std::vector<std::string>& keys) {
        return DeleteCategories(folder_.path(), keys, prompter_);
      });
  Start([path = folder.path()] { return ToListRows(CategoryListRows(path)); });
}

// --- Menu Items ---

MenuItemsWindow::MenuItemsWindow(const Business& folder, Prompter& prompter, QWidget* parent)
    : RestaurantListWindow(
          Setup("MenuItemsWindow", "Menu Items", "Items",
                {{"Name", 12}, {"Description", 24}, {"Value", 8, true}, {"Category", 12}},
                ItemsTablePath(folder.path()), QSize(700, 440)),
          folder, prompter, parent) {
  SetRecordCommands(
      [this](const std::string& key) {
        // An item added here belongs to no category until one is assigned it.
        MenuItemDialog dialog(folder_, key, "", this);
        return dialog.exec() == QDialog::Accepted ? dialog.saved_key() : std::string();
      },
      [this](const std::vector<std::string>& keys) {
        return DeleteMenuItems(folder_.path(), keys, prompter_);
      });
  Start([path = folder.path()] {
    // A Business is built from the path on each load to read the currency, so the loader never
    // touches folder_.
    return ToListRows(MenuItemListRows(path, Business(path).currency()));
  });
}

// --- Tables ---

TablesWindow::TablesWindow(const Business& folder, Prompter& prompter, QWidget* parent)
    : RestaurantListWindow(
          Setup("TablesWindow", "Tables", "TablesList",
                {{"Table", 6, true}, {"Seats", 6, true}, {"Location", 16}, {"Current Order", 10}},
                TablesTablePath(folder.path()), QSize(560, 400)),
          folder, prompter, parent) {
  SetRecordCommands(
      [this](const std::string& key) {
        // TableDialog returns the engine's key, which row keys here must match for Changed to
        // select it.
        TableDialog dialog(folder_, key, this);
        return dialog.exec() == QDialog::Accepted ? dialog.saved_key() : std::string();
      },
      [this](const std::vector<std::string>& keys) {
        return DeleteTables(folder_.path(), keys, prompter_);
      });
  Start([path = folder.path()] {
    std::vector<ListRow> rows;
    // Rows are moved across; as with ToListRows, no kind tag is set.
    for (TableListRow& row : TableListRows(path)) {
      rows.push_back(MakeListRow(std::move(row.key), std::move(row.cells)));
    }
    return rows;
  });
}

}  // namespace zentil
