// The options dialog's receipt pages: "Receipt" (captions, notes, footer) and
// "Receipt Printing" (roll paper, margins, logo height, default printer and
// store copy), each with a preview of a sample receipt. UI thread only.
#ifndef ZENTIL_UI_RECEIPTS_RECEIPT_OPTION_PAGES_H_
#define ZENTIL_UI_RECEIPTS_RECEIPT_OPTION_PAGES_H_

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <functional>

#include "money/business.h"
#include "printers/escpos_settings.h"
#include "receipts/receipt_options.h"
#include "ui/common/options_page.h"

namespace zentil {

// Shows the sample receipt; replaced in tests and screenshots.
using SamplePreviewer = std::function<void(QWidget* parent, const std::string& folder)>;

class ReceiptOptionsPage : public OptionsPage {
  Q_OBJECT

 public:
  ReceiptOptionsPage(const Business& folder, Prompter& prompter, QWidget* parent = nullptr);
  PageSaveResult Save(Prompter& prompter) override;

  QListWidget* captions() const { return captions_; }
  QLineEdit* caption_text() const { return caption_text_; }
  QPlainTextEdit* notes() const { return notes_; }
  QPlainTextEdit* footer() const { return footer_; }
  QPushButton* preview() const { return preview_; }

 private:
  ReceiptPageForm CurrentForm();
  void Preview();

  const Business& folder_;
  Prompter& prompter_;
  ReceiptPageForm form_;
  int shown_caption_ = 0;
  QListWidget* captions_;
  QLineEdit* caption_text_;
  QPlainTextEdit* notes_;
  QComboBox* notes_align_;
  QComboBox* notes_size_;
  QPlainTextEdit* footer_;
  QComboBox* footer_align_;
  QComboBox* footer_size_;
  QPushButton* preview_;
  SamplePreviewer previewer_;
};

class ReceiptPrintingOptionsPage : public OptionsPage {
  Q_OBJECT

 public:
  ReceiptPrintingOptionsPage(const Business& folder, Prompter& prompter, QWidget* parent = nullptr);
  PageSaveResult Save(Prompter& prompter) override;

  QCheckBox* small_receipt() const { return small_receipt_; }
  QComboBox* paper_width() const { return paper_width_; }
  QLineEdit* margin_sides() const { return margin_sides_; }
  QLineEdit* margin_top_bottom() const { return margin_top_bottom_; }
  QLineEdit* logo_height() const { return logo_height_; }
  QCheckBox* default_printer() const { return default_printer_; }
  QCheckBox* duplication() const { return duplication_; }
  QPushButton* preview() const { return preview_; }

 private:
  ReceiptPrintingPageForm CurrentForm() const;
  void Preview();

  const Business& folder_;
  Prompter& prompter_;
  QCheckBox* small_receipt_;
  QCheckBox* show_name_;
  QComboBox* paper_width_;
  QLineEdit* margin_sides_;
  QLineEdit* margin_top_bottom_;
  QLineEdit* logo_height_;
  QCheckBox* default_printer_;
  QCheckBox* duplication_;
  QPushButton* preview_;
  SamplePreviewer previewer_;
};

// "Receipt Printer": where receipts go when they are not printed on pages,
// the printer font, the payment methods that open the cash drawer, and the
// pole display.
class ReceiptPrinterOptionsPage : public OptionsPage {
  Q_OBJECT

 public:
  ReceiptPrinterOptionsPage(const Business& folder, QWidget* parent = nullptr);
  PageSaveResult Save(Prompter& prompter) override;

  QComboBox* kind() const { return kind_; }
  QLineEdit* queue() const { return queue_; }
  QLineEdit* device() const { return device_; }
  QLineEdit* host() const { return host_; }
  QLineEdit* port() const { return port_; }
  QListWidget* drawer_methods() const { return drawer_methods_; }
  QLineEdit* pole_device() const { return pole_device_; }
  QLineEdit* pole_welcome() const { return pole_welcome_; }

 private:
  ReceiptPrinterPageForm CurrentForm() const;
  void KindChanged(int kind);

  const Business& folder_;
  ReceiptPrinterPageForm form_;
  QComboBox* kind_;
  QLineEdit* queue_;
  QLineEdit* device_;
  QLineEdit* host_;
  QLineEdit* port_;
  QCheckBox* font_b_;
  QListWidget* drawer_methods_;
  QLineEdit* pole_device_;
  QComboBox* pole_baud_;
  QLineEdit* pole_welcome_;
};

// Adds the three receipt pages to the options dialog.
void AddReceiptOptionPages(OptionsPageHost& dialog, const Business& folder, Prompter& prompter);

}  // namespace zentil

#endif  // ZENTIL_UI_RECEIPTS_RECEIPT_OPTION_PAGES_H_
