// `ManualItemDialog` ("Manual Item Entry"): an item typed in at the till that
// need not be in the catalogue, with the "Add this item permanently to Items
// List" box. "Enter Item" copies the fields into a ManualItemForm and hands it
// to the caller's engine call (the sales screen or the refunds window); a
// FieldError that comes back is shown at its field. UI thread.
#ifndef ZENTIL_UI_SALES_MANUAL_ITEM_DIALOG_H_
#define ZENTIL_UI_SALES_MANUAL_ITEM_DIALOG_H_

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "catalogue/item_forms.h"
#include "money/business.h"
#include "platform/field_error.h"

namespace zentil {

class ManualItemDialog : public QDialog {
  Q_OBJECT

 public:
  using Submit = std::function<std::optional<FieldError>(const ManualItemForm&)>;

  // `initial` gives the starting fields (quantity 1, value and discount
  // empty, tax code 0) and whether the box is offered.
  ManualItemDialog(const Business& folder, const ManualItemForm& initial, Submit submit,
                   QWidget* parent = nullptr);

  ManualItemForm CurrentForm() const;
  // "Enter Item".
  void TrySubmit();

  QLineEdit* quantity_edit() const { return quantity_; }
  QLineEdit* code_edit() const { return code_; }
  QLineEdit* description_edit() const { return description_; }
  QLineEdit* value_edit() const { return value_; }
  QLineEdit* discount_edit() const { return discount_; }
  QComboBox* tax_box() const { return tax_; }
  QCheckBox* add_box() const { return add_; }
  QPushButton* enter_button() const { return enter_; }

 private:
  Submit submit_;
  bool add_offered_;
  QLineEdit* quantity_;
  QLineEdit* code_;
  QLineEdit* description_;
  QLineEdit* value_;
  QLineEdit* discount_;
  QComboBox* tax_;
  QCheckBox* add_;
  QPushButton* enter_;
  std::map<std::string, QWidget*> fields_;
};

}  // namespace zentil

#endif  // ZENTIL_UI_SALES_MANUAL_ITEM_DIALOG_H_
