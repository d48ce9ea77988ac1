// The restaurant's list windows: Menus (menus with their categories and the
// categories' items, indented beneath them, and every command on them), Menu
// Categories, Menu Items and Tables, each with Add, "Edit" and "Delete". The
// rows and every rule are the restaurant engine's. UI thread only.
#ifndef ZENTIL_UI_RESTAURANT_RESTAURANT_WINDOWS_H_
#define ZENTIL_UI_RESTAURANT_RESTAURANT_WINDOWS_H_

#include <QHBoxLayout>
#include <QPushButton>
#include <functional>
#include <string>
#include <vector>

#include "money/business.h"
#include "platform/prompter.h"
#include "ui/common/list_window.h"

namespace zentil {

// A list with a row of command buttons under it; the same commands form the
// row menu.
class RestaurantListWindow : public ListWindow {
  Q_OBJECT

 public:
  QMenu* BuildContextMenu(QWidget* parent) override;
  // The button with this text, or nullptr.
  QPushButton* Button(const QString& text) const;
  // The record commands (see SetRecordCommands).
  void Add();
  void EditSelected();
  void DeleteSelected() override;

 protected:
  struct Command {
    QString text;
    QString tip;
    std::function<void()> run;
    std::function<bool()> enabled;  // empty: always
  };
  RestaurantListWindow(const ListWindowSetup& setup, const Business& folder, Prompter& prompter,
                       QWidget* parent);
  // Adds the buttons; call once from the constructor.
  void SetCommands(std::vector<Command> commands);
  void SelectionChanged() override;
  // Reloads and selects `key` (when not empty).
  void Changed(const std::string& key);

  // Opens the record's dialog (`key` "" for a new record); the key it saved,
  // "" when cancelled.
  using Editor = std::function<std::string(const std::string& key)>;
  // Deletes the records after asking; false when nothing was deleted.
  using Remover = std::function<bool(const std::vector<std::string>& keys)>;
  // The "Add", "Edit" and "Delete" commands of a list of one record kind.
  void SetRecordCommands(Editor edit, Remover remove);
  void Activate() override { EditSelected(); }

  const Business& folder_;
  Prompter& prompter_;

 private:
  Editor edit_;
  Remover remove_;
  std::vector<Command> commands_;
  std::vector<QPushButton*> buttons_;
};

class MenusWindow : public RestaurantListWindow {
  Q_OBJECT

 public:
  MenusWindow(const Business& folder, Prompter& prompter, QWidget* parent = nullptr);

  void AddMenu();
  void AddCategory();
  void AddItem();
  void EditSelected();
  void DeleteSelected() override;
  void AssignCategory();
  void AssignItem();

  // The kinds of rows (the row's tag).
  enum Kind { kMenuRow = 0, kCategoryRow = 1, kItemRow = 2 };
  // The selected row's kind and names ("" where the row has none).
  struct Selection {
    int kind = -1;
    std::string menu, category, item;
  };
  Selection Selected() const;

 signals:
  // "Categories..." and "Items...": the other lists.
  void OpenCategoriesRequested();
  void OpenItemsRequested();

 protected:
  void Activate() override { EditSelected(); }
};

class MenuCategoriesWindow : public RestaurantListWindow {
  Q_OBJECT

 public:
  MenuCategoriesWindow(const Business& folder, Prompter& prompter, QWidget* parent = nullptr);
};

class MenuItemsWindow : public RestaurantListWindow {
  Q_OBJECT

 public:
  MenuItemsWindow(const Business& folder, Prompter& prompter, QWidget* parent = nullptr);
};

class TablesWindow : public RestaurantListWindow {
  Q_OBJECT

 public:
  TablesWindow(const Business& folder, Prompter& prompter, QWidget* parent = nullptr);
};

}  // namespace zentil

#endif  // ZENTIL_UI_RESTAURANT_RESTAURANT_WINDOWS_H_
