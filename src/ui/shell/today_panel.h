// The main window's "Today" panel under the caption: the day's figures and,
// for administrators, a chart of the takings per hour and one of the last
// fourteen days. Figures are computed on a worker thread, so a refresh never
// holds up the window; they are refreshed every minute (other tills sharing
// the folder), after each sale or refund this program stores, and on demand.
// UI thread only.
#ifndef ZENTIL_UI_SHELL_TODAY_PANEL_H_
#define ZENTIL_UI_SHELL_TODAY_PANEL_H_

#include <QChart>
#include <QChartView>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "people/privileges.h"
#include "today/today_view.h"

namespace zentil {

class TodayPanel : public QWidget {
  Q_OBJECT

 public:
  explicit TodayPanel(QWidget* parent = nullptr);
  ~TodayPanel() override;

  // The business and who is logged on; with nobody logged on the panel hides.
  // Starts a refresh.
  void SetViewer(const std::string& folder, const StaffActor& actor);
  // Computes the figures again, with other tills' changes (found from the
  // tables' change logs, so the cost follows the fortnight shown).
  void Refresh();
  // This program stored (or replaced) `code` in the table folder `table`.
  void TransactionStored(const std::string& table, const std::string& code);

  // For tests and screenshots.
  const TodayView& view() const { return view_; }
  QChart* hourly_chart() const { return hourly_->chart(); }
  QChart* days_chart() const { return days_->chart(); }
  bool busy() const { return running_; }

 signals:
  // A refresh finished and its figures are shown.
  void Shown();

 private:
  void Start();
  void Show(std::shared_ptr<TodayView> view);
  // The lines under `heading` (none without lines).
  void ShowLines(QGridLayout* grid, const QString& heading, const FigureLines& lines);
  static void ShowChart(QChartView* view, const ChartBars& bars);

  std::string folder_;
  StaffActor actor_;
  TodayView view_;
  bool running_ = false;
  bool pending_ = false;
  unsigned generation_ = 0;
  std::thread worker_;

  QLabel* title_ = nullptr;
  QGridLayout* figures_ = nullptr;
  QGridLayout* methods_ = nullptr;
  QGridLayout* top_items_ = nullptr;
  QWidget* lists_ = nullptr;
  QChartView* hourly_ = nullptr;
  QChartView* days_ = nullptr;
  QTimer* timer_ = nullptr;
};

}  // namespace zentil

#endif  // ZENTIL_UI_SHELL_TODAY_PANEL_H_
