/*
 * Two modal dialogs over the sales engine. GiftCardsDialog switches between issuing a card and
 * checking a balance with two radio buttons. Its Run sends the code, plus the amount when issuing,
 * to the SaleScreen, then either closes or shows the engine's FieldError at a box.
 * ApplyGiftCardDialog only collects a code, which AskCode returns once the dialog is accepted.
 */
#include "ui/sales/gift_card_dialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "catalogue/gift_card.h"
#include "ui/common/balloon.h"
#include "ui/common/qt_text.h"

namespace zentil {
GiftCardsDialog::GiftCardsDialog(SaleScreen& screen, QWidget* parent)
    : QDialog(parent), screen_(screen) {
  setObjectName("GiftCardsDialog");
  setWindowTitle(kGiftCardsDialogTitle);
  issue_ = new QRadioButton("Issue Gift Card", this);
  check_ = new QRadioButton("Check Balance", this);
  // Issuing is the starting choice. The ChoiceChanged call at the end of the constructor shows the
  // amount row to match it.
  issue_->setChecked(true);
  code_ = new QLineEdit(this);
  code_->setObjectName("GiftCardCode");
  code_->setMaxLength(259);
  amount_label_ = new QLabel("Enter the gift card amount:", this);
  amount_ = new QLineEdit(this);
  amount_->setObjectName("GiftCardAmount");
  result_ = new QLabel(this);
  result_->setObjectName("GiftCardResult");
  QFont bold = result_->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.3);
  result_->setFont(bold);

  action_ = new QPushButton("Add", this);
  action_->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  auto* help = new QPushButton("Help", this);
  cancel->setAutoDefault(false);
  help->setAutoDefault(false);

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel("Enter the gift card code:", this), 0, 0);
  grid->addWidget(code_, 0, 1);
  grid->addWidget(amount_label_, 1, 0);
  grid->addWidget(amount_, 1, 1);
  auto* choices = new QHBoxLayout;
  choices->addWidget(issue_);
  choices->addWidget(check_);
  choices->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(help);
  buttons->addStretch();
  buttons->addWidget(action_);
  buttons->addWidget(cancel);
  auto* column = new QVBoxLayout(this);
  column->addLayout(choices);
  column->addLayout(grid);
  column->addWidget(result_);
  column->addStretch();
  column->addLayout(buttons);
  setMinimumWidth(440);

  // Only issue_ is connected. Radio buttons sharing a parent are auto-exclusive, so picking Check
  // Balance unchecks issue_ and toggled fires for either change.
  connect(issue_, &QRadioButton::toggled, this, &GiftCardsDialog::ChoiceChanged);
  connect(action_, &QPushButton::clicked, this, &GiftCardsDialog::Run);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this, &GiftCardsDialog::ShowHelp);
  ChoiceChanged();
  code_->setFocus();
}

void GiftCardsDialog::ChoiceChanged() {
  const bool issuing = issue_->isChecked();
  amount_label_->setVisible(issuing);
  amount_->setVisible(issuing);
  action_->setText(issuing ? "Add" : "Retrieve");
  // Clears a balance or help text left over from the other choice.
  result_->clear();
}

void GiftCardsDialog::Run() {
  if (issue_->isChecked()) {
    GiftCardIssueForm form;
    form.code = S(code_->text());
    form.amount_text = S(amount_->text());
    // On failure the dialog stays open. The map sends an error naming the amount field to the
    // amount box, and code_ is the widget passed for any other field.
    if (std::optional<FieldError> error = screen_.IssueGiftCard(form)) {
      ShowFieldError(*error, {{kGiftCardAmountField, amount_}}, code_);
      return;
    }
    accept();
    return;
  }
  std::string text;
  // The engine writes the balance wording into text. On an error the result label keeps whatever
  // it showed before.
  if (std::optional<FieldError> error = screen_.CheckGiftCardBalance(S(code_->text()), &text)) {
    ShowFieldError(*error, {}, code_);
    return;
  }
  // Checking keeps the dialog open: the balance is shown and the code is selected, so the next
  // code typed replaces it.
  result_->setText(Q(text));
  code_->setFocus();
  code_->selectAll();
}

void GiftCardsDialog::ShowHelp() {
  // The help uses the result label, so a change of choice clears it and a balance check replaces
  // it.
  result_->setText(
      "Issue Gift Card sells a new card with this sale: type its code and amount, then Add.\n"
      "Check Balance shows what is left on a card: type its code, then Retrieve.");
}

ApplyGiftCardDialog::ApplyGiftCardDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("ApplyGiftCardDialog");
  setWindowTitle("Apply Gift Card");
  code_ = new QLineEdit(this);
  code_->setObjectName("GiftCardCode");
  code_->setMaxLength(259);
  apply_ = new QPushButton("Apply Gift Code", this);
  apply_->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setAutoDefault(false);
  connect(apply_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(apply_);
  buttons->addWidget(cancel);
  auto* column = new QVBoxLayout(this);
  column->addWidget(new QLabel("Enter the gift card code:", this));
  column->addWidget(code_);
  column->addLayout(buttons);
  setMinimumWidth(340);
  code_->setFocus();
}

std::optional<std::string> ApplyGiftCardDialog::AskCode(QWidget* parent) {
  ApplyGiftCardDialog dialog(parent);
  // Only an accepted dialog gives a value. An accepted empty box gives an empty string, not
  // nullopt.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return S(dialog.code_edit()->text());
}

}  // namespace zentil
