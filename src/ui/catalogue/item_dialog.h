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
#include "money/data_folder.h"
#include "money/tax_settings.h"

namespace zentil {

class ItemDialog : public QDialog {
  Q_OBJECT

 public:
  // `code` "" creates a new item.
  ItemDialog(const DataFolder& folder, std::string code, QWidget* parent = nullptr);

  // The code the record was written under, after the dialog was accepted.
  const std::string& saved_code() const { return saved_code_; }

  QLineEdit* code_edit() const { return code_; }
  QLineEdit* description_edit() const { return description_; }
  QLineEdit* value_edit() const { return value_; }
  QLineEdit* discount_edit() const { return discount_; }
  QComboBox* tax_box() const { return tax_; }
  QPushButton* ok_button() const { return ok_; }

 private:
  void Save();
  ItemForm CurrentForm() const;

  const DataFolder& folder_;
  std::string original_code_;
  std::string saved_code_;
  TaxSettings taxes_;
  QLineEdit* code_;
  QLineEdit* description_;
  QLineEdit* value_;
  QLineEdit* discount_;
  QComboBox* tax_;
  QPushButton* ok_;
  std::map<std::string, QWidget*> fields_;
};

}  // namespace zentil

#endif  // ZENTIL_UI_CATALOGUE_ITEM_DIALOG_H_
