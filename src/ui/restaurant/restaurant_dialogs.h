// The restaurant's edit dialogs: menu ("Add Menu"/"Edit Menu"), category
// ("Add Category"/"Edit Category", with its colour and the check list of
// menus), menu item ("Add Item"/"Edit Item") and table. Each copies its fields
// into the engine form, saves through it and shows a refusal as a balloon at
// its field. Also the category colour chooser with the user's custom colours.
// UI thread.
#ifndef ZENTIL_UI_RESTAURANT_RESTAURANT_DIALOGS_H_
#define ZENTIL_UI_RESTAURANT_RESTAURANT_DIALOGS_H_

#include <QDialog>
#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <optional>
#include <string>

#include "money/business.h"
#include "restaurant/menu_forms.h"
#include "restaurant/tables.h"
#include "ui/common/balloon.h"

namespace zentil {

// The colour chooser offering the user's fifteen custom colours; the custom
// colours as the user left them are stored again. nullopt when cancelled.
std::optional<Rgb> ChooseCategoryColor(QWidget* parent, Rgb current);

// Shared frame of the dialogs: a form of fields, OK and Cancel; OK runs Save.
class RestaurantDialog : public QDialog {
  Q_OBJECT

 public:
  QPushButton* ok_button() const { return ok_; }
  // The key the record was written under, after the dialog was accepted.
  const std::string& saved_key() const { return saved_key_; }

 protected:
  RestaurantDialog(const QString& object_name, const QString& title, QWidget* parent);
  // Adds a labelled field to the form.
  void AddRow(const QString& label, QWidget* field, const char* form_field = nullptr);
  // Shows `error` at its field, or accepts with `key` saved.
  void Finish(const std::optional<FieldError>& error, const std::string& key);
  virtual void Save() = 0;

 private:
  QFormLayout* form_;
  QPushButton* ok_;
  FieldWidgets fields_;
  QWidget* first_ = nullptr;
  std::string saved_key_;
};

class MenuDialog : public RestaurantDialog {
  Q_OBJECT

 public:
  // `name` "" adds a menu.
  MenuDialog(const Business& folder, std::string name, QWidget* parent = nullptr);
  QLineEdit* name_edit() const { return name_; }
  QLineEdit* description_edit() const { return description_; }

 protected:
  void Save() override;

 private:
  const Business& folder_;
  std::string original_;
  QLineEdit* name_;
  QLineEdit* description_;
};

class CategoryDialog : public RestaurantDialog {
  Q_OBJECT

 public:
  // `name` "" adds a category, with `ticked_menu` (if any) ticked.
  CategoryDialog(const Business& folder, std::string name, const std::string& ticked_menu = "",
                 QWidget* parent = nullptr);
  QLineEdit* name_edit() const { return name_; }
  QLineEdit* description_edit() const { return description_; }
  QPushButton* color_button() const { return color_button_; }
  QListWidget* menu_list() const { return menus_; }
  Rgb color() const { return color_; }
  void SetColor(Rgb color);

 protected:
  void Save() override;

 private:
  const Business& folder_;
  std::string original_;
  Rgb color_;
  QLineEdit* name_;
  QLineEdit* description_;
  QPushButton* color_button_;
  QListWidget* menus_;
};

class MenuItemDialog : public RestaurantDialog {
  Q_OBJECT

 public:
  // `code` "" adds an item to `category`.
  MenuItemDialog(const Business& folder, std::string code, std::string category,
                 QWidget* parent = nullptr);
  QLineEdit* name_edit() const { return name_; }
  QLineEdit* description_edit() const { return description_; }
  QLineEdit* value_edit() const { return value_; }

 protected:
  void Save() override;

 private:
  const Business& folder_;
  std::string original_;
  std::string category_;
  QLineEdit* name_;
  QLineEdit* description_;
  QLineEdit* value_;
};

class TableDialog : public RestaurantDialog {
  Q_OBJECT

 public:
  // `key` "" adds a table, offering the next free number.
  TableDialog(const Business& folder, std::string key, QWidget* parent = nullptr);
  QSpinBox* number_box() const { return number_; }
  QSpinBox* seats_box() const { return seats_; }
  QLineEdit* location_edit() const { return location_; }
  QLineEdit* notes_edit() const { return notes_; }

 protected:
  void Save() override;

 private:
  const Business& folder_;
  std::string original_;
  QSpinBox* number_;
  QSpinBox* seats_;
  QLineEdit* location_;
  QLineEdit* notes_;
};

}  // namespace zentil

#endif  // ZENTIL_UI_RESTAURANT_RESTAURANT_DIALOGS_H_
