/*
 * Builds the "Today" panel and keeps it filled from a background computation. SetViewer records
 * the folder and the staff member and starts the minute timer. The Refresh button, the timer and
 * TransactionStored all go through Start, which runs at most one worker thread at a time and sets
 * pending_ for requests that arrive meanwhile. The worker builds a TodayView and posts it back to
 * the UI thread. There generation_ decides whether the result still belongs to the current viewer
 * before Show rebuilds the three figure grids and the two charts. Each worker is joined before the
 * next one starts, and again in the destructor.
 */
#include "ui/shell/today_panel.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "closing/day_close.h"
#include "money/currency_format.h"
#include "platform/clock.h"
#include "today/day_summary.h"
#include "ui/common/qt_text.h"

namespace zentil {
namespace {

// Other tills sharing the folder show within this time.
constexpr int kRefreshMilliseconds = 60 * 1000;

const QColor kBarColour(0x21, 0x5d, 0xc6);
const QColor kTodayColour(0xe0, 0x8a, 0x1e);

// Adds a column to `row` holding a grid above a stretch, so the grid's rows stay at the top when a
// neighbouring column is taller. The grid starts empty and is filled by ShowLines.
QGridLayout* MakeList(QHBoxLayout* row) {
  auto* column = new QVBoxLayout;
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(2);
  column->addLayout(grid);
  column->addStretch(1);
  row->addLayout(column);
  return grid;
}

// The chart starts with no series or axes; ShowChart replaces both on every refresh.
QChartView* MakeChartView(const QString& name, QWidget* parent) {
  auto* chart = new QChart;
  chart->legend()->hide();
  chart->setMargins(QMargins(4, 4, 4, 4));
  chart->setBackgroundRoundness(0);
  auto* view = new QChartView(chart, parent);
  view->setObjectName(name);
  view->setRenderHint(QPainter::Antialiasing);
  view->setMinimumHeight(200);
  return view;
}

}  // namespace

TodayPanel::TodayPanel(QWidget* parent) : QWidget(parent) {
  setObjectName("TodayPanel");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 8, 0, 0);
  auto* heading = new QHBoxLayout;
  title_ = new QLabel("Today", this);
  title_->setObjectName("TodayTitle");
  title_->setStyleSheet("font-size: 13pt; font-weight: bold;");
  auto* refresh = new QPushButton("Refresh", this);
  refresh->setObjectName("TodayRefresh");
  refresh->setToolTip("Compute today's figures again");
  connect(refresh, &QPushButton::clicked, this, &TodayPanel::Refresh);
  heading->addWidget(title_);
  heading->addStretch();
  heading->addWidget(refresh);
  column->addLayout(heading);

  lists_ = new QWidget(this);
  auto* lists = new QHBoxLayout(lists_);
  lists->setContentsMargins(0, 0, 0, 0);
  lists->setSpacing(24);
  // Three grids side by side, in this order: the day's figures, the payments and the best sellers.
  // The trailing stretch keeps them to the left.
  figures_ = MakeList(lists);
  methods_ = MakeList(lists);
  top_items_ = MakeList(lists);
  lists->addStretch();
  column->addWidget(lists_);

  auto* charts = new QHBoxLayout;
  hourly_ = MakeChartView("HourlyChart", this);
  days_ = MakeChartView("DaysChart", this);
  // Widths in proportion to the usual number of bars (ten hours, fourteen
  // days), so both charts' labels fit at the window's first size.
  charts->addWidget(hourly_, 2);
  charts->addWidget(days_, 3);
  column->addLayout(charts, 1);

  // Only SetViewer starts the timer, so the panel stays idle and hidden until someone is logged
  // on.
  timer_ = new QTimer(this);
  connect(timer_, &QTimer::timeout, this, &TodayPanel::Refresh);
  hide();
}

TodayPanel::~TodayPanel() {
  // A worker still running must be joined before the std::thread is destroyed, or the program
  // terminates. Its posted result is later dropped by the QPointer check.
  if (worker_.joinable()) worker_.join();
}

void TodayPanel::SetViewer(const std::string& folder, const StaffActor& actor) {
  folder_ = folder;
  actor_ = actor;
  ++generation_;  // a result computed for the previous viewer is dropped
  pending_ = false;
  // Logging off stops the timer and clears the figures. The generation bump above already discards
  // any result still in flight.
  if (!actor_.logged_on()) {
    timer_->stop();
    view_ = {};
    hide();
    return;
  }
  // Charts are hidden from non-administrators at once, before the first result arrives; Show sets
  // them again from view_.charts.
  const bool charts = actor_.administrator();
  hourly_->setVisible(charts);
  days_->setVisible(charts);
  show();
  timer_->start(kRefreshMilliseconds);
  Refresh();
}

void TodayPanel::Refresh() { Start(); }

// The table and code are not used: any stored transaction triggers a full recomputation.
void TodayPanel::TransactionStored(const std::string&, const std::string&) { Start(); }

void TodayPanel::Start() {
  if (!actor_.logged_on()) return;
  if (running_) {
    // One computation at a time; what arrives meanwhile runs next, together.
    pending_ = true;
    return;
  }
  if (worker_.joinable()) worker_.join();  // finished: it posted its result
  running_ = true;
  // The day is fixed when the computation starts, from the current clock.
  const ReportDay day = ReportDayOf(CurrentClock().Now());
  const std::string folder = folder_;
  // Administrators pass an empty staff key, anyone else their own key.
  const std::string staff = actor_.administrator() ? "" : actor_.key;
  const bool administrator = actor_.administrator();
  const unsigned generation = generation_;
  QPointer<TodayPanel> self(this);
  // The worker reads only these copies and the QPointer, never the panel's members, so a later
  // SetViewer cannot change what it computes.
  worker_ = std::thread([=] {
    const DaySummary summary = BuildDaySummary(folder, day, staff);
    auto view = std::make_shared<TodayView>(
        BuildTodayView(summary, LoadCurrencyFormat(folder), administrator));
    // The drawer since the last close: administrators only, so a cashier
    // counts the drawer without knowing what it should hold.
    if (administrator) {
      // The drawer lines follow the day's figures in the same grid.
      for (auto& line : DrawerFigureLines(Business(folder))) {
        view->figures.push_back(std::move(line));
      }
    }
    // Delivered on the UI thread; dropped if the panel has gone or the
    // viewer changed meanwhile.
    QMetaObject::invokeMethod(
        qApp,
        [self, generation, view] {
          if (!self) return;
          // Cleared even for a stale result, so the next Start can run.
          self->running_ = false;
          // Example: a worker starts with generation 3, then SetViewer raises generation_ to 4.
          // Its Refresh finds running_ set and sets pending_. The stale result is dropped here,
          // and the pending run below computes for the new viewer.
          if (generation == self->generation_) self->Show(view);
          // Any number of requests that arrived during one run collapse into a single new run.
          if (self->pending_) {
            self->pending_ = false;
            self->Start();
          }
        },
        Qt::QueuedConnection);
  });
}

void TodayPanel::ShowLines(QGridLayout* grid, const QString& heading, const FigureLines& lines) {
  // Empties the grid: each taken item's label is deleted, then the layout item itself.
  while (QLayoutItem* item = grid->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  int row = 0;
  // The figures grid passes no heading; an empty list shows neither heading nor rows.
  if (!heading.isEmpty() && !lines.empty()) {
    auto* label = new QLabel(heading, this);
    label->setObjectName("TodayHeading");
    label->setStyleSheet("font-weight: bold;");
    grid->addWidget(label, row++, 0, 1, 2);
  }
  for (const auto& [caption, value] : lines) {
    auto* name = new QLabel(Q(caption), this);
    auto* amount = new QLabel(Q(value), this);
    name->setObjectName("TodayCaption");
    amount->setObjectName("TodayValue");
    amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(name, row, 0);
    grid->addWidget(amount, row, 1);
    ++row;
  }
}

void TodayPanel::Show(std::shared_ptr<TodayView> view) {
  // The shared view is held only by the finished posted call, so its contents are moved, not
  // copied.
  view_ = std::move(*view);
  title_->setText(Q(view_.title));
  ShowLines(figures_, QString(), view_.figures);
  ShowLines(methods_, "Payments", view_.methods);
  ShowLines(top_items_, "Best sellers", view_.top_items);
  hourly_->setVisible(view_.charts);
  days_->setVisible(view_.charts);
  if (view_.charts) {
    ShowChart(hourly_, view_.hourly);
    ShowChart(days_, view_.days);
  }
  emit Shown();
}

void TodayPanel::ShowChart(QChartView* view, const ChartBars& bars) {
  QChart* chart = view->chart();
  // removeAllSeries deletes the old series, but removeAxis leaves each axis alive, so it is
  // deleted explicitly.
  chart->removeAllSeries();
  for (QAbstractAxis* axis : chart->axes()) {
    chart->removeAxis(axis);
    delete axis;
  }
  chart->setTitle(Q(bars.title));
  auto* set = new QBarSet(Q(bars.title));
  set->setColor(kBarColour);
  set->setBorderColor(kBarColour);
  set->setSelectedColor(kTodayColour);
  // Starting both at zero keeps zero inside the value range; for example, values {5, 12} give 0 to
  // 12.
  double low = 0, high = 0;
  for (double value : bars.values) {
    set->append(value);
    low = std::min(low, value);
    high = std::max(high, value);
  }
  // A negative index highlights no bar; the selected bar is drawn in kTodayColour.
  if (bars.highlighted >= 0) set->selectBar(bars.highlighted);
  auto* series = new QBarSeries;
  series->setBarWidth(0.8);
  series->append(set);
  chart->addSeries(series);
  auto* categories = new QBarCategoryAxis;
  QStringList labels;
  for (const std::string& category : bars.categories) labels << Q(category);
  categories->append(labels);
  QFont small = categories->labelsFont();
  // Both axes' labels use 70% of the category axis's default font size.
  small.setPointSizeF(small.pointSizeF() * 0.7);
  categories->setLabelsFont(small);
  chart->addAxis(categories, Qt::AlignBottom);
  series->attachAxis(categories);
  auto* values = new QValueAxis;
  // An empty day still gets a readable scale of whole units.
  values->setRange(low, std::max(high, low + 10));
  values->applyNiceNumbers();
  values->setLabelFormat("%.0f");
  values->setLabelsFont(small);
  chart->addAxis(values, Qt::AlignLeft);
  series->attachAxis(values);
}

}  // namespace zentil
