// The "Item" dialog: creates an item ("Create New Item") or edits one ("Edit
// Item"). The checks and the save are the catalogue engine's ItemForm; the
// dialog only copies its fields and shows a refusal at its field. UI thread.
#ifndef ZENTIL_UI_CATALOGUE_ITEM_DIALOG_H_
#define ZENTIL_UI_CATALOGUE_ITEM_DIALOG_H_

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <map>
#include <string>

#include "catalogue/item_forms.h"
#include "money/business.h"
#include "money/tax_settings.h"
#include "ui/catalogue/catalogue_record_dialog.h"

namespace zentil {

class ItemDialog : public CatalogueRecordDialog {
  Q_OBJECT

 public:
  // `code` "" creates a new item.
  ItemDialog(const Business& folder, std::string code, QWidget* parent = nullptr);

  QLineEdit* discount_edit() const { return discount_; }

 private:
  void Save();
  ItemForm CurrentForm() const;

  QLineEdit* discount_;
};

}  // namespace zentil

#endif  // ZENTIL_UI_CATALOGUE_ITEM_DIALOG_H_
