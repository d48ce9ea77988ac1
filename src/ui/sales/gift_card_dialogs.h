// The gift card dialogs: "Gift Cards" (sell a card with the sale, or check a
// balance) opened by the sales screen's "Gift Card", and "Apply Gift Card"
// (the code of a card paying on the payment dialog). Checks and card
// operations are the engine's; UI thread.
#ifndef ZENTIL_UI_SALES_GIFT_CARD_DIALOGS_H_
#define ZENTIL_UI_SALES_GIFT_CARD_DIALOGS_H_

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <optional>
#include <string>

#include "sales/sale_screen.h"

namespace zentil {

class GiftCardsDialog : public QDialog {
  Q_OBJECT

 public:
  // Issuing adds the card's sale line to `screen`.
  GiftCardsDialog(SaleScreen& screen, QWidget* parent = nullptr);

  // "Add" (issuing) or "Retrieve" (checking), whichever is offered.
  void Run();

  QRadioButton* issue_choice() const { return issue_; }
  QRadioButton* check_choice() const { return check_; }
  QLineEdit* code_edit() const { return code_; }
  QLineEdit* amount_edit() const { return amount_; }
  QLabel* result_label() const { return result_; }
  QPushButton* action_button() const { return action_; }

 private:
  void ChoiceChanged();
  void ShowHelp();

  SaleScreen& screen_;
  QRadioButton* issue_;
  QRadioButton* check_;
  QLineEdit* code_;
  QLabel* amount_label_;
  QLineEdit* amount_;
  QLabel* result_;
  QPushButton* action_;
};

class ApplyGiftCardDialog : public QDialog {
  Q_OBJECT

 public:
  explicit ApplyGiftCardDialog(QWidget* parent = nullptr);

  // Runs the dialog: the typed code, or nullopt when it was closed.
  static std::optional<std::string> AskCode(QWidget* parent);

  QLineEdit* code_edit() const { return code_; }
  QPushButton* apply_button() const { return apply_; }

 private:
  QLineEdit* code_;
  QPushButton* apply_;
};

}  // namespace zentil

#endif  // ZENTIL_UI_SALES_GIFT_CARD_DIALOGS_H_
