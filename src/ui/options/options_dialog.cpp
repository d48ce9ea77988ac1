/*
 * Holds the options tabs. Each page passed to AddPage becomes a tab and is saved in insertion
 * order by SaveAll when OK is pressed. The dialog accepts only after every page has saved. done
 * reloads the business settings and emits SettingsReloaded however the dialog closes.
 */
#include "ui/options/options_dialog.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

#include "ui/common/balloon.h"
#include "ui/common/qt_text.h"
#include "ui/options/gateway_options_page.h"
#include "ui/options/link_options_page.h"

namespace zentil {
OptionsDialog::OptionsDialog(Business& folder, Prompter& prompter, QWidget* parent)
    : QDialog(parent), folder_(folder), prompter_(prompter) {
  setObjectName("OptionsDialog");
  setWindowTitle("Options");
  tabs_ = new QTabWidget(this);
  regional_ = new RegionalOptionsPage(folder_, tabs_);
  taxes_ = new TaxesOptionsPage(folder_, tabs_);
  transaction_ = new TransactionOptionsPage(folder_, tabs_);
  AddPage("Regional", regional_);
  AddPage("Taxes", taxes_);
  AddPage("Transaction", transaction_);
  AddPage("Credit Card Gateway", new GatewayOptionsPage(folder_, prompter_, tabs_));
  // These two pages are kept only in pages_ and the tab widget, not in members of their own.
  AddPage("Inventory Link", new LinkOptionsPage(folder_, prompter_, tabs_));

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  // OK runs SaveAll instead of accept, so the dialog closes only after every page has saved.
  connect(buttons, &QDialogButtonBox::accepted, this, &OptionsDialog::SaveAll);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* column = new QVBoxLayout(this);
  column->addWidget(tabs_, 1);
  column->addWidget(buttons);
  resize(720, 520);
}

void OptionsDialog::AddPage(const QString& title, OptionsPage* page) {
  tabs_->addTab(page, title);
  pages_.push_back(page);
}

// Pages are saved in order; a refusal or a "Cancel" in a question keeps the
// dialog open on that page (what was stored before it stays stored).
void OptionsDialog::SaveAll() {
  for (OptionsPage* page : pages_) {
    const PageSaveResult result = page->Save(prompter_);
    if (result.saved) continue;
    tabs_->setCurrentWidget(page);
    if (result.error) {
      QWidget* control = page->Control(result.error->field);
      if (result.error->title.empty()) {
        // An untitled error is shown beside its control rather than as a prompt.
        ShowFieldError(*result.error, {}, control);
      } else {
        prompter_.Tell(result.error->title, result.error->message, PromptIcon::kWarning);
        control->setFocus();
      }
    }
    return;
  }
  accept();
}

// Runs for both OK and Cancel, so settings are reloaded even after a cancel that followed a
// partial save.
void OptionsDialog::done(int result) {
  QDialog::done(result);
  folder_.ReloadSettings();
  emit SettingsReloaded();
}

}  // namespace zentil
