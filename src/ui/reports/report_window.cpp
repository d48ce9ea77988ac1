/*
 * Shows one report as a sortable list under a bar of buttons. A button whose ReportOutput function
 * is empty is hidden rather than left out. Print and Print Preview follow print and preview. Save
 * to PDF, E-mail, Fax and Email Settings all follow write_pdf, because mail and fax pass that
 * writer to the engine. Save to CSV is always shown. Sorting reorders report_ itself and refills
 * the list, so later CSV, PDF, mail and fax output follows the sorted order. Mail and fax run on a
 * worker thread through RunInBackground, with the progress window left open to show the outcome.
 */
#include "ui/reports/report_window.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include "log/activity_log.h"
#include "reports/report_pdf.h"
#include "store/settings_store.h"
#include "ui/common/qt_text.h"
#include "ui/reports/background_task.h"
#include "ui/reports/mail_dialogs.h"

namespace zentil {

ReportWindow::ReportWindow(std::string folder, Report report, ReportOutput output,
                           Prompter& prompter, QWidget* parent)
    : QDialog(parent),
      folder_(std::move(folder)),
      report_(std::move(report)),
      output_(std::move(output)),
      prompter_(prompter) {
  setWindowTitle(Q("Report: " + report_.title));
  setWindowFlag(Qt::WindowMaximizeButtonHint);
  auto* layout = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout();
  // Each button gets an object name so that button() can find it with findChild. Hidden buttons
  // still exist and stay connected.
  auto add = [&](const QString& name, const QString& label, auto slot, bool shown) {
    auto* b = new QPushButton(label, this);
    b->setObjectName(name);
    b->setVisible(shown);
    connect(b, &QPushButton::clicked, this, slot);
    bar->addWidget(b);
  };
  const bool pdf = static_cast<bool>(output_.write_pdf);
  add(
      "Print", "Print...", [this] { output_.print(this, report_); }, bool(output_.print));
  add(
      "Preview", "Print Preview", [this] { output_.preview(this, report_); },
      bool(output_.preview));
  add(
      "SavePdf", "Save to PDF...", [this] { SavePdf(); }, pdf);
  add(
      "Email", "E-mail...", [this] { Email(); }, pdf);
  add(
      "Fax", "Fax...", [this] { Fax(); }, pdf);
  add(
      "SaveCsv", "Save to CSV...", [this] { SaveCsv(); }, true);
  add(
      "MailSettings", "Email Settings...",
      [this] { MailSettingsDialog(UserSettings(), prompter_, this).exec(); }, pdf);
  bar->addStretch();
  layout->addLayout(bar);

  list_ = new QTreeWidget(this);
  list_->setObjectName("ReportList");
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);
  list_->setAlternatingRowColors(true);
  QStringList captions;
  for (const ReportColumn& c : report_.columns) captions << Q(c.caption);
  list_->setHeaderLabels(captions);
  // Right and centre codes map to Qt alignments; any other align value falls back to left.
  for (size_t c = 0; c < report_.columns.size(); ++c) {
    const int align = report_.columns[c].align;
    list_->headerItem()->setTextAlignment(static_cast<int>(c),
                                          align == kColumnAlignRight    ? Qt::AlignRight
                                          : align == kColumnAlignCentre ? Qt::AlignCenter
                                                                        : Qt::AlignLeft);
  }
  list_->header()->setSectionsClickable(true);
  connect(list_->header(), &QHeaderView::sectionClicked, this, &ReportWindow::SortBy);
  layout->addWidget(list_);
  Fill();
  resize(760, 480);
}

QPushButton* ReportWindow::button(const QString& name) const {
  return findChild<QPushButton*>(name);
}

void ReportWindow::Fill() {
  list_->clear();
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<int>(report_.rows.size()));
  for (size_t r = 0; r < report_.rows.size(); ++r) {
    auto* item = new QTreeWidgetItem();
    const ReportRow& row = report_.rows[r];
    // Cells beyond the column count are dropped, and a short row leaves its remaining columns
    // blank.
    for (size_t c = 0; c < row.cells.size() && c < report_.columns.size(); ++c) {
      item->setText(static_cast<int>(c), Q(row.cells[c]));
      const int align = report_.columns[c].align;
      item->setTextAlignment(static_cast<int>(c),
                             align == kColumnAlignRight    ? Qt::AlignRight | Qt::AlignVCenter
                             : align == kColumnAlignCentre ? Qt::AlignCenter
                                                           : Qt::AlignLeft | Qt::AlignVCenter);
    }
    // Rows at index data_rows and beyond are bold in every column. For example, with 5 rows and
    // data_rows 3, rows 3 and 4 are bold.
    if (r >= report_.data_rows) {
      QFont bold = item->font(0);
      bold.setBold(true);
      for (int c = 0; c < item->columnCount(); ++c) item->setFont(c, bold);
    }
    items.append(item);
  }
  // Items are built first and then added in one call. After that, each column is sized to its
  // contents.
  list_->addTopLevelItems(items);
  for (int c = 0; c < list_->columnCount(); ++c) list_->resizeColumnToContents(c);
}

void ReportWindow::SortBy(int column) {
  // Clicking the same caption again flips the direction, and a new column starts with descending
  // false. For example, clicks on columns 2, 2 and 3 give false, true and false.
  sort_descending_ = column == sort_column_ ? !sort_descending_ : false;
  sort_column_ = column;
  SortReport(report_, static_cast<size_t>(column), sort_descending_);
  Fill();
}

void ReportWindow::SaveCsv() {
  const QString path =
      QFileDialog::getSaveFileName(this, "Save to CSV", QString(), "All Files (*)");
  // An empty path means the user cancelled.
  if (path.isEmpty()) return;
  // A failed write is both shown to the user, with its cause, and logged.
  if (Status written = WriteReportCsvFile(report_, S(path)); !written.ok()) {
    prompter_.Tell("Save to CSV", "The file could not be written: " + written.ToString(),
                   PromptIcon::kError);
    WriteLog("The report could not be saved to CSV: " + written.ToString(), kLogError);
  }
}

// The start folder comes from the user settings. The chosen file's folder is stored back before
// the in-use check, so it is remembered even when the save stops there.
void ReportWindow::SavePdf() {
  SettingsStore user = UserSettings();
  const QString start = Q(user.GetText(kSettingsKey, kSavePdfFolderValue));
  const QString path = QFileDialog::getSaveFileName(this, "Save to PDF", start, "PDF (*.pdf)");
  if (path.isEmpty()) return;
  user.SetText(kSettingsKey, kSavePdfFolderValue, S(QFileInfo(path).absolutePath()));
  // A file that is in use only gets a warning, and nothing is written.
  if (FileInUse(S(path))) {
    prompter_.Tell("Save to PDF", kDocumentInUseMessage, PromptIcon::kWarning);
    return;
  }
  if (!output_.write_pdf(report_, S(path))) {
    prompter_.Tell("Save to PDF", "The file could not be written: " + S(path), PromptIcon::kError);
  }
}

// The prompt's own accept has already checked the addresses by the time exec returns Accepted. The
// work lambda captures by reference, which works because RunInBackground returns only when the
// send is done. It opens its own UserSettings on the worker thread and sends desktop mail through
// an XdgEmailRoute that lives only for this send.
void ReportWindow::Email() {
  SettingsStore user = UserSettings();
  EmailPromptDialog prompt(Q(user.GetText(kSettingsKey, kReportEmailValue)), this);
  if (prompt.exec() != QDialog::Accepted) return;
  const std::string addresses = S(prompt.addresses());
  const std::string text = S(prompt.text());
  RunInBackground(
      this, "Sending Email", "Preparing message",
      [&](MailProgress& progress) {
        SettingsStore settings = UserSettings();
        XdgEmailRoute desktop;
        MailRouting routing;
        routing.client = &desktop;
        EmailReport(folder_, report_, addresses, text, output_.write_pdf, settings, progress,
                    routing);
      },
      true);
}

// As with e-mail: the number is checked by the prompt, the stored fax number only pre-fills the
// box, and the fax is sent on the worker thread with the outcome left on screen.
void ReportWindow::Fax() {
  SettingsStore user = UserSettings();
  FaxPromptDialog prompt(Q(user.GetText(kSettingsKey, kReportFaxValue)), this);
  if (prompt.exec() != QDialog::Accepted) return;
  const std::string number = S(prompt.number());
  RunInBackground(
      this, "Printing Fax...", "Sending Fax...",
      [&](MailProgress& progress) {
        SettingsStore settings = UserSettings();
        FaxReport(report_, number, output_.write_pdf, settings, progress);
      },
      true);
}

}  // namespace zentil
