/*
 * Lets the user pick a report period and the refunds flag, starting from what PeriodMemory offers
 * for today. Choosing a preset recomputes both dates from the preset, today's date and the dates
 * on screen. On OK the engine's CheckPeriodChoice decides. Only a choice it accepts is kept in
 * choice_ and remembered.
 */
#include "ui/reports/period_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>

#include "platform/clock.h"
#include "ui/common/qt_text.h"

namespace zentil {

namespace {

// Converts between the engine's ReportDay and QDate field by field: year, month and day, with no
// time part.
QDate ToQDate(const ReportDay& d) { return QDate(d.year, d.month, d.day); }
ReportDay FromQDate(const QDate& d) { return ReportDay{d.year(), d.month(), d.day()}; }

}  // namespace

PeriodDialog::PeriodDialog(Prompter& prompter, PeriodMemory& memory, QWidget* parent)
    : QDialog(parent), prompter_(prompter), memory_(memory) {
  setWindowTitle("Report Period");
  auto* form = new QFormLayout(this);
  presets_ = new QComboBox(this);
  presets_->setObjectName("Presets");
  for (const std::string& name : PeriodPresetNames()) presets_->addItem(Q(name));
  start_ = new QDateEdit(this);
  start_->setObjectName("StartDate");
  end_ = new QDateEdit(this);
  end_->setObjectName("EndDate");
  for (QDateEdit* edit : {start_, end_}) {
    edit->setCalendarPopup(true);
    edit->setDisplayFormat("yyyy-MM-dd");
  }
  refunds_ = new QCheckBox("Refunds", this);
  refunds_->setObjectName("Refunds");
  form->addRow("Period:", presets_);
  form->addRow("Start date:", start_);
  form->addRow("End date:", end_);
  form->addRow("", refunds_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  form->addRow(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &PeriodDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  // The remembered choice is applied before the preset list is connected. In any case, activated
  // fires only when the user picks an entry.
  const PeriodChoice remembered = memory_.Offer(ReportDayOf(CurrentClock().Now()));
  start_->setDate(ToQDate(remembered.period.start));
  end_->setDate(ToQDate(remembered.period.end));
  refunds_->setChecked(remembered.refunds);
  connect(presets_, &QComboBox::activated, this, &PeriodDialog::ApplyPreset);
}

void PeriodDialog::ApplyPreset(int index) {
  // The combo index is cast straight to PeriodPreset, so the order of PeriodPresetNames must match
  // the enum. The dates on screen are passed in for presets that work from the current period.
  const ReportPeriod current{FromQDate(start_->date()), FromQDate(end_->date())};
  const ReportPeriod p =
      PresetPeriod(static_cast<PeriodPreset>(index), ReportDayOf(CurrentClock().Now()), current);
  start_->setDate(ToQDate(p.start));
  end_->setDate(ToQDate(p.end));
}

void PeriodDialog::accept() {
  PeriodChoice choice{{FromQDate(start_->date()), FromQDate(end_->date())}, refunds_->isChecked()};
  // A refusal shows a warning and leaves choice_ and the memory unchanged.
  if (const auto refusal = CheckPeriodChoice(choice)) {
    prompter_.Tell(refusal->title, refusal->message, PromptIcon::kWarning);
    return;  // the dialog stays open
  }
  choice_ = choice;
  memory_.Remember(choice);
  QDialog::accept();
}

}  // namespace zentil
