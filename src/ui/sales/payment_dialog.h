// The payment dialog ("Payment", or "Process Refund" in refund mode) over one
// PaymentSession: amount due, remaining amount and change, the methods, the
// amount and reference fields, the payments taken, "Add Payment", "Remove
// Payment", "Record", cancel and the on-screen keypad. Every step is the
// session's; the dialog copies its fields in before and shows the session
// after. Enter takes the amount as a payment and closes once the sale is
// covered, so a cash sale needs only the amount and Enter, and a split tender
// the amounts, Alt+number for each method and Enter. UI thread.
#ifndef ZENTIL_UI_SALES_PAYMENT_DIALOG_H_
#define ZENTIL_UI_SALES_PAYMENT_DIALOG_H_

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QWidget>

#include "sales/payment.h"

namespace zentil {

class PaymentDialog : public QDialog {
  Q_OBJECT

 public:
  // `session` must outlive the dialog.
  explicit PaymentDialog(PaymentSession& session, QWidget* parent = nullptr);

  PaymentSession& session() { return session_; }

  // The buttons' actions, for the keyboard and for tests.
  void AddPayment();
  void RemovePayment();
  void Record();
  void ToggleKeypad();
  // Chooses a method as a click in the list does; the focus stays put.
  void ChooseMethod(const QString& method);
  // Alt+1..9 (and a digit in the list): the method at `index`, then the
  // amount, selected.
  void PickMethod(int index);
  // The Enter key: PaymentSession::Enter.
  void Enter();
  // Cancel, Escape and the close button: asks the session first.
  void reject() override;

  QLabel* due_label() const { return due_; }
  QLabel* remaining_label() const { return remaining_; }
  QLabel* change_label() const { return change_; }
  QListWidget* method_list() const { return methods_; }
  QLineEdit* amount_edit() const { return amount_; }
  QLineEdit* reference_edit() const { return reference_; }
  QTreeWidget* payments_list() const { return payments_; }
  QPushButton* add_button() const { return add_; }
  QPushButton* remove_button() const { return remove_; }
  QPushButton* record_button() const { return record_; }
  QPushButton* cancel_button() const { return cancel_; }
  QPushButton* keypad_button() const { return keypad_toggle_; }
  QWidget* keypad() const { return keypad_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  // Digits in the method list pick the method of that number.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The panels of the dialog.
  QLayout* BuildAmountsPanel();
  QLayout* BuildMethodColumn();
  QLayout* BuildEntryColumn();
  QLayout* BuildKeypadColumn();
  QLayout* BuildButtonRow();
  void BuildKeypad();
  void KeypadPressed(const QString& key);
  // Fields -> session, and session -> widgets.
  void StoreFields();
  void ShowSession();
  void ShowError(const FieldError& error);

  PaymentSession& session_;
  bool showing_ = false;
  QLabel* due_;
  QLabel* remaining_;
  QLabel* change_caption_;
  QLabel* change_;
  QListWidget* methods_;
  QLineEdit* amount_;
  QLineEdit* reference_;
  QTreeWidget* payments_;
  QPushButton* add_;
  QPushButton* remove_;
  QPushButton* record_;
  QPushButton* cancel_;
  QPushButton* keypad_toggle_;
  QWidget* keypad_;
};

}  // namespace zentil

#endif  // ZENTIL_UI_SALES_PAYMENT_DIALOG_H_
