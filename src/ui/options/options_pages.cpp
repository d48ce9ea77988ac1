/*
 * Builds the widgets of the Regional, Taxes and Transaction option pages from the form that the
 * engine loads for each page from the business folder, and on Save copies the widgets back into a
 * fresh form for the engine's save call. Each constructor also fills controls_, which maps field
 * keys to the line edits that a FieldError can name. The Taxes and Transaction pages rebuild their
 * dependent combo boxes whenever the text or count those lists are made from changes. A combo's
 * stored value is its index in a choice list, and an index that fits no entry becomes "no
 * selection".
 */
#include "ui/options/options_pages.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>
#include <climits>

#include "money/rounding.h"
#include "platform/clock.h"
#include "ui/common/balloon.h"
#include "ui/common/qt_text.h"

namespace zentil {
namespace {

// An index outside the list leaves the box with no selection instead of one Qt would pick. For
// example, index 5 with three choices, or index -1, both give currentIndex -1, and Save then
// writes that -1 back.
QComboBox* ChoiceBox(QWidget* parent, const std::vector<std::string>& choices, int index) {
  auto* box = new QComboBox(parent);
  for (const std::string& choice : choices) box->addItem(Q(choice));
  box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
  return box;
}

// ExpandingFieldsGrow lets every field fill the width of its row. The printing form overrides this
// later.
QFormLayout* NewForm(QWidget* parent) {
  auto* form = new QFormLayout(parent);
  form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
  return form;
}

}  // namespace

// ---- Regional ----

RegionalOptionsPage::RegionalOptionsPage(const Business& folder, QWidget* parent)
    : OptionsPage(parent), folder_(folder) {
  setObjectName("RegionalPage");
  // Combo-box values in the form are indexes into the choice lists built below, so the order of
  // each list must match the engine's numbering.
  const RegionalPageForm form = OpenRegionalPage(folder_.path());

  auto* currency = new QGroupBox("Currency and numbers", this);
  currency_symbol_ = new QLineEdit(Q(form.currency_symbol), currency);
  currency_order_ = ChoiceBox(currency, CurrencyOrderChoices(), form.currency_order);
  currency_digits_ = ChoiceBox(currency, CurrencyDigitsChoices(), form.currency_digits);
  decimal_symbol_ = new QLineEdit(Q(form.decimal_symbol), currency);
  thousands_symbol_ = new QLineEdit(Q(form.thousands_symbol), currency);
  quantity_decimals_ = new QLineEdit(Q(form.quantity_decimals), currency);
  auto* currency_form = NewForm(currency);
  currency_form->addRow("Currency symbol:", currency_symbol_);
  currency_form->addRow("Currency position:", currency_order_);
  currency_form->addRow("Currency digits:", currency_digits_);
  currency_form->addRow("Decimal symbol:", decimal_symbol_);
  currency_form->addRow("Thousands symbol:", thousands_symbol_);
  currency_form->addRow("Quantity decimal places:", quantity_decimals_);

  auto* rounding = new QGroupBox("Cash rounding", this);
  rounding_type_ = ChoiceBox(rounding, RoundingTypeChoices(), form.rounding_type);
  // The interval texts come from the currency format in force when the page opened. They are not
  // rebuilt when the currency settings on this page are edited.
  rounding_interval_ =
      ChoiceBox(rounding, RoundingIntervalChoices(folder_.currency()), form.rounding_interval);
  rounding_rule_ = ChoiceBox(rounding, RoundingRuleChoices(), form.rounding_rule);
  rounding_individually_ = new QCheckBox("Round each line total individually", rounding);
  rounding_individually_->setChecked(form.rounding_individually);
  auto* rounding_form = NewForm(rounding);
  rounding_form->addRow("Rounding:", rounding_type_);
  rounding_form->addRow("Interval:", rounding_interval_);
  rounding_form->addRow("Rule:", rounding_rule_);
  rounding_form->addRow(rounding_individually_);

  auto* printing = new QGroupBox("Printing", this);
  // The date choices are built from the clock's time at construction, so their texts stay fixed
  // while the page is open.
  date_format_ =
      ChoiceBox(printing, PrintedDateChoiceTexts(CurrentClock().Now()), form.date_choice);
  paper_size_ = ChoiceBox(printing, PaperSizeChoices(), form.paper_size);
  margin_sides_ = new QLineEdit(Q(form.margin_sides), printing);
  margin_top_bottom_ = new QLineEdit(Q(form.margin_top_bottom), printing);
  auto* printing_form = NewForm(printing);
  printing_form->addRow("Printed date format:", date_format_);
  printing_form->addRow("Paper size:", paper_size_);
  printing_form->addRow("Side margins (inches):", margin_sides_);
  printing_form->addRow("Top and bottom margins (inches):", margin_top_bottom_);
  // This overrides the ExpandingFieldsGrow that NewForm set, so printing fields keep their size
  // hints, and the two margin boxes are then capped at 90 pixels.
  printing_form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
  margin_sides_->setMaximumWidth(90);
  margin_top_bottom_->setMaximumWidth(90);
  // The minimum contents length keeps the interval box wide enough for six characters, whatever
  // its entries are.
  rounding_interval_->setMinimumContentsLength(6);

  auto* grid = new QGridLayout(this);
  grid->addWidget(currency, 0, 0);
  grid->addWidget(rounding, 0, 1);
  grid->addWidget(printing, 1, 0, 1, 2);
  grid->setRowStretch(2, 1);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);

  // Only the line edits are listed here, so a refusal naming any other key has no control on this
  // page to land on.
  controls_ = {{kCurrencySymbolControl, currency_symbol_},
               {kDecimalSymbolControl, decimal_symbol_},
               {kQuantityDecimalsControl, quantity_decimals_},
               {kMarginSidesControl, margin_sides_},
               {kMarginTopBottomControl, margin_top_bottom_}};

  // textEdited fires only for typing, not for the text set at construction, so opening the page
  // never shows a hint. The hint is only shown and does not stop a later Save.
  connect(decimal_symbol_, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (std::optional<FieldError> hint = DecimalSymbolHint(S(text))) {
      ShowBalloon(decimal_symbol_, Q(hint->message), false);
    }
  });
  connect(rounding_type_, &QComboBox::currentIndexChanged, this,
          &RegionalOptionsPage::RoundingTypeChanged);
  // This direct call makes the enabled states match the loaded rounding type before any change
  // signal arrives.
  RoundingTypeChanged();
}

// Interval, rule and "individually" are stored only when rounding is on.
void RegionalOptionsPage::RoundingTypeChanged() {
  // Index 0 counts as "no rounding", and any higher index turns the other three controls on. For
  // example, a loaded rounding_type of 2 with rounding_interval -1 selects interval 0 here.
  const bool on = rounding_type_->currentIndex() > 0;
  // Turning rounding on offers the smallest interval rather than none.
  if (on && rounding_interval_->currentIndex() < 0) rounding_interval_->setCurrentIndex(0);
  rounding_interval_->setEnabled(on);
  rounding_rule_->setEnabled(on);
  rounding_individually_->setEnabled(on);
}

// Every control is read into a fresh form, including -1 for a combo with no selection and the
// values of disabled rounding controls. The result of SaveRegionalPage is returned unchanged, and
// the prompter is passed through to it.
PageSaveResult RegionalOptionsPage::Save(Prompter& prompter) {
  RegionalPageForm form;
  form.currency_symbol = S(currency_symbol_->text());
  form.currency_order = currency_order_->currentIndex();
  form.currency_digits = currency_digits_->currentIndex();
  form.decimal_symbol = S(decimal_symbol_->text());
  form.thousands_symbol = S(thousands_symbol_->text());
  form.rounding_type = rounding_type_->currentIndex();
  form.rounding_interval = rounding_interval_->currentIndex();
  form.rounding_rule = rounding_rule_->currentIndex();
  form.rounding_individually = rounding_individually_->isChecked();
  form.date_choice = date_format_->currentIndex();
  form.paper_size = paper_size_->currentIndex();
  form.quantity_decimals = S(quantity_decimals_->text());
  form.margin_sides = S(margin_sides_->text());
  form.margin_top_bottom = S(margin_top_bottom_->text());
  return SaveRegionalPage(folder_.path(), form, prompter);
}

// ---- Taxes ----

TaxesOptionsPage::TaxesOptionsPage(const Business& folder, QWidget* parent)
    : OptionsPage(parent), folder_(folder) {
  setObjectName("TaxesPage");
  // This uses the decimal symbol of the settings loaded when the page opened, not one typed on the
  // Regional page in the same dialog.
  const TaxesPageForm form = OpenTaxesPage(folder_.path(), folder_.currency().decimal_symbol);

  auto* count_form = new QFormLayout;
  count_form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
  // The stored tax_system doubles as the index of the count choice. The change handler below
  // passes the new index to SetTaxCount as the count.
  tax_count_ = ChoiceBox(this, TaxCountChoices(), form.tax_system);
  count_form->addRow("Number of taxes:", tax_count_);

  auto* rows = new QGroupBox("Taxes", this);
  auto* grid = new QGridLayout(rows);
  grid->addWidget(new QLabel("Tax name", rows), 0, 1);
  grid->addWidget(new QLabel("Rate (%)", rows), 0, 2);
  // All three rows are always built. ShowCount later disables the rows that TaxRowEnabled rejects
  // for the current form.
  for (int row = 0; row < 3; ++row) {
    grid->addWidget(new QLabel(QString("Tax %1:").arg(row + 1), rows), row + 1, 0);
    names_[row] = new QLineEdit(Q(form.names[row]), rows);
    rates_[row] = new QLineEdit(Q(form.rates[row]), rows);
    rates_[row]->setMaximumWidth(110);
    grid->addWidget(names_[row], row + 1, 1);
    grid->addWidget(rates_[row], row + 1, 2);
    // Each row registers its name and rate boxes under its own per-row keys, so a refusal can
    // point at the exact row.
    controls_[kTaxNameControls[row]] = names_[row];
    controls_[kTaxRateControls[row]] = rates_[row];
  }
  grid->setColumnStretch(1, 1);

  auto* default_form = new QFormLayout;
  default_form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
  default_tax_ = new QComboBox(this);
  default_tax_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  default_form->addRow("Default tax:", default_tax_);
  inclusive_ = new QCheckBox("Item prices include tax", this);
  inclusive_->setChecked(form.inclusive);

  auto* column = new QVBoxLayout(this);
  column->addLayout(count_form);
  column->addWidget(rows);
  column->addLayout(default_form);
  column->addWidget(inclusive_);
  column->addStretch();

  // The loaded form is used here, so the default-tax box starts on the stored default_rate.
  ShowCount(form);
  connect(tax_count_, &QComboBox::currentIndexChanged, this, [this](int count) {
    // SetTaxCount adjusts a snapshot of the controls for the new count before the rows and default
    // list are redrawn. The current default index survives only if it still fits the rebuilt list.
    TaxesPageForm changed = CurrentForm();
    SetTaxCount(changed, count);
    ShowCount(changed);
  });
  // The default-tax choices carry the tax names: a rename shows there at once.
  for (QLineEdit* name : names_) {
    // textChanged also fires for programmatic edits. Each one rebuilds the default list while
    // keeping its index when that index is still in range.
    connect(name, &QLineEdit::textChanged, this, [this] { ShowCount(CurrentForm()); });
  }
}

TaxesPageForm TaxesOptionsPage::CurrentForm() const {
  TaxesPageForm form;
  form.tax_system = tax_count_->currentIndex();
  for (int row = 0; row < 3; ++row) {
    form.names[row] = S(names_[row]->text());
    form.rates[row] = S(rates_[row]->text());
  }
  form.default_rate = default_tax_->currentIndex();
  form.inclusive = inclusive_->isChecked();
  return form;
}

// clear() resets the default box to index -1, so the selection is restored from form.default_rate.
// An out-of-range value, such as 3 with two choices, falls back to 0, and an empty list stays at
// -1.
void TaxesOptionsPage::ShowCount(const TaxesPageForm& form) {
  for (int row = 0; row < 3; ++row) {
    names_[row]->setEnabled(TaxRowEnabled(form, row));
    rates_[row]->setEnabled(TaxRowEnabled(form, row));
  }
  default_tax_->clear();
  for (const std::string& choice : DefaultTaxChoices(form)) default_tax_->addItem(Q(choice));
  default_tax_->setCurrentIndex(
      form.default_rate >= 0 && form.default_rate < default_tax_->count() ? form.default_rate : 0);
}

// The prompter is unused here. The saved currency's decimal and thousands symbols are passed along
// with the form taken from the controls.
PageSaveResult TaxesOptionsPage::Save(Prompter&) {
  const CurrencyFormat& format = folder_.currency();
  return SaveTaxesPage(folder_.path(), CurrentForm(), format.decimal_symbol,
                       format.thousands_symbol);
}

// ---- Transaction ----

TransactionOptionsPage::TransactionOptionsPage(const Business& folder, QWidget* parent)
    : OptionsPage(parent), folder_(folder) {
  setObjectName("TransactionPage");
  const TransactionOptionsForm form = LoadTransactionOptions(folder_.path());
  // The loaded number is kept so that Save can tell whether the user changed it.
  loaded_number_ = form.number;

  number_ = new QSpinBox(this);
  // The full int range is used because a QSpinBox defaults to 0–99 and would otherwise clamp a
  // stored number.
  number_->setRange(INT_MIN, INT_MAX);
  number_->setValue(form.number);
  prefix_ = new QLineEdit(Q(form.number_prefix), this);
  methods_ = new QLineEdit(Q(form.payment_methods), this);
  methods_->setPlaceholderText("eg. Cash,Credit,Check");
  card_method_ = new QComboBox(this);
  gift_cards_ = new QCheckBox("Allow gift cards", this);
  gift_cards_->setChecked(form.allow_gift_cards);
  // This must run after methods_ exists, because the card choices are built from its text.
  FillCardMethods(form.card_method);

  auto* numbering = new QGroupBox("Transaction numbers", this);
  auto* numbering_form = NewForm(numbering);
  numbering_form->addRow("Next transaction number:", number_);
  numbering_form->addRow("Number prefix:", prefix_);

  auto* payment = new QGroupBox("Payment methods", this);
  auto* payment_form = NewForm(payment);
  payment_form->addRow("Payment methods:", methods_);
  payment_form->addRow("Charge cards for:", card_method_);
  payment_form->addRow(gift_cards_);

  auto* column = new QVBoxLayout(this);
  column->addWidget(numbering);
  column->addWidget(payment);
  column->addStretch();

  // The one refusal of this page concerns the list of methods.
  controls_ = {{"PaymentMethodsList", methods_}};
  // Each edit rebuilds the card list from the new methods text and keeps the previous choice when
  // it is still offered.
  connect(methods_, &QLineEdit::textChanged, this,
          [this] { FillCardMethods(S(card_method_->currentText())); });
}

// When findText misses, it returns -1 and the last choice is selected instead. For example, if
// "Check" is no longer among the choices, whatever CardMethodChoices put last is picked. An empty
// list gives count() - 1 = -1, meaning no selection.
void TransactionOptionsPage::FillCardMethods(const std::string& chosen) {
  card_method_->clear();
  for (const std::string& choice : CardMethodChoices(S(methods_->text()))) {
    card_method_->addItem(Q(choice));
  }
  const int index = card_method_->findText(Q(chosen));
  card_method_->setCurrentIndex(index >= 0 ? index : card_method_->count() - 1);
}

PageSaveResult TransactionOptionsPage::Save(Prompter&) {
  TransactionOptionsForm form;
  form.number = number_->value();
  // The flag is true only when the spin box differs from the value loaded at construction, so an
  // untouched number is saved as unchanged.
  form.number_changed = form.number != loaded_number_;
  form.number_prefix = S(prefix_->text());
  form.payment_methods = S(methods_->text());
  form.card_method = S(card_method_->currentText());
  form.allow_gift_cards = gift_cards_->isChecked();
  std::optional<FieldError> error = SaveTransactionOptions(folder_.path(), form);
  if (error) {
    // Every refusal of this page is about the list of methods.
    error->field = "PaymentMethodsList";
    return PageSaveResult{false, error};
  }
  return PageSaveResult{true, std::nullopt};
}

}  // namespace zentil
