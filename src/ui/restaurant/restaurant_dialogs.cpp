/*
 * Builds the restaurant's edit dialogs on one shared frame and the category colour chooser.
 * RestaurantDialog lays out a form with OK and Cancel, but OK calls the subclass's Save instead of
 * accepting. Each subclass constructor adds its rows with AddRow and, when editing, fills them
 * from the engine's stored form. Save copies the widgets into that form and passes the engine's
 * answer to Finish. Finish either points the FieldError at its widget and leaves the dialog open,
 * or stores the saved key and accepts, so callers read saved_key() only after exec returns
 * Accepted.
 */
#include "ui/restaurant/restaurant_dialogs.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QVBoxLayout>

#include "catalogue/item_record.h"
#include "money/number_format.h"
#include "store/settings_store.h"
#include "ui/common/qt_text.h"

namespace zentil {
namespace {

// Conversions go channel by channel; FromQColor keeps no alpha, so a colour read back from the
// dialog is always opaque.
QColor ToQColor(Rgb color) { return QColor(color.red, color.green, color.blue); }
Rgb FromQColor(const QColor& color) { return Rgb{color.red(), color.green(), color.blue()}; }

// Every text field is parented to the dialog and capped in length; callers pass a cap only where a
// stricter one applies, as the item name does.
QLineEdit* LineEdit(QWidget* parent, const char* hint, int max_length = 259) {
  auto* edit = new QLineEdit(parent);
  edit->setPlaceholderText(hint);
  edit->setMaxLength(max_length);
  return edit;
}

}  // namespace

// QColorDialog's custom colour slots are shared by the whole process, so the user's stored colours
// are written into them before the dialog opens.
std::optional<Rgb> ChooseCategoryColor(QWidget* parent, Rgb current) {
  SettingsStore user = UserSettings();
  CustomColors colors = LoadCustomColors(user);
  for (int i = 0; i < kCustomColorCount; ++i) QColorDialog::setCustomColor(i, ToQColor(colors[i]));
  QColorDialog dialog(ToQColor(current), parent);
  dialog.setObjectName("CategoryColorDialog");
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  const bool chosen = dialog.exec() == QDialog::Accepted;
  // The slots are read back and saved whether or not the user pressed OK, so custom colours edited
  // in a cancelled dialog are kept.
  for (int i = 0; i < kCustomColorCount; ++i) colors[i] = FromQColor(QColorDialog::customColor(i));
  SaveCustomColors(user, colors);
  if (!chosen) return std::nullopt;
  return FromQColor(dialog.selectedColor());
}

// --- The shared frame ---

RestaurantDialog::RestaurantDialog(const QString& object_name, const QString& title,
                                   QWidget* parent)
    : QDialog(parent) {
  setObjectName(object_name);
  setWindowTitle(title);
  // The form layout has no parent yet; it is owned once the column takes it below.
  form_ = new QFormLayout;
  form_->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  // OK goes to Save rather than accept, so the dialog stays open until Finish decides; Cancel
  // closes at once.
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { Save(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* column = new QVBoxLayout(this);
  column->addLayout(form_);
  column->addStretch();
  column->addWidget(buttons);
  setMinimumWidth(460);
}

// Only rows given a form field name are registered, so a FieldError can point only at those; the
// colour button, the menu list, Location and Notes never receive one. The first row added is kept
// and passed to ShowFieldError along with the registered fields.
void RestaurantDialog::AddRow(const QString& label, QWidget* field, const char* form_field) {
  form_->addRow(label, field);
  if (form_field != nullptr) fields_[form_field] = field;
  if (first_ == nullptr) first_ = field;
}

// saved_key_ is set before accept(), so it is already in place when exec returns to the caller.
void RestaurantDialog::Finish(const std::optional<FieldError>& error, const std::string& key) {
  if (error) {
    ShowFieldError(*error, fields_, first_);
    return;
  }
  saved_key_ = key;
  accept();
}

// --- Menu ---

MenuDialog::MenuDialog(const Business& folder, std::string name, QWidget* parent)
    : RestaurantDialog("MenuDialog", name.empty() ? "Add Menu" : "Edit Menu", parent),
      folder_(folder),
      original_(std::move(name)) {
  name_ = LineEdit(this, "eg. Breakfast");
  description_ = LineEdit(this, "eg. The everyday breakfast menu");
  AddRow("Menu Name:", name_, kRestaurantNameField);
  AddRow("Description:", description_, kRestaurantDescriptionFormField);
  // An empty original name means a new menu; otherwise the stored form is loaded by that name.
  // Save passes the original name along, and the saved key is the name as typed, which differs
  // from the original after a rename.
  if (!original_.empty()) {
    const MenuForm form = LoadMenuForm(folder_.path(), original_);
    name_->setText(Q(form.name));
    description_->setText(Q(form.description));
  }
}

void MenuDialog::Save() {
  const MenuForm form{S(name_->text()), S(description_->text())};
  Finish(SaveMenuForm(folder_.path(), original_, form), form.name);
}

// --- Category ---

CategoryDialog::CategoryDialog(const Business& folder, std::string name,
                               const std::string& ticked_menu, QWidget* parent)
    : RestaurantDialog("CategoryDialog", name.empty() ? "Add Category" : "Edit Category", parent),
      folder_(folder),
      original_(std::move(name)) {
  name_ = LineEdit(this, "eg. Meat dishes");
  description_ = LineEdit(this, "eg. Meat dishes for mains");
  color_button_ = new QPushButton(this);
  color_button_->setObjectName("ColorButton");
  // In a QDialog a push button defaults to auto-default; turning that off keeps Enter in a text
  // field from opening the colour chooser.
  color_button_->setAutoDefault(false);
  color_button_->setMinimumHeight(32);
  menus_ = new QListWidget(this);
  menus_->setObjectName("MenuCheckList");
  menus_->setMaximumHeight(140);
  AddRow("Category Name:", name_, kRestaurantNameField);
  AddRow("Description:", description_, kRestaurantDescriptionFormField);
  AddRow("Button Colour:", color_button_);
  AddRow("On the Menus:", menus_);

  CategoryForm form;
  // A new category takes its colour from the session counter, offered among the user's custom
  // colours. Of the menus listed, only the one named `ticked_menu` starts ticked.
  if (original_.empty()) {
    const CustomColors colors = LoadCustomColors(UserSettings());
    form = NewCategoryForm(folder_.path(), SessionCategoryCounter().OfferedColor(colors));
    for (auto& [menu, ticked] : form.menus) ticked = menu == ticked_menu;
  } else {
    form = LoadCategoryForm(folder_.path(), original_);
  }
  name_->setText(Q(form.name));
  description_->setText(Q(form.description));
  for (const auto& [menu, ticked] : form.menus) {
    auto* row = new QListWidgetItem(Q(menu), menus_);
    // Rows can be ticked but not selected; only the check state carries meaning.
    row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    row->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
  }
  SetColor(form.color);
  // The chooser starts from the colour shown now, and a cancelled choice leaves it unchanged.
  connect(color_button_, &QPushButton::clicked, this, [this] {
    if (std::optional<Rgb> chosen = ChooseCategoryColor(this, color_)) SetColor(*chosen);
  });
}

// color_ is the value Save writes. The button is painted in that colour, with the HighlightShade
// used on hover; QColor::name gives the "#rrggbb" text the style sheet needs.
void CategoryDialog::SetColor(Rgb color) {
  color_ = color;
  const Rgb shade = HighlightShade(color);
  color_button_->setText("Choose...");
  color_button_->setStyleSheet(QString("QPushButton { background: %1; border: 1px solid #666; "
                                       "padding: 4px 16px; } QPushButton:hover { background: %2; }")
                                   .arg(QColor(color.red, color.green, color.blue).name(),
                                        QColor(shade.red, shade.green, shade.blue).name()));
}

void CategoryDialog::Save() {
  CategoryForm form;
  form.name = S(name_->text());
  form.description = S(description_->text());
  form.color = color_;
  // The menu list is rebuilt from the rows in their order, taking each row's text as the menu
  // name, so row text must stay exactly the name it was built from.
  for (int i = 0; i < menus_->count(); ++i) {
    form.menus.emplace_back(S(menus_->item(i)->text()),
                            menus_->item(i)->checkState() == Qt::Checked);
  }
  std::optional<FieldError> error = SaveCategoryForm(folder_.path(), original_, form);
  // The counter hears only of a successful add, not of an edit or a refused save.
  if (!error && original_.empty()) SessionCategoryCounter().CategoryCreated();
  Finish(error, form.name);
}

// --- Menu item ---

MenuItemDialog::MenuItemDialog(const Business& folder, std::string code, std::string category,
                               QWidget* parent)
    : RestaurantDialog("MenuItemDialog", code.empty() ? "Add Item" : "Edit Item", parent),
      folder_(folder),
      original_(std::move(code)),
      category_(std::move(category)) {
  // The item name is capped at kMaxItemCodeLength because this name is the item's code: editing
  // loads by it and Save returns it as the key.
  name_ = LineEdit(this, "eg. Eggs benedict", static_cast<int>(kMaxItemCodeLength));
  description_ = LineEdit(this,
                          "eg. Eggs Benedict, poached eggs over bacon and buttered toasted "
                          "English muffin, topped with Hollandaise sauce");
  value_ = LineEdit(this, "");
  // The placeholder shows an example amount formatted in the business's own currency.
  value_->setPlaceholderText(Q("eg. " + FormatMoney(folder_.currency(), 1250)));
  AddRow("Item Name:", name_, kRestaurantNameField);
  AddRow("Description:", description_, kRestaurantDescriptionFormField);
  AddRow("Value:", value_, kMenuItemValueField);
  setMinimumWidth(620);
  // When editing, category_ is "", and the stored form holds the value as text in the business
  // currency.
  if (!original_.empty()) {
    const MenuItemForm form = LoadMenuItemForm(folder_.path(), original_, folder_.currency());
    name_->setText(Q(form.name));
    description_->setText(Q(form.description));
    value_->setText(Q(form.value_text));
  }
}

void MenuItemDialog::Save() {
  const MenuItemForm form{S(name_->text()), S(description_->text()), S(value_->text())};
  Finish(SaveMenuItemForm(folder_.path(), original_, category_, form, folder_.currency()),
         form.name);
}

// --- Table ---

TableDialog::TableDialog(const Business& folder, std::string key, QWidget* parent)
    : RestaurantDialog("TableDialog", key.empty() ? "Add Table" : "Edit Table", parent),
      folder_(folder),
      original_(std::move(key)) {
  number_ = new QSpinBox(this);
  // Number and seats are held to these ranges by the spin boxes, so Save can never read a value
  // outside them.
  number_->setRange(0, 9999);
  seats_ = new QSpinBox(this);
  seats_->setRange(0, 999);
  location_ = LineEdit(this, "eg. Beer garden");
  notes_ = LineEdit(this, "");
  AddRow("Table Number:", number_, kTableNumberFormField);
  AddRow("Seats:", seats_, kTableSeatsFormField);
  AddRow("Location:", location_);
  AddRow("Notes:", notes_);
  // A new table starts from NewTableForm, so number and seats come from the engine rather than
  // from zero.
  const TableForm form =
      original_.empty() ? NewTableForm(folder_.path()) : LoadTableForm(folder_.path(), original_);
  number_->setValue(form.number);
  seats_->setValue(form.seats);
  location_->setText(Q(form.location));
  notes_->setText(Q(form.notes));
}

void TableDialog::Save() {
  const TableForm form{number_->value(), seats_->value(), S(location_->text()), S(notes_->text())};
  std::string key;
  // The engine writes the key it stored the table under; that key, not the typed number, becomes
  // saved_key().
  std::optional<FieldError> error = SaveTableForm(folder_.path(), original_, form, &key);
  Finish(error, key);
}

}  // namespace zentil
