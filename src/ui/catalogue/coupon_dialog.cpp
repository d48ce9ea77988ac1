/*
 * Edits one discount coupon in a dialog built on CatalogueRecordDialog. The constructor builds the
 * details form, the fixed-price group with its tax box and worked example, and the percentage
 * group. It then fills them from a new or a saved coupon form. The percentage box switches which
 * group can be edited, and the tax box refreshes the example. OK gathers every field into a
 * CouponForm for the engine to check and save, and the dialog closes only when the engine accepts
 * it.
 */
#include "ui/catalogue/coupon_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QVBoxLayout>

#include "money/number_format.h"
#include "platform/clock.h"
#include "ui/common/balloon.h"
#include "ui/common/qt_text.h"

namespace zentil {
namespace {

// Formatted in the business currency to make the value box's placeholder example.
constexpr Money kHintPrice = 2090;
// The single format used to write the expiry into the form and to read it back when loading.
constexpr char kDateFormat[] = "yyyy-MM-dd";

}  // namespace

CouponDialog::CouponDialog(const Business& folder, std::string code, QWidget* parent)
    : CatalogueRecordDialog(folder, std::move(code), "CouponDialog", "Create New Coupon",
                            "Edit Coupon", parent) {
  const CurrencyFormat& format = folder_.currency();
  const std::time_t now = CurrentClock().Now();

  // The code, description and expiry; the kind; the two ways to discount;
  // OK and Cancel.
  auto* column = new QVBoxLayout(this);
  // The builders create the member controls, so they run before anything below uses code_, value_,
  // tax_ or percentage_; percentage_ is created in BuildDetailsForm but placed here, between the
  // form and the groups.
  column->addLayout(BuildDetailsForm());
  column->addWidget(percentage_);
  column->addWidget(BuildPriceGroup(format));
  column->addWidget(BuildPercentGroup());
  column->addStretch();
  column->addWidget(BuildButtons());
  setMinimumWidth(480);

  // Filled after the builders, since only then do the control pointers exist.
  fields_ = {{kCodeFormField, code_},       {kDescriptionFormField, description_},
             {kExpiryFormField, expiry_},   {kValueFormField, value_},
             {kPercentFormField, percent_}, {kTaxFormField, tax_}};

  const CouponForm loaded = original_code_.empty()
                                ? NewCouponForm(now)
                                : LoadCouponForm(folder_.path(), original_code_, format, now);
  code_->setText(Q(loaded.code));
  description_->setText(Q(loaded.description));
  expiry_->setDate(QDate::fromString(Q(loaded.expiry_date), kDateFormat));
  percentage_->setChecked(loaded.is_percentage);
  // Only the text for the coupon's kind is filled; the other box stays empty.
  if (loaded.is_percentage) {
    percent_->setText(Q(loaded.percent_text));
  } else {
    value_->setText(Q(loaded.value_text));
  }
  // With taxes off, or with a saved index outside the box, the box keeps its first entry.
  if (taxes_.tax_system != 0 && loaded.tax_index >= 0 && loaded.tax_index < tax_->count()) {
    tax_->setCurrentIndex(loaded.tax_index);
  }

  // Connected after loading, so loading itself triggers no handler; the two calls below then set
  // the enabled state and the example once.
  connect(percentage_, &QCheckBox::toggled, this, &CouponDialog::KindChanged);
  connect(tax_, &QComboBox::currentIndexChanged, this, &CouponDialog::TaxChanged);
  KindChanged();
  TaxChanged();
}

QLayout* CouponDialog::BuildDetailsForm() {
  code_ = new QLineEdit(this);
  code_->setPlaceholderText("eg. C002");
  code_->setMaxLength(259);
  description_ = new QLineEdit(this);
  description_->setPlaceholderText("[Enter full description here]");
  expiry_ = new QDateEdit(this);
  expiry_->setCalendarPopup(true);
  expiry_->setDisplayFormat("d MMMM yyyy");
  percentage_ = new QCheckBox("Discount coupon is in percentage", this);
  auto* form = new QFormLayout;
  form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
  form->addRow("Coupon Code:", code_);
  form->addRow("Coupon Description:", description_);
  form->addRow("Coupon expires on:", expiry_);
  return form;
}

QWidget* CouponDialog::BuildPriceGroup(const CurrencyFormat& format) {
  price_group_ = new QGroupBox("Discount Price", this);
  value_ = new QLineEdit(price_group_);
  value_->setPlaceholderText(Q("eg. " + FormatMoney(format, kHintPrice)));
  tax_ = new QComboBox(price_group_);
  // Without taxes the box holds the single entry "None"; the engine then
  // stores code 1 whatever the index.
  if (taxes_.tax_system == 0) {
    tax_->addItem(kNoneTaxName);
    tax_->setEnabled(false);
  } else {
    // The box index is what the form saves and loads, so entry positions follow the order of
    // CouponTaxChoices.
    for (const std::string& choice : CouponTaxChoices(taxes_)) tax_->addItem(Q(choice));
  }
  example_ = new QLabel(price_group_);
  example_->setObjectName("CouponExample");
  example_->setWordWrap(true);
  // Four lines tall from the start, so the group does not jump as the example's length changes.
  example_->setMinimumHeight(example_->fontMetrics().lineSpacing() * 4);
  example_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  example_->setStyleSheet("color: #404040; font-style: italic;");
  auto* price_form = new QFormLayout(price_group_);
  price_form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
  price_form->addRow("Discount Value:", value_);
  price_form->addRow("Tax Group:", tax_);
  price_form->addRow(example_);
  return price_group_;
}

QWidget* CouponDialog::BuildPercentGroup() {
  percent_group_ = new QGroupBox("Discount in Percentage", this);
  percent_ = new QLineEdit(percent_group_);
  percent_->setPlaceholderText("0.00%");
  auto* percent_form = new QFormLayout(percent_group_);
  percent_form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
  percent_form->addRow("Discount Percent:", percent_);
  return percent_group_;
}

QWidget* CouponDialog::BuildButtons() {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // OK is kept for ok_button(); the box's accept goes to Save, which closes the dialog only on
  // success.
  ok_ = buttons->button(QDialogButtonBox::Ok);
  connect(buttons, &QDialogButtonBox::accepted, this, &CouponDialog::Save);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  return buttons;
}

int CouponDialog::FormTaxIndex() const {
  // The same index feeds both the example and the saved form, so the example shows what will be
  // stored.
  return taxes_.tax_system == 0 ? kTaxCodeNone + 1 : tax_->currentIndex();
}

void CouponDialog::KindChanged() {
  const bool percent = percentage_->isChecked();
  percent_->setEnabled(percent);
  value_->setEnabled(!percent);
  // Without taxes the tax box stays disabled, even for a fixed-price coupon.
  tax_->setEnabled(!percent && taxes_.tax_system != 0);
}

void CouponDialog::TaxChanged() { example_->setText(Q(CouponExampleText(taxes_, FormTaxIndex()))); }

void CouponDialog::Save() {
  CouponForm form;
  form.code = S(code_->text());
  form.description = S(description_->text());
  form.expiry_date = S(expiry_->date().toString(kDateFormat));
  // Both texts are sent whatever the kind; is_percentage tells which one applies.
  form.is_percentage = percentage_->isChecked();
  form.value_text = S(value_->text());
  form.tax_index = FormTaxIndex();
  form.percent_text = S(percent_->text());
  // Checked and saved against the time of saving, not the time the dialog opened.
  std::optional<FieldError> error = SaveCouponForm(folder_.path(), original_code_, form, taxes_,
                                                   folder_.currency(), CurrentClock().Now());
  if (error) {
    // On a refusal the dialog stays open, and fields_ leads the error to the control of the
    // refused field.
    ShowFieldError(*error, fields_, code_);
    return;
  }
  // Callers read the code the coupon was saved under, which differs from original_code_ when the
  // code was changed.
  saved_code_ = form.code;
  accept();
}

}  // namespace zentil
