// The period row of the transaction lists and the browse window: the period
// choice and the two date pickers, bound to the stored filter of the engine.
// UI thread.
#ifndef ZENTIL_UI_SALES_PERIOD_PICKER_H_
#define ZENTIL_UI_SALES_PERIOD_PICKER_H_

#include <QComboBox>
#include <QDateEdit>
#include <QWidget>
#include <string>

#include "sales/transaction_list.h"

namespace zentil {

class PeriodPicker : public QWidget {
  Q_OBJECT

 public:
  // Shows the filter stored in the business `folder`.
  explicit PeriodPicker(const std::string& folder, QWidget* parent = nullptr);

  const ListFilter& filter() const { return filter_; }
  QComboBox* period_box() const { return period_; }
  QDateEdit* start_edit() const { return start_; }
  QDateEdit* end_edit() const { return end_; }

 signals:
  // The period or a date changed (and was stored).
  void Changed();

 private:
  void Show(const ListFilter& filter);
  void PickersChanged();

  std::string folder_;
  ListFilter filter_;
  QComboBox* period_;
  QDateEdit* start_;
  QDateEdit* end_;
  bool showing_ = false;
};

}  // namespace zentil

#endif  // ZENTIL_UI_SALES_PERIOD_PICKER_H_
