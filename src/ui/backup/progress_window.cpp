#include "ui/backup/progress_window.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>
#include <atomic>
#include <thread>

namespace zentil {

void RunWithProgress(QWidget* parent, const QString& title,
                     const std::function<void(const CopyProgress&)>& work) {
  QProgressDialog window(parent);
  window.setObjectName("CopyProgress");
  window.setWindowTitle(title);
  window.setLabelText(title + "...");
  window.setCancelButton(nullptr);
  window.setMinimumDuration(0);
  window.setWindowModality(Qt::WindowModal);
  window.setMinimumWidth(360);
  window.setRange(0, 0);
  window.show();

  // The worker only stores numbers; the window reads them on a timer, so no
  // widget is touched from the worker.
  std::atomic<long long> done{0};
  std::atomic<long long> total{0};
  std::atomic<bool> finished{false};
  QEventLoop loop;
  std::thread worker([&] {
    work([&](long long files_done, long long files_total) {
      total.store(files_total, std::memory_order_relaxed);
      done.store(files_done, std::memory_order_relaxed);
    });
    finished.store(true);
  });
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, &window, [&] {
    const long long all = total.load(std::memory_order_relaxed);
    if (all > 0) {
      // Per mille, so a count beyond int range still fits the bar.
      window.setRange(0, 1000);
      window.setValue(static_cast<int>(done.load(std::memory_order_relaxed) * 1000 / all));
      window.setLabelText(QString("%1... %2 of %3 files")
                              .arg(title)
                              .arg(done.load(std::memory_order_relaxed))
                              .arg(all));
    }
    if (finished.load()) loop.quit();
  });
  tick.start(50);
  loop.exec();
  worker.join();
  window.hide();
}

}  // namespace zentil
