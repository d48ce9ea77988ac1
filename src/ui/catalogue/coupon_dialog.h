// The "Coupon" dialog: creates a coupon ("Create New Coupon") or edits one
// ("Edit Coupon"): an amount coupon with its tax group and example text, or a
// percentage coupon. Checks and save are the engine's CouponForm. UI thread.
#ifndef ZENTIL_UI_CATALOGUE_COUPON_DIALOG_H_
#define ZENTIL_UI_CATALOGUE_COUPON_DIALOG_H_

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <map>
#include <string>

#include "catalogue/item_forms.h"
#include "money/business.h"
#include "money/tax_settings.h"
#include "ui/catalogue/catalogue_record_dialog.h"

namespace zentil {

class CouponDialog : public CatalogueRecordDialog {
  Q_OBJECT

 public:
  // `code` "" creates a new coupon.
  CouponDialog(const Business& folder, std::string code, QWidget* parent = nullptr);

  QDateEdit* expiry_edit() const { return expiry_; }
  QCheckBox* percentage_box() const { return percentage_; }
  QLabel* example_label() const { return example_; }
  QLineEdit* percent_edit() const { return percent_; }

 private:
  // The parts of the dialog, top to bottom.
  QLayout* BuildDetailsForm();
  QWidget* BuildPriceGroup(const CurrencyFormat& format);
  QWidget* BuildPercentGroup();
  QWidget* BuildButtons();
  void Save();
  void KindChanged();
  void TaxChanged();
  // The coupon tax box index of the engine form ("All" is index 0).
  int FormTaxIndex() const;

  QDateEdit* expiry_;
  QCheckBox* percentage_;
  QGroupBox* price_group_;
  QLabel* example_;
  QGroupBox* percent_group_;
  QLineEdit* percent_;
};

}  // namespace zentil

#endif  // ZENTIL_UI_CATALOGUE_COUPON_DIALOG_H_
