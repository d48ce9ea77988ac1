// The frame the item and coupon dialogs share: the business, the code being
// edited ("" for a new record) and the code the record was saved under, the
// tax settings, the controls both have and the controls a refusal can name.
// UI thread only.
#ifndef ZENTIL_UI_CATALOGUE_CATALOGUE_RECORD_DIALOG_H_
#define ZENTIL_UI_CATALOGUE_CATALOGUE_RECORD_DIALOG_H_

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <map>
#include <string>

#include "money/business.h"
#include "money/tax_settings.h"

namespace zentil {

class CatalogueRecordDialog : public QDialog {
  Q_OBJECT

 public:
  // The code the record was written under, after the dialog was accepted.
  const std::string& saved_code() const { return saved_code_; }

  QLineEdit* code_edit() const { return code_; }
  QLineEdit* description_edit() const { return description_; }
  QLineEdit* value_edit() const { return value_; }
  QComboBox* tax_box() const { return tax_; }
  QPushButton* ok_button() const { return ok_; }

 protected:
  // Titled `new_title` for a new record (`code` ""), `edit_title` otherwise.
  CatalogueRecordDialog(const Business& folder, std::string code, const char* object_name,
                        const char* new_title, const char* edit_title, QWidget* parent);

  const Business& folder_;
  const std::string original_code_;
  std::string saved_code_;
  const TaxSettings taxes_;
  QLineEdit* code_ = nullptr;
  QLineEdit* description_ = nullptr;
  QLineEdit* value_ = nullptr;
  QComboBox* tax_ = nullptr;
  QPushButton* ok_ = nullptr;
  // The control of each form field, for showing a refusal at it.
  std::map<std::string, QWidget*> fields_;
};

}  // namespace zentil

#endif  // ZENTIL_UI_CATALOGUE_CATALOGUE_RECORD_DIALOG_H_
