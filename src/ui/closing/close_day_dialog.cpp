/*
 * Lays out one spin box per denomination beside the expected, counted and difference figures, and
 * a text view for the X or Z report. Every spin box change calls UpdateCount, which totals the
 * count and refreshes the figures and the output buttons. TakeReport has the engine run the
 * closing, renders its lines as fixed-width text and keeps the report in report_. Print, PDF and
 * e-mail all read report_ and stay disabled until it holds a report. After a Z close the figures
 * are reloaded and the count is reset to zero.
 */
#include "ui/closing/close_day_dialog.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QVBoxLayout>

#include "money/number_format.h"
#include "printers/escpos_settings.h"
#include "ui/common/qt_text.h"
#include "ui/receipts/receipt_printer_jobs.h"
#include "ui/reports/background_task.h"

namespace zentil {
namespace {

constexpr char kTitle[] = "Close Day";
// The denomination boxes fill a column pair seven rows deep before starting the next pair.
constexpr int kDenominationRows = 7;

}  // namespace

CloseDayDialog::CloseDayDialog(const Business& folder, std::string administrator, QWidget* parent)
    : QDialog(parent), folder_(folder), administrator_(std::move(administrator)) {
  setObjectName("CloseDayDialog");
  setWindowTitle(kTitle);
  const CurrencyFormat& currency = folder.currency();
  LoadClosingFigures(folder.path(), &figures_);

  // The count: one box per note and coin, largest first, in columns.
  auto* count_box = new QGroupBox("Cash counted", this);
  auto* grid = new QGridLayout(count_box);
  denominations_ = LoadDenominations(folder.path(), currency.currency_digits);
  for (size_t i = 0; i < denominations_.size(); ++i) {
    // Each denomination takes a caption column and a box column. For example, i = 9 gives row 2,
    // caption in column 2 and box in column 3.
    const int row = static_cast<int>(i) % kDenominationRows;
    const int column = static_cast<int>(i) / kDenominationRows * 2;
    auto* caption = new QLabel(Q(FormatMoney(currency, denominations_[i])), count_box);
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* pieces = new QSpinBox(count_box);
    // The name uses the raw minor-unit value, so a denomination of 500 gives the box name
    // "Pieces500".
    pieces->setObjectName(Q("Pieces" + std::to_string(denominations_[i])));
    pieces->setRange(0, kMaxCountedPieces);
    // Any typed change refreshes the totals at once.
    connect(pieces, &QSpinBox::valueChanged, this, &CloseDayDialog::UpdateCount);
    grid->addWidget(caption, row, column);
    grid->addWidget(pieces, row, column + 1);
    pieces_.push_back(pieces);
  }

  // What the drawer should hold against what was counted.
  auto* figures = new QGridLayout;
  since_ = new QLabel(this);
  expected_ = new QLabel(this);
  expected_->setObjectName("ExpectedCash");
  counted_ = new QLabel(this);
  counted_->setObjectName("CountedCash");
  difference_ = new QLabel(this);
  difference_->setObjectName("Difference");
  QFont bold = counted_->font();
  bold.setBold(true);
  int row = 0;
  for (auto [caption, value] : {std::pair{"Since the last close:", since_},
                                {"Expected cash:", expected_},
                                {"Counted cash:", counted_},
                                {"Difference:", difference_}}) {
    figures->addWidget(new QLabel(caption, this), row, 0);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setFont(bold);
    figures->addWidget(value, row++, 1);
  }
  x_button_ = new QPushButton("X Report", this);
  x_button_->setToolTip("The figures since the last close, without closing the day");
  z_button_ = new QPushButton("Close Day", this);
  z_button_->setToolTip("The Z report: closes the day with the cash counted");
  connect(x_button_, &QPushButton::clicked, this, [this] { TakeReport(ClosingKind::kX); });
  connect(z_button_, &QPushButton::clicked, this, [this] { TakeReport(ClosingKind::kZ); });
  auto* actions = new QVBoxLayout;
  actions->addLayout(figures);
  actions->addSpacing(12);
  actions->addWidget(x_button_);
  actions->addWidget(z_button_);
  actions->addStretch();

  auto* top = new QHBoxLayout;
  top->addWidget(count_box);
  top->addLayout(actions, 1);

  report_view_ = new QPlainTextEdit(this);
  report_view_->setObjectName("ClosingReport");
  report_view_->setReadOnly(true);
  report_view_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  report_view_->setPlaceholderText("The X or Z report shows here.");
  report_view_->setMinimumHeight(220);

  print_button_ = new QPushButton("Print on Roll", this);
  pdf_button_ = new QPushButton("Save PDF...", this);
  mail_button_ = new QPushButton("E-mail...", this);
  connect(print_button_, &QPushButton::clicked, this, &CloseDayDialog::PrintRoll);
  connect(pdf_button_, &QPushButton::clicked, this, [this] {
    QString path = QFileDialog::getSaveFileName(this, "Save PDF", "", "PDF files (*.pdf)");
    if (!path.isEmpty()) SavePdf(path);
  });
  connect(mail_button_, &QPushButton::clicked, this, [this] {
    bool ok = false;
    QString to =
        QInputDialog::getText(this, "E-mail", "Send the report to:", QLineEdit::Normal, "", &ok);
    // Nothing is sent when the prompt is cancelled, the address is blank or no report has been
    // taken.
    if (!ok || to.trimmed().isEmpty() || !report_) return;
    const std::string addresses = S(to.trimmed());
    // Sent on a worker with its progress shown, so the window never freezes;
    // the last line (sent, or why not) stays until the user closes it.
    RunInBackground(
        this, "Sending Email", "Preparing message",
        [&](MailProgress& progress) { EmailClosing(folder_, *report_, addresses, progress); },
        true);
  });
  auto* outputs = new QHBoxLayout;
  outputs->addWidget(print_button_);
  outputs->addWidget(pdf_button_);
  outputs->addWidget(mail_button_);
  outputs->addStretch();
  auto* close = new QPushButton("Close", this);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  outputs->addWidget(close);

  auto* column = new QVBoxLayout(this);
  column->addLayout(top);
  column->addWidget(report_view_, 1);
  column->addLayout(outputs);
  // Fills the labels before the first show and disables the outputs, since no report exists yet.
  UpdateCount();
}

CashCount CloseDayDialog::Count() const {
  CashCount count;
  for (size_t i = 0; i < pieces_.size(); ++i) {
    // Denominations with zero pieces are left out, so the count lists only what was actually
    // counted.
    if (pieces_[i]->value() != 0) count.emplace_back(denominations_[i], pieces_[i]->value());
  }
  return count;
}

void CloseDayDialog::SetPieces(size_t index, int pieces) {
  // Out-of-range indexes are ignored. setValue clamps to the box range and fires valueChanged, so
  // the totals follow.
  if (index < pieces_.size()) pieces_[index]->setValue(pieces);
}

void CloseDayDialog::UpdateCount() {
  const CurrencyFormat& currency = folder_.currency();
  const Money counted = CountedTotal(Count());
  since_->setText(Q(figures_.last_close_time.empty() ? "Never closed" : figures_.last_close_time));
  expected_->setText(Q(FormatMoney(currency, figures_.expected_cash)));
  counted_->setText(Q(FormatMoney(currency, counted)));
  // Counted minus expected. For example, expected 10000 and counted 9500 show -500 as a shortage,
  // and an over-count shows positive.
  difference_->setText(Q(FormatMoney(currency, counted - figures_.expected_cash)));
  const bool has_report = report_.has_value();
  print_button_->setEnabled(has_report);
  pdf_button_->setEnabled(has_report);
  mail_button_->setEnabled(has_report);
}

void CloseDayDialog::TakeReport(ClosingKind kind) {
  // Only the Z report asks first, quoting the counted total as it is currently shown.
  if (kind == ClosingKind::kZ &&
      QMessageBox::question(
          this, kTitle,
          "Close the day with " + counted_->text() + " counted? The next report starts from now.",
          QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
    return;
  }
  const CashCount count = Count();
  // Both the total and the per-denomination breakdown go to the engine.
  ClosingResult result = RunClosing(folder_, kind, CountedTotal(count), count, administrator_);
  if (!result.ok) {
    QMessageBox::warning(this, kTitle, Q(result.message));
    return;
  }
  // report_ is replaced only on success, so a failed run keeps the previous report and its
  // outputs.
  report_ = result.report;
  QString text;
  for (const ClosingLine& line : ClosingLines(folder_, *report_)) {
    if (line.kind == ClosingLine::kRule) {
      // 40 dashes match the line width below: a label padded to 26 plus a value right-aligned in
      // 14. A longer label is not cut and widens its line.
      text += QString(40, '-') + "\n";
    } else {
      text += Q(line.label).leftJustified(26) + Q(line.value).rightJustified(14) + "\n";
    }
  }
  report_view_->setPlainText(text);
  if (kind == ClosingKind::kZ) {
    // The day is closed: what follows counts towards the next one.
    LoadClosingFigures(folder_.path(), &figures_);
    // Each reset fires UpdateCount. The final call below still refreshes when every box was
    // already zero and no signal fired.
    for (QSpinBox* pieces : pieces_) pieces->setValue(0);
  }
  UpdateCount();
}

void CloseDayDialog::PrintRoll() {
  if (!report_) return;
  ReceiptPrinterSettings printer = LoadReceiptPrinterSettings(folder_.path());
  // Without a command printer the roll cannot be printed, so the user is pointed to the PDF
  // instead.
  if (!printer.CommandPrinter()) {
    QMessageBox::information(this, kTitle,
                             "No roll printer is set up (Options, Receipt Printer). Save the "
                             "report as PDF to print it on a page printer.");
    return;
  }
  // The bytes are built now on the UI thread and captured with a copy of the settings, so the job
  // does not read the dialog.
  RunPrinterJob(this, [printer, bytes = ClosingRollBytes(folder_, *report_)] {
    return SendToReceiptPrinter(printer, bytes);
  });
}

void CloseDayDialog::SavePdf(const QString& path) {
  if (!report_) return;
  // A write failure is reported with the status text; success shows nothing.
  if (Status written = WriteClosingPdf(folder_, *report_, S(path)); !written.ok()) {
    QMessageBox::warning(this, kTitle, Q("The PDF could not be written: " + written.ToString()));
  }
}

}  // namespace zentil
