/*
 * Collects credit card details for a charge, either typed by hand or read from a card reader that
 * types the swipe into the number box followed by Enter. An event filter catches that Enter.
 * TakeSwipe then parses the text, keeps only the track data and fills the other boxes.
 * NumberEdited drops any kept swipe once the number is typed by hand. Details builds a CardDetails
 * from the boxes or from the track data. MakeDesktopCardCharger wires this dialog and a progress
 * runner into a ComponentCardCharger.
 */
#include "ui/sales/card_details_dialog.h"

#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "cards/card_check.h"
#include "money/number_format.h"
#include "platform/clock.h"
#include "ui/common/progress_runner.h"
#include "ui/common/qt_text.h"

namespace zentil {
namespace {

constexpr const char* kProviders[] = {"Visa", "MasterCard", "Amex", "Discover"};
constexpr const char* kBillingLabels[] = {"First Name:", "Last Name:",   "Street:",  "City:",
                                          "State:",      "Postal Code:", "Country:", "E-mail:"};
// Position 6 of kBillingLabels is the country, which is read from a combo box instead of a line
// edit, so billing_ gets no edit in that slot.
constexpr int kCountrySlot = 6;

}  // namespace

CardDetailsDialog::CardDetailsDialog(const QString& amount_text, Prompter& prompter,
                                     QWidget* parent)
    : QDialog(parent), prompter_(prompter) {
  setObjectName("CardDetailsDialog");
  setWindowTitle("Credit Card Details");

  provider_ = new QComboBox(this);
  // A blank first entry leaves the provider unset until a number or a swipe names one.
  provider_->addItem("");
  for (const char* provider : kProviders) provider_->addItem(provider);
  number_ = new QLineEdit(this);
  number_->setPlaceholderText("Type the card number or swipe the card");
  number_->installEventFilter(this);
  connect(number_, &QLineEdit::textEdited, this, &CardDetailsDialog::NumberEdited);
  holder_ = new QLineEdit(this);
  month_ = new QComboBox(this);
  // Months 1 to 12 sit at indexes 0 to 11, so tm_mon (0 for January) selects the current month
  // directly.
  for (int m = 1; m <= 12; ++m) month_->addItem(QString("%1").arg(m, 2, 10, QChar('0')), m);
  year_ = new QComboBox(this);
  const std::tm today = LocalTime(CurrentClock().Now());
  const int this_year = today.tm_year + 1900;
  // Years run from this year to 15 years on, 16 entries in all, each holding its year as item
  // data.
  for (int y = this_year; y <= this_year + 15; ++y) year_->addItem(QString::number(y), y);
  month_->setCurrentIndex(today.tm_mon);
  verification_ = new QLineEdit(this);
  verification_->setMaxLength(4);
  verification_->setEchoMode(QLineEdit::Password);
  swipe_state_ = new QLabel(this);

  auto* card_box = new QGroupBox("Card", this);
  auto* card_form = new QFormLayout(card_box);
  card_form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  number_->setMinimumWidth(240);
  swipe_state_->hide();
  card_form->addRow("Amount:", new QLabel(amount_text, this));
  card_form->addRow("Card Number:", number_);
  card_form->addRow("", swipe_state_);
  card_form->addRow("Provider:", provider_);
  card_form->addRow("Name on Card:", holder_);
  auto* expiry = new QHBoxLayout;
  expiry->addWidget(month_);
  expiry->addWidget(year_);
  expiry->addStretch();
  card_form->addRow("Expires:", expiry);
  card_form->addRow("Security Code:", verification_);

  auto* billing_box = new QGroupBox("Billing Address", this);
  auto* billing_form = new QFormLayout(billing_box);
  country_ = new QComboBox(this);
  country_->addItem("");
  for (const std::string& name : CountryNames()) country_->addItem(Q(name));
  for (size_t i = 0; i < billing_.size(); ++i) {
    if (static_cast<int>(i) == kCountrySlot) {
      billing_form->addRow(kBillingLabels[i], country_);
      continue;
    }
    billing_[i] = new QLineEdit(this);
    billing_form->addRow(kBillingLabels[i], billing_[i]);
  }

  charge_ = new QPushButton("Charge", this);
  charge_->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setAutoDefault(false);
  connect(charge_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(charge_);
  buttons->addWidget(cancel);

  auto* columns = new QHBoxLayout;
  columns->addWidget(card_box);
  columns->addWidget(billing_box);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(columns);
  layout->addLayout(buttons);
  number_->setFocus();
}

bool CardDetailsDialog::eventFilter(QObject* watched, QEvent* event) {
  // A reader types the whole swipe and an Enter: take it instead of charging.
  if (watched == number_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    QString text = number_->text();
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        (text.startsWith('%') || text.startsWith(';'))) {
      TakeSwipe(text);
      // Returning true consumes the Enter, so Charge is not pressed.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void CardDetailsDialog::NumberEdited(const QString& text) {
  if (text.startsWith('%') || text.startsWith(';')) return;  // a swipe on its way
  // A hand edit means the shown number is no longer the swipe, so its track data and the note are
  // dropped.
  track_data_.clear();
  swipe_state_->hide();
  std::string type = CardTypeFromNumber(S(text));
  // The provider changes only when the number reveals a type; setCurrentText picks the matching
  // entry of this non-editable combo.
  if (!type.empty()) provider_->setCurrentText(Q(type));
}

void CardDetailsDialog::TakeSwipe(const QString& text) {
  std::optional<SwipedCard> card = ParseSwipe(S(text));
  // An unreadable swipe clears the box and any kept track data, reports kSwipeReadError, and
  // returns focus to the box for another try.
  if (!card) {
    number_->clear();
    track_data_.clear();
    swipe_state_->hide();
    prompter_.Tell("Error", kSwipeReadError, PromptIcon::kError);
    number_->setFocus();
    return;
  }
  track_data_ = card->track_data;
  // Show only the last four digits; the number itself is never kept here.
  QString shown =
      QString(card->number.size() - std::min<size_t>(4, card->number.size()), '*') +
      Q(card->number.substr(card->number.size() - std::min<size_t>(4, card->number.size())));
  number_->setText(shown);
  holder_->setText(Q(card->holder));
  // Expiry month 1 to 12 maps to indexes 0 to 11. A year outside the 16 listed leaves the year box
  // unchanged.
  month_->setCurrentIndex(card->expiry_month - 1);
  int year_index = year_->findData(card->expiry_year);
  if (year_index >= 0) year_->setCurrentIndex(year_index);
  provider_->setCurrentText(Q(CardTypeFromNumber(card->number)));
  swipe_state_->setText("Card swiped.");
  swipe_state_->show();
  // Focus moves to Charge, so the next Enter charges the card.
  charge_->setFocus();
}

CardDetails CardDetailsDialog::Details() const {
  CardDetails card;
  // With track data, the card counts as swiped, and the number box, which holds only masked
  // digits, is not sent.
  card.kind = track_data_.empty() ? kTypedCard : kSwipedCard;
  card.track_data = track_data_;
  card.number = track_data_.empty() ? S(number_->text()) : "";
  card.holder = S(holder_->text());
  card.card_type = S(provider_->currentText());
  card.expiry_month = month_->currentData().toInt();
  card.expiry_year = year_->currentData().toInt();
  if (!track_data_.empty()) {
    // For a swipe, the expiry comes from the track data and overrides the boxes.
    if (std::optional<SwipedCard> swiped = ParseSwipe(track_data_)) {
      card.expiry_month = swiped->expiry_month;
      card.expiry_year = swiped->expiry_year;
    }
  }
  card.verification = S(verification_->text());
  for (size_t i = 0; i < billing_.size(); ++i) {
    // Billing fields follow kBillingLabels order, with the country slot read from the combo box.
    card.billing[i] =
        static_cast<int>(i) == kCountrySlot ? S(country_->currentText()) : S(billing_[i]->text());
  }
  return card;
}

std::unique_ptr<CardCharger> MakeDesktopCardCharger(const Business& folder, Prompter& prompter) {
  // Pointers let the copied lambdas reach the business and prompter, which must outlive the
  // charger.
  const Business* business = &folder;
  Prompter* asker = &prompter;
  return std::make_unique<ComponentCardCharger>(
      folder, prompter,
      [business, asker](Money amount) -> std::optional<CardDetails> {
        // Each charge asks on a fresh dialog over the active window; cancelling yields nullopt.
        CardDetailsDialog dialog(Q(FormatMoney(business->currency(), amount)), *asker,
                                 QApplication::activeWindow());
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.Details();
      },
      [](const std::function<void(const std::atomic<bool>& cancel)>& work) {
        // Runs the charging work behind a progress window titled kChargeWindowTitle; the work
        // receives a cancel flag.
        RunWithProgress(QApplication::activeWindow(), kChargeWindowTitle, kPleaseWait, work);
      });
}

}  // namespace zentil
