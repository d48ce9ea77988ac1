/*
 * Asks for the amount and reason of a paid-in, paid-out or no-sale drawer event and hands them to
 * the engine. Submit parses the amount, lets CheckDrawerEvent refuse at a field, records the
 * event, queues any slip for the roll printer and accepts. A refusal or a failed store leaves the
 * dialog open.
 */
#include "ui/closing/drawer_event_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "money/number_format.h"
#include "printers/escpos_settings.h"
#include "ui/common/balloon.h"
#include "ui/common/qt_text.h"
#include "ui/receipts/receipt_printer_jobs.h"

namespace zentil {

DrawerEventDialog::DrawerEventDialog(const Business& folder, DrawerEventKind kind,
                                     std::string salesperson, QWidget* parent)
    : QDialog(parent), folder_(folder), kind_(kind), salesperson_(std::move(salesperson)) {
  setObjectName("DrawerEventDialog");
  setWindowTitle(DrawerEventTitle(kind));
  setMinimumWidth(360);
  auto* form = new QFormLayout;
  amount_ = new QLineEdit(this);
  amount_->setObjectName(kDrawerAmountField);
  amount_->setPlaceholderText(Q("eg. " + FormatMoney(folder.currency(), 2000)));
  reason_ = new QLineEdit(this);
  reason_->setObjectName(kDrawerReasonField);
  reason_->setMaxLength(200);
  reason_->setPlaceholderText(kind == DrawerEventKind::kNoSale ? "eg. change for the bank"
                                                               : "eg. float, milk, window cleaner");
  // A no-sale has no amount row. The box is only hidden, and Submit still reads its text.
  if (kind != DrawerEventKind::kNoSale) form->addRow("Amount:", amount_);
  amount_->setVisible(kind != DrawerEventKind::kNoSale);
  form->addRow("Reason:", reason_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // The OK role is kept, so Enter and accepted still reach Submit.
  buttons->button(QDialogButtonBox::Ok)->setText("Open Drawer");
  connect(buttons, &QDialogButtonBox::accepted, this, &DrawerEventDialog::Submit);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* column = new QVBoxLayout(this);
  column->addLayout(form);
  column->addWidget(buttons);
}

void DrawerEventDialog::Submit() {
  const Money amount = ParseMoney(folder_.currency(), S(amount_->text()));
  const std::string reason = S(reason_->text());
  if (std::optional<FieldError> error = CheckDrawerEvent(kind_, amount, reason)) {
    // A refusal names its field, which this map turns into the box to point at.
    ShowFieldError(*error, {{kDrawerAmountField, amount_}, {kDrawerReasonField, reason_}}, this);
    return;
  }
  DrawerEventResult result = RecordDrawerEvent(folder_, kind_, amount, reason, salesperson_, false);
  // When the event is not stored, no slip is printed and the dialog stays open with the engine's
  // message.
  if (!result.stored) {
    QMessageBox::warning(this, windowTitle(), Q(result.message));
    return;
  }
  // An empty slip means nothing to print. The job is parented to the opener because this dialog
  // closes right after.
  if (!result.slip.empty()) {
    ReceiptPrinterSettings printer = LoadReceiptPrinterSettings(folder_.path());
    RunPrinterJob(parentWidget(),
                  [printer, slip = result.slip] { return SendToReceiptPrinter(printer, slip); });
  }
  accept();
}

}  // namespace zentil
