// The period dialog of the reports: a preset list, start and end dates and a
// refunds check box; the choice is checked by the engine and remembered in the
// caller's PeriodMemory.
// UI thread only.
#ifndef ZENTIL_UI_REPORTS_PERIOD_DIALOG_H_
#define ZENTIL_UI_REPORTS_PERIOD_DIALOG_H_

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>

#include "platform/prompter.h"
#include "reports/report_period.h"

namespace zentil {

class PeriodDialog : public QDialog {
  Q_OBJECT

 public:
  PeriodDialog(Prompter& prompter, PeriodMemory& memory, QWidget* parent = nullptr);
  // The accepted choice.
  const PeriodChoice& choice() const { return choice_; }

  QComboBox* presets() const { return presets_; }
  QDateEdit* start() const { return start_; }
  QDateEdit* end() const { return end_; }
  QCheckBox* refunds() const { return refunds_; }

  void accept() override;

 private:
  void ApplyPreset(int index);

  Prompter& prompter_;
  PeriodMemory& memory_;
  PeriodChoice choice_;
  QComboBox* presets_;
  QDateEdit* start_;
  QDateEdit* end_;
  QCheckBox* refunds_;
};

}  // namespace zentil

#endif  // ZENTIL_UI_REPORTS_PERIOD_DIALOG_H_
