/*
 * ManualItemDialog lays out the fields of a ManualItemForm and starts them from the form it is
 * given. On Enter Item it reads them back with CurrentForm and passes the result to the Submit
 * callback. If the callback returns no error, the dialog closes as accepted. A FieldError keeps it
 * open and is shown at the widget that fields_ ties to that field. The tax list and whether it can
 * be changed come from the folder's tax settings, and the price hint comes from its currency.
 */
#include "ui/sales/manual_item_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "money/number_format.h"
#include "money/tax_settings.h"
#include "ui/common/balloon.h"
#include "ui/common/qt_text.h"

namespace zentil {
namespace {

// Used only as the example price in the unit-value placeholder, formatted in the folder's
// currency.
constexpr Money kHintPrice = 2090;

}  // namespace

ManualItemDialog::ManualItemDialog(const Business& folder, const ManualItemForm& initial,
                                   Submit submit, QWidget* parent)
    : QDialog(parent), submit_(std::move(submit)), add_offered_(initial.add_offered) {
  setObjectName("ManualItemDialog");
  setWindowTitle("Manual Item Entry");
  // Read once per dialog. It supplies the tax choices below and decides whether the choice can be
  // changed.
  const TaxSettings taxes = LoadTaxSettings(folder.path());

  quantity_ = new QLineEdit(Q(initial.quantity_text), this);
  code_ = new QLineEdit(Q(initial.code), this);
  code_->setPlaceholderText("eg. WID2");
  code_->setMaxLength(259);
  description_ = new QLineEdit(Q(initial.description), this);
  description_->setPlaceholderText("[Enter full description here]");
  description_->setMaxLength(259);
  value_ = new QLineEdit(Q(initial.value_text), this);
  value_->setPlaceholderText(Q("eg. " + FormatMoney(folder.currency(), kHintPrice)));
  discount_ = new QLineEdit(Q(initial.discount_text), this);
  discount_->setPlaceholderText("0.00%");
  tax_ = new QComboBox(this);
  for (const std::string& choice : TaxChoices(taxes)) tax_->addItem(Q(choice));
  // A starting index outside the list is ignored, leaving the first choice current after the items
  // were added.
  if (initial.tax_index >= 0 && initial.tax_index < tax_->count()) {
    tax_->setCurrentIndex(initial.tax_index);
  }
  // With tax_system 0 the box is disabled, so the starting choice is what CurrentForm reports.
  tax_->setEnabled(taxes.tax_system != 0);
  add_ = new QCheckBox("Add this item permanently to Items List", this);
  // The permanent-add box always starts unchecked and is hidden unless the caller offers it.
  add_->setChecked(false);
  add_->setVisible(add_offered_);

  auto* form = new QFormLayout;
  form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
  form->addRow("Item Quantity:", quantity_);
  form->addRow("Item Code:", code_);
  form->addRow("Item Description:", description_);
  form->addRow("Unit Value (price or rate):", value_);
  form->addRow("Discount:", discount_);
  form->addRow("Tax:", tax_);

  enter_ = new QPushButton("Enter Item", this);
  enter_->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setAutoDefault(false);
  connect(enter_, &QPushButton::clicked, this, &ManualItemDialog::TrySubmit);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(enter_);
  buttons->addWidget(cancel);

  auto* column = new QVBoxLayout(this);
  column->addLayout(form);
  column->addWidget(add_);
  column->addStretch();
  column->addLayout(buttons);
  setMinimumWidth(480);

  // Ties each form field name to its widget so ShowFieldError can point at the field an error
  // names.
  fields_ = {{kQuantityFormField, quantity_},       {kCodeFormField, code_},
             {kDescriptionFormField, description_}, {kValueFormField, value_},
             {kDiscountFormField, discount_},       {kTaxFormField, tax_}};
  // The code is what the cashier types first; the quantity is usually 1.
  code_->setFocus();
}

ManualItemForm ManualItemDialog::CurrentForm() const {
  ManualItemForm form;
  form.quantity_text = S(quantity_->text());
  form.code = S(code_->text());
  form.description = S(description_->text());
  form.value_text = S(value_->text());
  form.discount_text = S(discount_->text());
  // An empty tax list gives currentIndex -1, which is reported as 0.
  form.tax_index = tax_->currentIndex() < 0 ? 0 : tax_->currentIndex();
  form.add_offered = add_offered_;
  // The box counts only when it is offered, so a hidden box never adds the item to the list.
  form.add_checked = add_offered_ && add_->isChecked();
  return form;
}

void ManualItemDialog::TrySubmit() {
  // The callback makes the decision. The dialog only closes when the callback returns no error.
  std::optional<FieldError> error = submit_(CurrentForm());
  if (!error) {
    accept();
    return;
  }
  // The dialog stays open, so the field can be corrected and Enter Item pressed again.
  ShowFieldError(*error, fields_, code_);
}

}  // namespace zentil
