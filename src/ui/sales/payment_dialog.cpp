/*
 * PaymentDialog is a view over a PaymentSession, which holds the payment state: the amounts due,
 * remaining and change, the chosen method, the typed amount and reference, the payments made and
 * whether the keypad shows. Each action follows one order: StoreFields copies the two text boxes
 * into the session, one session call runs, then ShowSession redraws every widget from the session.
 * The dialog accepts only when the session reports it closed, and rejects only when the session
 * agrees to cancel. A method can be chosen from the list, with digits 1 to 9 inside the list, or
 * with Alt+1 to Alt+9 anywhere.
 */
#include "ui/sales/payment_dialog.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QShortcut>
#include <QVBoxLayout>

#include "ui/common/balloon.h"
#include "ui/common/qt_text.h"

namespace zentil {
namespace {

// Makes a bold, right-aligned label whose font is scaled from the default size and whose colour is
// set through a style sheet; used for the three amounts.
QLabel* AmountLabel(QWidget* parent, const char* name, double scale, const char* colour) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  QFont font = label->font();
  font.setBold(true);
  font.setPointSizeF(font.pointSizeF() * scale);
  label->setFont(font);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label->setStyleSheet(QString("color: %1;").arg(colour));
  return label;
}

// Makes a plain caption with its font scaled by scale; for example, 1.4 turns a 10-point font into
// 14 points.
QLabel* Caption(const QString& text, QWidget* parent, double scale) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setPointSizeF(font.pointSizeF() * scale);
  label->setFont(font);
  return label;
}

// Keypad labels that KeypadPressed compares against, to tell the clear and backspace keys from the
// keys that insert text.
constexpr char kClearKey[] = "C";
constexpr char kChangeColour[] = "#0b7a28";
constexpr char kBackKey[] = "\u2190";

}  // namespace

PaymentDialog::PaymentDialog(PaymentSession& session, QWidget* parent)
    : QDialog(parent), session_(session) {
  setObjectName("PaymentDialog");
  setWindowTitle(Q(session_.texts().title));

  // The amounts on top; the methods, the amount entry with the payments and
  // the keypad side by side; the confirm and cancel buttons below.
  auto* middle = new QHBoxLayout;
  middle->addLayout(BuildMethodColumn());
  // BuildEntryColumn creates keypad_toggle_, record_ and cancel_, so it must run before
  // BuildKeypadColumn and BuildButtonRow place those buttons.
  middle->addLayout(BuildEntryColumn(), 1);
  middle->addLayout(BuildKeypadColumn());
  auto* column = new QVBoxLayout(this);
  column->addLayout(BuildAmountsPanel());
  column->addSpacing(6);
  column->addLayout(middle, 1);
  column->addLayout(BuildButtonRow());
  setMinimumWidth(760);

  // ShowSession touches every widget, so it runs only after all the Build calls.
  ShowSession();
  amount_->setFocus();
  amount_->selectAll();
}

QLayout* PaymentDialog::BuildAmountsPanel() {
  const PaymentTexts& texts = session_.texts();
  due_ = AmountLabel(this, "AmountDue", 1.8, "#1a1a1a");
  remaining_ = AmountLabel(this, "Remaining", 1.8, "#b00020");
  // The change to hand back is what the cashier must not miss: larger than
  // the rest, bold and green, as the sales screen shows it.
  change_ = AmountLabel(this, "Change", 2.6, kChangeColour);
  // The caption shares the change colour and is hidden together with the amount when no change is
  // due.
  change_caption_ = Caption("Change:", this, 2.0);
  QFont caption_font = change_caption_->font();
  caption_font.setBold(true);
  change_caption_->setFont(caption_font);
  change_caption_->setStyleSheet(QString("color: %1;").arg(kChangeColour));
  auto* amounts = new QGridLayout;
  amounts->addWidget(Caption(Q(texts.due_label), this, 1.4), 0, 0);
  amounts->addWidget(due_, 0, 1);
  amounts->addWidget(Caption("Remaining Amount:", this, 1.4), 1, 0);
  amounts->addWidget(remaining_, 1, 1);
  amounts->addWidget(change_caption_, 2, 0);
  amounts->addWidget(change_, 2, 1);
  amounts->setColumnStretch(1, 1);
  return amounts;
}

QLayout* PaymentDialog::BuildMethodColumn() {
  methods_ = new QListWidget(this);
  methods_->setObjectName("Methods");
  QFont list_font = methods_->font();
  list_font.setPointSizeF(list_font.pointSizeF() * 1.25);
  methods_->setFont(list_font);
  for (const std::string& label : session_.MethodLabels()) methods_->addItem(Q(label));
  methods_->setMinimumWidth(170);
  methods_->setMaximumWidth(220);
  // Lets eventFilter catch the digit keys typed while the list has focus.
  methods_->installEventFilter(this);
  // The arrows move through the list and the focus stays in it, so the
  // method recorded is the one the cashier sees chosen.
  connect(methods_, &QListWidget::currentRowChanged, this, [this](int row) {
    // ShowSession moves the row itself. The showing_ flag stops that from reaching ChooseMethod,
    // whose StoreFields would copy the amount box into the session before ShowSession has refilled
    // it.
    if (showing_ || row < 0 || row >= static_cast<int>(session_.methods().size())) return;
    ChooseMethod(Q(session_.methods()[static_cast<size_t>(row)]));
  });
  // Only the first nine methods get shortcuts: Alt+1 picks row 0 and Alt+9 picks row 8, since
  // Qt::Key_1 to Qt::Key_9 are consecutive codes.
  for (int i = 0; i < methods_->count() && i < 9; ++i) {
    auto* pick = new QShortcut(QKeySequence(Qt::ALT | static_cast<Qt::Key>(Qt::Key_1 + i)), this);
    connect(pick, &QShortcut::activated, this, [this, i] { PickMethod(i); });
  }
  auto* hint = new QLabel(Q(session_.MethodHint()), this);
  hint->setObjectName("MethodHint");
  hint->setWordWrap(true);
  hint->setStyleSheet("color: #555;");
  auto* method_column = new QVBoxLayout;
  method_column->addWidget(new QLabel("Method:", this));
  method_column->addWidget(methods_, 1);
  method_column->addWidget(hint);
  return method_column;
}

// The amount and reference boxes, the add and remove buttons and the list of
// payments made so far.
QLayout* PaymentDialog::BuildEntryColumn() {
  const PaymentTexts& texts = session_.texts();
  amount_ = new QLineEdit(this);
  amount_->setObjectName("Amount");
  QFont amount_font = amount_->font();
  amount_font.setPointSizeF(amount_font.pointSizeF() * 1.8);
  amount_->setFont(amount_font);
  amount_->setAlignment(Qt::AlignRight);
  reference_ = new QLineEdit(this);
  reference_->setObjectName("Reference");
  reference_->setMaxLength(259);

  // Alt+A adds a payment from anywhere in the dialog.
  add_ = new QPushButton("&" + Q(texts.add_button), this);
  remove_ = new QPushButton(Q(texts.remove_button), this);
  record_ = new QPushButton(Q(texts.confirm_button), this);
  cancel_ = new QPushButton("Cancel", this);
  keypad_toggle_ = new QPushButton(this);
  // None of these buttons becomes the default when focused, so record_ stays the one default
  // button.
  for (QPushButton* button : {add_, remove_, cancel_, keypad_toggle_})
    button->setAutoDefault(false);
  record_->setDefault(true);
  QFont record_font = record_->font();
  record_font.setBold(true);
  record_font.setPointSizeF(record_font.pointSizeF() * 1.3);
  record_->setFont(record_font);
  record_->setMinimumHeight(44);
  connect(add_, &QPushButton::clicked, this, &PaymentDialog::AddPayment);
  connect(remove_, &QPushButton::clicked, this, &PaymentDialog::RemovePayment);
  connect(record_, &QPushButton::clicked, this, &PaymentDialog::Record);
  connect(cancel_, &QPushButton::clicked, this, &PaymentDialog::reject);
  connect(keypad_toggle_, &QPushButton::clicked, this, &PaymentDialog::ToggleKeypad);

  payments_ = new QTreeWidget(this);
  payments_->setObjectName("Payments");
  payments_->setRootIsDecorated(false);
  payments_->setHeaderLabels({Q(texts.method_column), Q(texts.amount_column)});
  payments_->header()->setStretchLastSection(false);
  payments_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  payments_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  payments_->setMinimumHeight(110);
  // Remove is enabled only while a payment row is current. ShowSession turns it off after each
  // refill.
  connect(payments_, &QTreeWidget::itemSelectionChanged, this,
          [this] { remove_->setEnabled(payments_->currentItem() != nullptr); });

  auto* fields = new QGridLayout;
  fields->addWidget(new QLabel(Q(texts.amount_label), this), 0, 0);
  fields->addWidget(amount_, 0, 1);
  fields->addWidget(new QLabel(Q(texts.reference_label), this), 1, 0);
  fields->addWidget(reference_, 1, 1);
  auto* add_remove = new QHBoxLayout;
  add_remove->addWidget(add_);
  add_remove->addWidget(remove_);
  add_remove->addStretch();
  fields->addLayout(add_remove, 2, 1);
  auto* middle_column = new QVBoxLayout;
  middle_column->addLayout(fields);
  middle_column->addWidget(payments_, 1);
  return middle_column;
}

QLayout* PaymentDialog::BuildKeypadColumn() {
  BuildKeypad();
  auto* keypad_column = new QVBoxLayout;
  keypad_column->addWidget(keypad_);
  keypad_column->addStretch();
  keypad_column->addWidget(keypad_toggle_);
  return keypad_column;
}

QLayout* PaymentDialog::BuildButtonRow() {
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(record_);
  bottom->addWidget(cancel_);
  cancel_->setMinimumHeight(44);
  return bottom;
}

void PaymentDialog::BuildKeypad() {
  keypad_ = new QWidget(this);
  keypad_->setObjectName("Keypad");
  auto* grid = new QGridLayout(keypad_);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(4);
  const QString decimal = Q(session_.currency().decimal_symbol);
  const QString keys[5][3] = {{"7", "8", "9"},
                              {"4", "5", "6"},
                              {"1", "2", "3"},
                              {"0", "00", decimal},
                              {kClearKey, kBackKey, ""}};
  for (int row = 0; row < 5; ++row) {
    for (int col = 0; col < 3; ++col) {
      const QString key = keys[row][col];
      // The empty cell beside the clear and back keys gets no button.
      if (key.isEmpty()) continue;
      auto* button = new QPushButton(key, keypad_);
      // Object names follow the label, for example Key7 or KeyC.
      button->setObjectName("Key" + key);
      button->setFocusPolicy(Qt::NoFocus);  // the amount keeps the focus
      button->setAutoDefault(false);
      button->setFixedSize(54, 46);
      QFont font = button->font();
      font.setPointSizeF(font.pointSizeF() * 1.3);
      button->setFont(font);
      // key is captured by value, so each button sends its own label.
      connect(button, &QPushButton::clicked, this, [this, key] { KeypadPressed(key); });
      grid->addWidget(button, row, col);
    }
  }
}

void PaymentDialog::KeypadPressed(const QString& key) {
  if (key == kClearKey) {
    amount_->clear();
  } else if (key == kBackKey) {
    amount_->backspace();
  } else {
    // QLineEdit::insert replaces selected text, so a key press after the amount was selected
    // starts a new amount: with 12.50 selected, pressing 5 leaves 5.
    amount_->insert(key);
  }
  amount_->setFocus();
}

// Must run before each session call, because ShowSession overwrites both boxes from the session
// and would drop anything typed but not stored.
void PaymentDialog::StoreFields() {
  session_.set_amount_text(S(amount_->text()));
  session_.set_reference(S(reference_->text()));
}

void PaymentDialog::ShowSession() {
  // Set for the whole redraw, so the list changes made here are not taken as a method chosen by
  // the cashier.
  showing_ = true;
  due_->setText(Q(session_.MoneyText(session_.amount_due())));
  remaining_->setText(Q(session_.MoneyText(session_.remaining())));
  // Remaining shows red while money is still owed, and dark once it is zero or less.
  remaining_->setStyleSheet(session_.remaining() > 0 ? "color: #b00020;" : "color: #1a1a1a;");
  change_->setText(Q(session_.MoneyText(session_.change())));
  // The change row appears only when the change is not zero.
  const bool change_due = session_.change() != 0;
  change_->setVisible(change_due);
  change_caption_->setVisible(change_due);

  const std::vector<std::string>& methods = session_.methods();
  for (size_t i = 0; i < methods.size(); ++i) {
    // Moves the list to the session's method. If no method matches, the row is left where it was.
    if (methods[i] == session_.selected_method()) methods_->setCurrentRow(static_cast<int>(i));
  }
  amount_->setText(Q(session_.amount_text()));
  reference_->setText(Q(session_.reference()));

  // Rows are rebuilt in PaymentRows order, which RemovePayment relies on to turn a row position
  // into a session index.
  payments_->clear();
  for (const PaymentRow& row : session_.PaymentRows()) {
    auto* item = new QTreeWidgetItem({Q(row.method_text), Q(row.amount_text)});
    item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    payments_->addTopLevelItem(item);
  }
  remove_->setEnabled(false);

  // Keypad visibility lives in the session, so ToggleKeypad only flips it there and redraws.
  keypad_->setVisible(session_.keypad_shown());
  keypad_toggle_->setText(Q(session_.KeypadButtonText()));
  showing_ = false;
}

void PaymentDialog::ShowError(const FieldError& error) {
  // An error about the method points at the list. amount_ is passed for any other field.
  ShowFieldError(error, {{kPaymentMethodField, methods_}}, amount_);
}

void PaymentDialog::ChooseMethod(const QString& method) {
  // Picking the method already chosen does nothing, so nothing is stored or redrawn.
  if (S(method) == session_.selected_method()) return;
  QWidget* focus = QApplication::focusWidget();
  // The typed amount and reference are stored first, so switching the method does not lose them.
  StoreFields();
  session_.SelectMethod(S(method));
  ShowSession();
  // The focus stays where the choice was made (a question may have taken it).
  if (focus != nullptr && focus->window() == this) focus->setFocus();
}

// Indexes outside the list do nothing; for example, the digit 9 in the list with only three
// methods gives index 8 and is ignored.
void PaymentDialog::PickMethod(int index) {
  if (index < 0 || index >= static_cast<int>(session_.methods().size())) return;
  ChooseMethod(Q(session_.methods()[static_cast<size_t>(index)]));
  // After a pick the amount is selected, so the next digits typed replace it.
  amount_->setFocus();
  amount_->selectAll();
}

void PaymentDialog::Enter() {
  StoreFields();
  // The session decides what Enter does with the stored amount, and reports closed when the dialog
  // should accept.
  ConfirmResult result = session_.Enter();
  // The redraw comes first, so the widgets show the session's state whether the dialog then
  // closes, shows an error or stays open.
  ShowSession();
  if (result.closed) {
    accept();
    return;
  }
  if (result.error) {
    ShowError(*result.error);
    return;
  }
  amount_->setFocus();
  amount_->selectAll();
}

void PaymentDialog::keyPressEvent(QKeyEvent* event) {
  // The keypad modifier is masked out, so the numeric keypad's Enter counts as a plain Enter.
  // Enter held with Shift, Ctrl or Alt goes to QDialog instead.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    // A focused button does what it says; anywhere else Enter takes the
    // amount as a payment.
    if (auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget())) {
      button->click();
    } else {
      Enter();
    }
    // Returning here keeps QDialog from also pressing the default button for the same key.
    return;
  }
  QDialog::keyPressEvent(event);
}

bool PaymentDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == methods_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Key_1 to Key_9 give 0 to 8. Key_0 gives -1 and other keys fall outside the range, so they
    // reach the list as usual.
    const int digit = key->key() - Qt::Key_1;
    if (digit >= 0 && digit < 9 && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      PickMethod(digit);
      // The key is consumed, so the list does not also use the digit for its own keyboard search.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void PaymentDialog::AddPayment() {
  StoreFields();
  std::optional<FieldError> error = session_.AddPayment();
  // Redrawn whether or not the payment was taken, and before any error is shown.
  ShowSession();
  if (error) {
    ShowError(*error);
    return;
  }
  amount_->setFocus();
  amount_->selectAll();
}

void PaymentDialog::RemovePayment() {
  QTreeWidgetItem* item = payments_->currentItem();
  // Nothing happens without a current payment row.
  if (item == nullptr) return;
  // Stored first, so the redraw after the removal keeps what was typed in the boxes.
  StoreFields();
  session_.RemovePayment(static_cast<size_t>(payments_->indexOfTopLevelItem(item)));
  ShowSession();
  amount_->setFocus();
}

void PaymentDialog::Record() {
  StoreFields();
  // Confirm closes only when the session accepts the payments. Otherwise any error is shown and
  // the dialog stays open.
  ConfirmResult result = session_.Confirm();
  ShowSession();
  if (result.closed) {
    accept();
    return;
  }
  if (result.error) ShowError(*result.error);
  amount_->setFocus();
}

void PaymentDialog::ToggleKeypad() {
  session_.ToggleKeypad();
  ShowSession();
  amount_->setFocus();
}

// The Cancel button, Esc and closing the window all come here through QDialog. If the session
// refuses to cancel, the dialog stays open and redraws.
void PaymentDialog::reject() {
  if (!session_.Cancel()) {
    ShowSession();
    return;
  }
  QDialog::reject();
}

}  // namespace zentil
