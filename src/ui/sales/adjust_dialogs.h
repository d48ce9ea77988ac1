// The small dialogs of the sales screen that change one row or the sale:
// "Adjust Quantity", "Adjust Discount", "Adjust Price" and "Shipping". Each
// copies its fields into one engine call and shows the FieldError that comes
// back as a balloon at its field; it closes when the call succeeds. UI thread.
#ifndef ZENTIL_UI_SALES_ADJUST_DIALOGS_H_
#define ZENTIL_UI_SALES_ADJUST_DIALOGS_H_

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <optional>
#include <string>

#include "platform/field_error.h"
#include "sales/sale_screen.h"

namespace zentil {

class SaleValueDialog : public QDialog {
  Q_OBJECT

 public:
  // The engine call on OK: (description, value) -> nullopt when it was done.
  using Submit = std::function<std::optional<FieldError>(const std::string&, const std::string&)>;

  struct Setup {
    QString title;
    bool with_description = false;
    std::string description;
    QString value_label;
    std::string value_text;
    QString value_hint;
    std::string value_field;  // the FieldError field of the value box
  };
  SaleValueDialog(const Setup& setup, Submit submit, QWidget* parent = nullptr);

  QLineEdit* description_edit() const { return description_; }  // nullptr without one
  QLineEdit* value_edit() const { return value_; }
  QPushButton* ok_button() const { return ok_; }

  // OK: the engine call; stays open on a refusal.
  void TrySubmit();

 private:
  Submit submit_;
  std::string value_field_;
  QLineEdit* description_ = nullptr;
  QLineEdit* value_;
  QPushButton* ok_;
};

// The dialogs for a row of `screen` (the caller has run BeginAdjust) and for
// the shipping amount.
SaleValueDialog* MakeAdjustDialog(SaleScreen& screen, AdjustKind kind, size_t row,
                                  const AdjustValues& values, QWidget* parent);
SaleValueDialog* MakeShippingDialog(SaleScreen& screen, QWidget* parent);

}  // namespace zentil

#endif  // ZENTIL_UI_SALES_ADJUST_DIALOGS_H_
