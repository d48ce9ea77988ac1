// The options dialog ("&Options..." in the Tools menu): the "Regional",
// "Taxes" and "Transaction" pages. "OK" saves the pages in order and stays
// open at the first refusal; when the dialog closes the business's settings
// are reloaded so that every window formats with the new values. UI thread.
#ifndef ZENTIL_UI_OPTIONS_OPTIONS_DIALOG_H_
#define ZENTIL_UI_OPTIONS_OPTIONS_DIALOG_H_

#include <QDialog>
#include <QPushButton>
#include <QTabWidget>
#include <vector>

#include "money/business.h"
#include "platform/prompter.h"
#include "ui/options/options_pages.h"

namespace zentil {

class OptionsDialog : public QDialog, public OptionsPageHost {
  Q_OBJECT

 public:
  OptionsDialog(Business& folder, Prompter& prompter, QWidget* parent = nullptr);

  // Adds a page after the built-in ones (the dialog owns it).
  void AddPage(const QString& title, OptionsPage* page) override;
  QWidget* page_parent() const override { return tabs_; }

  RegionalOptionsPage* regional_page() const { return regional_; }
  TaxesOptionsPage* taxes_page() const { return taxes_; }
  TransactionOptionsPage* transaction_page() const { return transaction_; }
  QTabWidget* tabs() const { return tabs_; }
  QPushButton* ok_button() const { return ok_; }

  void done(int result) override;

 signals:
  // The settings were reloaded after the dialog closed; windows redraw.
  void SettingsReloaded();

 private:
  void SaveAll();

  Business& folder_;
  Prompter& prompter_;
  QTabWidget* tabs_;
  RegionalOptionsPage* regional_;
  TaxesOptionsPage* taxes_;
  TransactionOptionsPage* transaction_;
  std::vector<OptionsPage*> pages_;
  QPushButton* ok_;
};

}  // namespace zentil

#endif  // ZENTIL_UI_OPTIONS_OPTIONS_DIALOG_H_
