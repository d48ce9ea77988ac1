/*
 * Builds the item dialog's five fields, fills them from the stored item when a code was given, and
 * on OK copies them into an ItemForm that the engine checks and saves. A refusal comes back as a
 * FieldError, which ShowFieldError shows at the matching widget found through fields_, and the
 * dialog stays open. On success the typed code is kept as the saved code and the dialog is
 * accepted.
 */
#include "ui/catalogue/item_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QVBoxLayout>

#include "money/number_format.h"
#include "ui/common/balloon.h"
#include "ui/common/qt_text.h"

namespace zentil {
namespace {

// The example price of the value hints, in minor units.
constexpr Money kHintPrice = 2090;

}  // namespace

ItemDialog::ItemDialog(const Business& folder, std::string code, QWidget* parent)
    : CatalogueRecordDialog(folder, std::move(code), "ItemDialog", "Create New Item", "Edit Item",
                            parent) {
  const CurrencyFormat& format = folder_.currency();

  code_ = new QLineEdit(this);
  code_->setPlaceholderText("eg. WID2");
  code_->setMaxLength(259);
  description_ = new QLineEdit(this);
  description_->setPlaceholderText("[Enter full description here]");
  value_ = new QLineEdit(this);
  value_->setPlaceholderText(Q("eg. " + FormatMoney(format, kHintPrice)));
  discount_ = new QLineEdit(this);
  discount_->setPlaceholderText("0.00%");
  tax_ = new QComboBox(this);
  for (const std::string& choice : TaxChoices(taxes_)) tax_->addItem(Q(choice));
  // The box is still filled with every choice when taxes are off, so its index stays meaningful;
  // it is only locked.
  tax_->setEnabled(taxes_.tax_system != 0);

  auto* form = new QFormLayout;
  form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
  form->addRow("Item Code:", code_);
  form->addRow("Item Description:", description_);
  form->addRow("Unit Value (price or rate):", value_);
  form->addRow("Discount:", discount_);
  form->addRow("Tax:", tax_);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  connect(buttons, &QDialogButtonBox::accepted, this, &ItemDialog::Save);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* column = new QVBoxLayout(this);
  column->addLayout(form);
  column->addStretch();
  column->addWidget(buttons);
  setMinimumWidth(440);

  // Maps each engine form field name to its widget, so Save can show a refusal at the right box.
  fields_ = {{kCodeFormField, code_},
             {kDescriptionFormField, description_},
             {kValueFormField, value_},
             {kDiscountFormField, discount_},
             {kTaxFormField, tax_}};

  if (!original_code_.empty()) {
    const ItemForm loaded = LoadItemForm(folder_.path(), original_code_, format);
    code_->setText(Q(loaded.code));
    description_->setText(Q(loaded.description));
    value_->setText(Q(loaded.value_text));
    discount_->setText(Q(loaded.discount_text));
    // The stored index is applied only while taxes are in use and only when it fits the box.
    // Otherwise the box keeps its first entry, which QComboBox makes current on the first addItem.
    if (taxes_.tax_system != 0 && loaded.tax_index >= 0 && loaded.tax_index < tax_->count()) {
      tax_->setCurrentIndex(loaded.tax_index);
    }
  }
}

ItemForm ItemDialog::CurrentForm() const {
  ItemForm form;
  form.code = S(code_->text());
  form.description = S(description_->text());
  form.value_text = S(value_->text());
  form.discount_text = S(discount_->text());
  // The raw box index; the engine's SaveItemForm interprets it against taxes_.
  form.tax_index = tax_->currentIndex();
  return form;
}

void ItemDialog::Save() {
  const ItemForm form = CurrentForm();
  std::optional<FieldError> error =
      SaveItemForm(folder_.path(), original_code_, form, taxes_, folder_.currency());
  if (error) {
    // The dialog stays open so the named field can be corrected and OK pressed again.
    ShowFieldError(*error, fields_, code_);
    return;
  }
  // The typed code, which can differ from original_code_ when an edit renames the item; the items
  // window selects this code after reloading.
  saved_code_ = form.code;
  accept();
}

}  // namespace zentil
