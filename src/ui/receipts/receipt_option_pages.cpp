/*
 * Builds the three receipt pages of the options dialog: each page loads its stored form from the
 * business folder, shows it in widgets, and turns the widgets back into a form when the dialog
 * saves. Each page fills the `controls_` map inherited from OptionsPage, from an error's field key
 * to the widget it concerns, so a refused save can point at the right control. The "Receipt" and
 * "Receipt Printing" pages also have a Preview button, which first saves through the same Save the
 * dialog uses and then shows a sample receipt built from the stored settings.
 */
#include "ui/receipts/receipt_option_pages.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/common/balloon.h"
#include "ui/common/qt_text.h"
#include "ui/receipts/receipt_printing.h"

namespace zentil {
namespace {

const QStringList kAlignments = {"Left", "Center", "Right"};
const QStringList kSizes = {"Normal", "Small"};

// Makes a drop-down of `items` with `current` selected; an index outside the list falls back to
// the first item, so with three items both 5 and -1 select item 0.
QComboBox* Choices(const QStringList& items, int current, QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->addItems(items);
  box->setCurrentIndex(current >= 0 && current < items.size() ? current : 0);
  return box;
}

// Shows a page's refusal: a titled message box, or a balloon at the control.
void ShowRefusal(OptionsPage& page, Prompter& prompter, const FieldError& error) {
  // The page maps the error's field key to its widget through the `controls_` entries each
  // constructor registers.
  QWidget* control = page.Control(error.field);
  // An error without a title is a light hint (a balloon at the control); one with a title is a
  // warning box, after which focus moves to the control.
  if (error.title.empty()) {
    ShowBalloon(control, Q(error.message));
  } else {
    prompter.Tell(error.title, error.message, PromptIcon::kWarning);
    control->setFocus();
  }
}

}  // namespace

ReceiptOptionsPage::ReceiptOptionsPage(const Business& folder, Prompter& prompter, QWidget* parent)
    : OptionsPage(parent),
      folder_(folder),
      prompter_(prompter),
      form_(OpenReceiptPage(folder.path())),
      previewer_(PreviewSampleReceipt) {
  setObjectName("ReceiptOptionsPage");
  captions_ = new QListWidget(this);
  // Every caption shares one line editor; the list picks which caption it edits, and
  // `form_.captions` holds the text of all of them.
  for (const CaptionInfo& caption : kCaptions) captions_->addItem(caption.label);
  caption_text_ = new QLineEdit(this);
  caption_text_->setMaxLength(259);
  caption_text_->setText(Q(form_.captions[0]));
  // All caption keys point at the one editor, so an error on any caption is shown at
  // `caption_text_`.
  for (const CaptionInfo& caption : kCaptions) controls_[caption.key] = caption_text_;
  // Row changes must first store the editor's text under the caption being left (`shown_caption_`)
  // and only then switch; doing it in the other order would write the edit into the newly chosen
  // caption. A row of -1 means no caption is current, and the edit is kept.
  connect(captions_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row < 0) return;
    form_.captions[shown_caption_] = S(caption_text_->text());
    shown_caption_ = row;
    caption_text_->setText(Q(form_.captions[row]));
  });
  // Selects the first caption to match the editor, which already shows `captions[0]`, and
  // `shown_caption_`, which starts at 0.
  captions_->setCurrentRow(0);

  notes_ = new QPlainTextEdit(Q(form_.notes_text), this);
  notes_align_ = Choices(kAlignments, form_.notes_align, this);
  notes_size_ = Choices(kSizes, form_.notes_font_size, this);
  footer_ = new QPlainTextEdit(Q(form_.footer_text), this);
  footer_align_ = Choices(kAlignments, form_.footer_align, this);
  footer_size_ = Choices(kSizes, form_.footer_font_size, this);
  // Notes and footer get their own keys, so save errors on them point at their text boxes.
  controls_[kNotesControl] = notes_;
  controls_[kFooterControl] = footer_;
  preview_ = new QPushButton("Preview", this);
  connect(preview_, &QPushButton::clicked, this, &ReceiptOptionsPage::Preview);

  auto* caption_box = new QGroupBox("Captions", this);
  auto* caption_layout = new QVBoxLayout(caption_box);
  caption_layout->addWidget(captions_, 1);
  caption_layout->addWidget(caption_text_);

  auto text_box = [this](const QString& title, QPlainTextEdit* text, QComboBox* align,
                         QComboBox* size) {
    auto* box = new QGroupBox(title, this);
    auto* grid = new QGridLayout(box);
    grid->addWidget(text, 0, 0, 1, 4);
    grid->addWidget(new QLabel("Alignment:", box), 1, 0);
    grid->addWidget(align, 1, 1);
    grid->addWidget(new QLabel("Font Size:", box), 1, 2);
    grid->addWidget(size, 1, 3);
    return box;
  };
  auto* right = new QVBoxLayout;
  right->addWidget(text_box("Notes", notes_, notes_align_, notes_size_));
  right->addWidget(text_box("Footer", footer_, footer_align_, footer_size_));
  auto* preview_row = new QHBoxLayout;
  preview_row->addStretch();
  preview_row->addWidget(preview_);
  right->addLayout(preview_row);

  auto* columns = new QHBoxLayout(this);
  // The stretch factors 2 and 3 share the page's width between the captions column and the notes,
  // footer and preview column in that ratio.
  columns->addWidget(caption_box, 2);
  columns->addLayout(right, 3);
}

// Not const: it first stores the editor's text under the shown caption, so an edit not yet
// followed by a row change is still saved. Captions come from `form_`; notes, footer, alignments
// and sizes are read fresh from their widgets.
ReceiptPageForm ReceiptOptionsPage::CurrentForm() {
  form_.captions[shown_caption_] = S(caption_text_->text());
  ReceiptPageForm form = form_;
  form.notes_text = S(notes_->toPlainText());
  form.notes_align = notes_align_->currentIndex();
  form.notes_font_size = notes_size_->currentIndex();
  form.footer_text = S(footer_->toPlainText());
  form.footer_align = footer_align_->currentIndex();
  form.footer_font_size = footer_size_->currentIndex();
  return form;
}

// The prompter is unused here; this only saves and, on a caption error, prepares the page, while
// showing the refusal is up to the caller (Preview uses ShowRefusal).
PageSaveResult ReceiptOptionsPage::Save(Prompter&) {
  PageSaveResult result = SaveReceiptPage(folder_.path(), CurrentForm());
  if (result.error) {
    // Show the blank caption in the editor before the balloon points at it.
    for (int i = 0; i < kCaptionCount; ++i) {
      // Selecting the failing caption's row runs the row-change handler, so the editor shows that
      // caption before the refusal points at `caption_text_`.
      if (result.error->field == kCaptions[i].key) captions_->setCurrentRow(i);
    }
  }
  return result;
}

// The preview reads its settings from the business folder, so the page is saved first; the user
// can decline the save, which also cancels the preview.
void ReceiptOptionsPage::Preview() {
  if (!ConfirmPreviewSave(prompter_)) return;
  PageSaveResult result = Save(prompter_);
  if (result.error) {
    ShowRefusal(*this, prompter_, *result.error);
    return;
  }
  // Nothing is shown if the save did not happen or no previewer is set.
  if (result.saved && previewer_) previewer_(this, folder_.path());
}

ReceiptPrintingOptionsPage::ReceiptPrintingOptionsPage(const Business& folder, Prompter& prompter,
                                                       QWidget* parent)
    : OptionsPage(parent), folder_(folder), prompter_(prompter), previewer_(PreviewSampleReceipt) {
  setObjectName("ReceiptPrintingOptionsPage");
  // This page keeps no copy of the opened form: CurrentForm starts from a default form and fills
  // every field from a widget.
  ReceiptPrintingPageForm form = OpenReceiptPrintingPage(folder.path());
  small_receipt_ = new QCheckBox("Print receipts on a receipt roll (small receipt)", this);
  small_receipt_->setChecked(form.small_receipt);
  show_name_ = new QCheckBox("Print the salesperson's name", this);
  show_name_->setChecked(form.show_name);
  paper_width_ = new QComboBox(this);
  for (const PaperWidthChoice& width : kPaperWidths) paper_width_->addItem(width.label);
  paper_width_->setCurrentIndex(form.paper_width);
  margin_sides_ = new QLineEdit(Q(form.margin_sides), this);
  margin_top_bottom_ = new QLineEdit(Q(form.margin_top_bottom), this);
  logo_height_ = new QLineEdit(Q(form.logo_height), this);
  default_printer_ = new QCheckBox("Print to the default printer without asking", this);
  default_printer_->setChecked(form.print_to_default_printer);
  duplication_ = new QCheckBox("Print a second copy marked as the store copy", this);
  duplication_->setChecked(form.receipt_duplication);
  // The store copy can only be chosen while printing to the default printer, the only path where
  // PrintReceipt prints a second copy; the connection below keeps the two in step.
  duplication_->setEnabled(form.print_to_default_printer);
  connect(default_printer_, &QCheckBox::toggled, duplication_, &QWidget::setEnabled);
  // Paper width and margins apply only to roll receipts, so they are enabled only while "small
  // receipt" is checked; the logo height stays enabled because it is for full pages.
  auto roll_enabled = [this](bool on) {
    paper_width_->setEnabled(on);
    margin_sides_->setEnabled(on);
    margin_top_bottom_->setEnabled(on);
  };
  // Applies the stored choice once at start; the connection below then follows later toggles.
  roll_enabled(form.small_receipt);
  connect(small_receipt_, &QCheckBox::toggled, this, roll_enabled);
  controls_[kSmallMarginSidesControl] = margin_sides_;
  controls_[kSmallMarginTopBottomControl] = margin_top_bottom_;
  controls_[kLogoHeightControl] = logo_height_;
  preview_ = new QPushButton("Preview", this);
  connect(preview_, &QPushButton::clicked, this, &ReceiptPrintingOptionsPage::Preview);

  auto* roll = new QGroupBox("Receipt Roll", this);
  auto* roll_form = new QFormLayout(roll);
  roll_form->addRow(small_receipt_);
  roll_form->addRow("Paper Width:", paper_width_);
  roll_form->addRow("Side Margins (inches):", margin_sides_);
  roll_form->addRow("Top and Bottom Margins (inches):", margin_top_bottom_);
  auto* page = new QGroupBox("Receipt", this);
  auto* page_form = new QFormLayout(page);
  page_form->addRow(show_name_);
  page_form->addRow("Logo Height on a Full Page (inches):", logo_height_);
  auto* printing = new QGroupBox("Printing", this);
  auto* printing_layout = new QVBoxLayout(printing);
  printing_layout->addWidget(default_printer_);
  printing_layout->addWidget(duplication_);
  auto* preview_row = new QHBoxLayout;
  preview_row->addStretch();
  preview_row->addWidget(preview_);

  auto* column = new QVBoxLayout(this);
  column->addWidget(roll);
  column->addWidget(page);
  column->addWidget(printing);
  column->addStretch();
  column->addLayout(preview_row);
}

// Disabled widgets are still read, so roll settings, for example, are kept even while roll
// printing is off.
ReceiptPrintingPageForm ReceiptPrintingOptionsPage::CurrentForm() const {
  ReceiptPrintingPageForm form;
  form.small_receipt = small_receipt_->isChecked();
  form.show_name = show_name_->isChecked();
  form.paper_width = paper_width_->currentIndex();
  form.margin_sides = S(margin_sides_->text());
  form.margin_top_bottom = S(margin_top_bottom_->text());
  form.logo_height = S(logo_height_->text());
  form.print_to_default_printer = default_printer_->isChecked();
  form.receipt_duplication = duplication_->isChecked();
  return form;
}

PageSaveResult ReceiptPrintingOptionsPage::Save(Prompter&) {
  return SaveReceiptPrintingPage(folder_.path(), CurrentForm());
}

void ReceiptPrintingOptionsPage::Preview() {
  if (!ConfirmPreviewSave(prompter_)) return;
  PageSaveResult result = Save(prompter_);
  if (result.error) {
    ShowRefusal(*this, prompter_, *result.error);
    return;
  }
  if (result.saved && previewer_) previewer_(this, folder_.path());
}

ReceiptPrinterOptionsPage::ReceiptPrinterOptionsPage(const Business& folder, QWidget* parent)
    : OptionsPage(parent), folder_(folder), form_(OpenReceiptPrinterPage(folder.path())) {
  setObjectName("ReceiptPrinterOptionsPage");
  QStringList kinds;
  // The kind's index in this list is cast straight to PrinterKind in KindChanged, so the labels
  // must stay in the enum's order.
  for (const char* label : kPrinterKindLabels) kinds << label;
  kind_ = Choices(kinds, form_.kind, this);
  queue_ = new QLineEdit(Q(form_.queue), this);
  device_ = new QLineEdit(Q(form_.device), this);
  host_ = new QLineEdit(Q(form_.host), this);
  port_ = new QLineEdit(Q(form_.port), this);
  font_b_ = new QCheckBox("Print in the printer's small font (Font B)", this);
  font_b_->setChecked(form_.font_b);
  drawer_methods_ = new QListWidget(this);
  // One checkable entry per payment method, checked where `opens_drawer` is true for the same
  // index.
  for (size_t i = 0; i < form_.methods.size(); ++i) {
    auto* item = new QListWidgetItem(Q(form_.methods[i]), drawer_methods_);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setCheckState(form_.opens_drawer[i] ? Qt::Checked : Qt::Unchecked);
  }
  drawer_methods_->setMaximumHeight(110);
  pole_device_ = new QLineEdit(Q(form_.pole_device), this);
  pole_device_->setPlaceholderText("/dev/ttyUSB0");
  QStringList bauds;
  for (int baud : kPoleBauds) bauds << QString::number(baud);
  // The baud drop-down's index is what is stored, not the baud number.
  pole_baud_ = Choices(bauds, form_.pole_baud, this);
  pole_welcome_ = new QLineEdit(Q(form_.pole_welcome), this);
  // Limits the welcome line to the pole display's width in characters.
  pole_welcome_->setMaxLength(static_cast<int>(kPoleWidth));
  controls_[kPrinterQueueControl] = queue_;
  controls_[kPrinterDeviceControl] = device_;
  controls_[kPrinterHostControl] = host_;
  controls_[kPrinterPortControl] = port_;
  controls_[kPoleDeviceControl] = pole_device_;
  controls_[kPoleWelcomeControl] = pole_welcome_;

  auto* printer = new QGroupBox("Receipt Printer", this);
  auto* printer_form = new QFormLayout(printer);
  printer_form->addRow("Send Receipts To:", kind_);
  printer_form->addRow("Printer Queue:", queue_);
  printer_form->addRow("Device File:", device_);
  printer_form->addRow("Host:", host_);
  printer_form->addRow("Port:", port_);
  printer_form->addRow(font_b_);
  auto* drawer = new QGroupBox("Cash Drawer", this);
  auto* drawer_layout = new QVBoxLayout(drawer);
  drawer_layout->addWidget(new QLabel("Opens the cash drawer:", drawer));
  drawer_layout->addWidget(drawer_methods_);
  auto* pole = new QGroupBox("Pole Display", this);
  auto* pole_form = new QFormLayout(pole);
  pole_form->addRow("Device File:", pole_device_);
  pole_form->addRow("Baud Rate:", pole_baud_);
  pole_form->addRow("Welcome Line:", pole_welcome_);

  auto* column = new QVBoxLayout(this);
  column->addWidget(printer);
  column->addWidget(drawer);
  column->addWidget(pole);
  column->addStretch();
  connect(kind_, &QComboBox::currentIndexChanged, this, &ReceiptPrinterOptionsPage::KindChanged);
  // Sets the initial enabled state; after this, KindChanged runs on every change of the drop-down.
  KindChanged(form_.kind);
}

// Enables only the fields the chosen destination uses: a network printer, for example, enables
// host, port and the Font B box and disables queue and device. Font B is disabled only for page
// printing.
void ReceiptPrinterOptionsPage::KindChanged(int kind) {
  auto which = static_cast<PrinterKind>(kind);
  queue_->setEnabled(which == PrinterKind::kQueue);
  device_->setEnabled(which == PrinterKind::kDevice);
  host_->setEnabled(which == PrinterKind::kNetwork);
  port_->setEnabled(which == PrinterKind::kNetwork);
  font_b_->setEnabled(which != PrinterKind::kPage);
}

ReceiptPrinterPageForm ReceiptPrinterOptionsPage::CurrentForm() const {
  // Starts from the opened form, so the payment method names and anything else without a widget
  // are kept as loaded.
  ReceiptPrinterPageForm form = form_;
  form.kind = kind_->currentIndex();
  form.queue = S(queue_->text());
  form.device = S(device_->text());
  form.host = S(host_->text());
  form.port = S(port_->text());
  form.font_b = font_b_->isChecked();
  // Bounded by both the list and `opens_drawer`, so a difference in their sizes never indexes past
  // either.
  for (int i = 0; i < drawer_methods_->count() && i < static_cast<int>(form.opens_drawer.size());
       ++i) {
    form.opens_drawer[i] = drawer_methods_->item(i)->checkState() == Qt::Checked;
  }
  form.pole_device = S(pole_device_->text());
  form.pole_baud = pole_baud_->currentIndex();
  form.pole_welcome = S(pole_welcome_->text());
  return form;
}

PageSaveResult ReceiptPrinterOptionsPage::Save(Prompter&) {
  return SaveReceiptPrinterPage(folder_.path(), CurrentForm());
}

void AddReceiptOptionPages(OptionsPageHost& dialog, const Business& folder, Prompter& prompter) {
  // Pages are added in this order; each is parented to the host's page parent. The printer page
  // has no Preview and so takes no prompter.
  dialog.AddPage("Receipt", new ReceiptOptionsPage(folder, prompter, dialog.page_parent()));
  dialog.AddPage("Receipt Printing",
                 new ReceiptPrintingOptionsPage(folder, prompter, dialog.page_parent()));
  dialog.AddPage("Receipt Printer", new ReceiptPrinterOptionsPage(folder, dialog.page_parent()));
}

}  // namespace zentil
