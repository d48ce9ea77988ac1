// The card details dialog of the payment dialog: a typed card (provider,
// number, holder, expiry, verification code) or a swipe from a keyboard-wedge
// reader, and the billing fields; then the charge with its progress window.
// UI thread.
#ifndef ZENTIL_UI_SALES_CARD_DETAILS_DIALOG_H_
#define ZENTIL_UI_SALES_CARD_DETAILS_DIALOG_H_

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <memory>
#include <optional>

#include "cards/card_charge.h"
#include "money/business.h"
#include "platform/prompter.h"

namespace zentil {

class CardDetailsDialog : public QDialog {
  Q_OBJECT

 public:
  CardDetailsDialog(const QString& amount_text, Prompter& prompter, QWidget* parent = nullptr);

  // The details as typed or swiped.
  CardDetails Details() const;

  QLineEdit* number() const { return number_; }
  QComboBox* provider() const { return provider_; }
  QPushButton* charge_button() const { return charge_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void NumberEdited(const QString& text);
  // Reads a swipe typed into the number box by a keyboard-wedge reader.
  void TakeSwipe(const QString& text);

  Prompter& prompter_;
  QComboBox* provider_;
  QLineEdit* number_;
  QLineEdit* holder_;
  QComboBox* month_;
  QComboBox* year_;
  QLineEdit* verification_;
  std::array<QLineEdit*, 8> billing_{};
  QComboBox* country_;
  QLabel* swipe_state_;
  QPushButton* charge_;
  std::string track_data_;  // the swipe, when the card was swiped
};

// The charger the payment dialog uses: this dialog, then the progress window.
std::unique_ptr<CardCharger> MakeDesktopCardCharger(const Business& folder, Prompter& prompter);

}  // namespace zentil

#endif  // ZENTIL_UI_SALES_CARD_DETAILS_DIALOG_H_
