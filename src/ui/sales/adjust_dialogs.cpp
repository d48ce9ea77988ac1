/*
 * Builds the value-entry dialogs that adjust a sale row or set shipping on a SaleScreen. The
 * factory functions fill a Setup with the title, labels, starting text and error field, and bind a
 * Submit lambda to the matching SaleScreen call. SaleValueDialog lays out its boxes from the
 * Setup. On OK it hands the box texts to Submit and closes only when no error comes back. The
 * lambdas hold the screen by reference, so the screen must outlive the dialog.
 */
#include "ui/sales/adjust_dialogs.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QVBoxLayout>

#include "ui/common/balloon.h"
#include "ui/common/qt_text.h"

namespace zentil {
SaleValueDialog::SaleValueDialog(const Setup& setup, Submit submit, QWidget* parent)
    : QDialog(parent), submit_(std::move(submit)), value_field_(setup.value_field) {
  setObjectName("SaleValueDialog");
  setWindowTitle(setup.title);
  auto* form = new QFormLayout;
  form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
  if (setup.with_description) {
    description_ = new QLineEdit(Q(setup.description), this);
    description_->setObjectName("Description");
    description_->setMaxLength(259);
    form->addRow("Item Description:", description_);
  }
  value_ = new QLineEdit(Q(setup.value_text), this);
  value_->setObjectName("Value");
  value_->setPlaceholderText(setup.value_hint);
  QFont big = value_->font();
  // The value box's font is 1.4 times its normal size, so 10 points becomes 14.
  big.setPointSizeF(big.pointSizeF() * 1.4);
  value_->setFont(big);
  form->addRow(setup.value_label, value_);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  ok_->setDefault(true);
  // OK goes through TrySubmit rather than straight to accept, so a refused value keeps the dialog
  // open.
  connect(buttons, &QDialogButtonBox::accepted, this, &SaleValueDialog::TrySubmit);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* column = new QVBoxLayout(this);
  column->addLayout(form);
  column->addStretch();
  column->addWidget(buttons);
  setMinimumWidth(setup.with_description ? 460 : 340);
  // Room under the fields for a refusal's balloon.
  setMinimumHeight(setup.with_description ? 190 : 160);

  // The value is what the cashier came to change: ready to be typed over.
  value_->setFocus();
  value_->selectAll();
}

void SaleValueDialog::TrySubmit() {
  // Dialogs without a description box pass an empty description; the quantity and shipping calls
  // ignore that argument.
  const std::string description = description_ ? description_->text().toStdString() : "";
  std::optional<FieldError> error = submit_(description, value_->text().toStdString());
  if (!error) {
    accept();
    return;
  }
  // An error naming the description field is shown at that box; the value box is passed as the
  // other target.
  ShowFieldError(*error, {{kAdjustDescriptionField, description_}}, value_);
}

SaleValueDialog* MakeAdjustDialog(SaleScreen& screen, AdjustKind kind, size_t row,
                                  const AdjustValues& values, QWidget* parent) {
  SaleValueDialog::Setup setup;
  SaleValueDialog::Submit submit;
  switch (kind) {
    case AdjustKind::kQuantity:
      setup.title = "Adjust Quantity";
      setup.value_label = "New Quantity:";
      setup.value_text = values.quantity_text;
      setup.value_field = kAdjustQuantityField;
      // The row is captured by value and the screen by reference.
      submit = [&screen, row](const std::string&, const std::string& value) {
        return screen.AdjustQuantity(row, value);
      };
      break;
    case AdjustKind::kDiscount:
      setup.title = "Adjust Discount";
      setup.with_description = true;
      setup.description = values.description;
      setup.value_label = "Discount:";
      setup.value_text = values.discount_text;
      setup.value_hint = "0.00% or an amount";
      setup.value_field = kAdjustDiscountField;
      submit = [&screen, row](const std::string& description, const std::string& value) {
        return screen.AdjustDiscount(row, description, value);
      };
      break;
    case AdjustKind::kPrice:
      setup.title = "Adjust Price";
      setup.with_description = true;
      setup.description = values.description;
      setup.value_label = "Unit Value (price or rate):";
      setup.value_text = values.price_text;
      setup.value_field = kAdjustPriceField;
      submit = [&screen, row](const std::string& description, const std::string& value) {
        return screen.AdjustPrice(row, description, value);
      };
      break;
  }
  // The dialog is created on the heap with the given parent; the caller decides how to show it.
  return new SaleValueDialog(setup, std::move(submit), parent);
}

SaleValueDialog* MakeShippingDialog(SaleScreen& screen, QWidget* parent) {
  SaleValueDialog::Setup setup;
  setup.title = "Shipping";
  setup.value_label = "Shipping Cost:";
  setup.value_text = screen.ShippingText();
  setup.value_field = kShippingField;
  return new SaleValueDialog(
      setup,
      [&screen](const std::string&, const std::string& value) { return screen.SetShipping(value); },
      parent);
}

}  // namespace zentil
