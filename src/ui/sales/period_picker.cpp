/*
 * Shows and edits the stored list filter of one business folder as a row holding a period combo
 * box and a "From"/"To" pair of date pickers. The constructor loads the filter with LoadListFilter
 * for today and shows it. Picking a period goes through ChoosePeriod, and editing a date goes
 * through ChangePickers. Either way the result is shown back and Changed is emitted. Show raises
 * showing_ while it writes the widgets, so its own date changes are not taken as user edits.
 */
#include "ui/sales/period_picker.h"

#include <QHBoxLayout>
#include <QLabel>

#include "platform/clock.h"
#include "ui/common/qt_text.h"

namespace zentil {
namespace {

QDate ToQDate(const Day& day) { return QDate(day.year, day.month, day.day); }
Day FromQDate(const QDate& date) { return {date.year(), date.month(), date.day()}; }
Day Today() { return DayOf(CurrentClock().Now()); }

}  // namespace

PeriodPicker::PeriodPicker(const std::string& folder, QWidget* parent)
    : QWidget(parent), folder_(folder) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  auto* label = new QLabel("Period:", this);
  period_ = new QComboBox(this);
  period_->setObjectName("period");
  for (const std::string& caption : PeriodCaptions()) period_->addItem(Q(caption));
  label->setBuddy(period_);
  start_ = new QDateEdit(this);
  start_->setObjectName("start");
  end_ = new QDateEdit(this);
  end_->setObjectName("end");
  for (QDateEdit* edit : {start_, end_}) {
    edit->setCalendarPopup(true);
    edit->setDisplayFormat("yyyy-MM-dd");
  }
  row->addWidget(label);
  row->addWidget(period_);
  row->addSpacing(12);
  row->addWidget(new QLabel("From:", this));
  row->addWidget(start_);
  row->addWidget(new QLabel("To:", this));
  row->addWidget(end_);
  row->addStretch(1);

  // The dateChanged connections are made after this call, so the first fill neither stores
  // anything nor emits Changed.
  Show(LoadListFilter(folder_, Today()));
  // activated fires only when the user picks an entry, not on setCurrentIndex in Show, so a
  // programmatic change never re-stores the period.
  connect(period_, &QComboBox::activated, this, [this](int index) {
    Show(ChoosePeriod(folder_, index, Today()));
    emit Changed();
  });
  connect(start_, &QDateEdit::dateChanged, this, [this] { PickersChanged(); });
  connect(end_, &QDateEdit::dateChanged, this, [this] { PickersChanged(); });
}

void PeriodPicker::Show(const ListFilter& filter) {
  filter_ = filter;
  // Setting start_ emits dateChanged while end_ still holds the old date. Without this guard,
  // PickersChanged would store that half-updated range and call Show again from inside Show.
  showing_ = true;
  period_->setCurrentIndex(filter.period);
  start_->setDate(ToQDate(filter.start));
  end_->setDate(ToQDate(filter.end));
  showing_ = false;
}

void PeriodPicker::PickersChanged() {
  // Both pickers are read together, so a single edit stores the range as the two pickers show it.
  if (showing_) return;
  Show(ChangePickers(folder_, FromQDate(start_->date()), FromQDate(end_->date())));
  emit Changed();
}

}  // namespace zentil
