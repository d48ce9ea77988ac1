/*
 * Runs a work function on a worker thread while the calling UI thread keeps a modal progress
 * dialog responsive by polling events until the work ends. Both functions share their locals with
 * the worker by reference, so they join it before returning. The counted form adds a timer that
 * reads the ProgressCount atomics the worker stores into and moves the bar and label to match.
 */
#include "ui/common/progress_runner.h"

#include <QApplication>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <thread>

namespace zentil {

void RunWithProgress(QWidget* parent, const QString& title, const QString& text,
                     const std::function<void(const std::atomic<bool>& cancel)>& work) {
  // A range of 0 to 0 shows a busy bar with no position.
  QProgressDialog progress(text, "Cancel", 0, 0, parent);
  progress.setObjectName("ProgressWindow");
  progress.setWindowTitle(title);
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(0);
  std::atomic<bool> cancel(false);
  std::atomic<bool> done(false);
  std::thread worker([&] {
    work(cancel);
    done = true;
  });
  // Cancel only raises the flag; the loop keeps waiting until the work itself returns.
  QObject::connect(&progress, &QProgressDialog::canceled, [&] { cancel = true; });
  progress.show();
  // The work never touches widgets; this thread keeps the windows alive.
  while (!done) {
    // Up to 50 ms of events per pass, then a 10 ms sleep so the loop does not spin.
    QApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!done) QThread::msleep(10);
  }
  worker.join();
  progress.close();
}

void RunWithCountedProgress(
    QWidget* parent, const QString& title, const QString& text,
    const std::function<QString(long long done, long long total)>& label, const QString& final_text,
    const std::function<void(const std::atomic<bool>& cancel, ProgressCount& count)>& work) {
  QProgressDialog progress(text, "Cancel", 0, 0, parent);
  progress.setObjectName("ProgressWindow");
  progress.setWindowTitle(title);
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(0);
  progress.setMinimumWidth(360);
  // The dialog and its final text stay visible after the bar reaches its end, until close.
  progress.setAutoClose(false);
  progress.setAutoReset(false);
  std::atomic<bool> cancel(false);
  std::atomic<bool> done(false);
  ProgressCount count;
  std::thread worker([&] {
    work(cancel, count);
    done = true;
  });
  QObject::connect(&progress, &QProgressDialog::canceled, [&] { cancel = true; });
  // The worker only stores numbers; the bar and label follow them here.
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, &progress, [&] {
    const long long total = count.total.load(std::memory_order_relaxed);
    const long long at = count.done.load(std::memory_order_relaxed);
    // Until the work reports a total, the bar stays busy.
    if (total <= 0) return;
    // Per mille, so counts beyond int range still fit the bar.
    progress.setRange(0, 1000);
    // Three of eight done sets 375; a done count above the total is clamped to 1000.
    progress.setValue(static_cast<int>(std::min(at, total) * 1000 / total));
    progress.setLabelText(label(at, total));
  });
  tick.start(50);
  progress.show();
  while (!done) {
    QApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!done) QThread::msleep(10);
  }
  worker.join();
  tick.stop();
  progress.setRange(0, 1);
  progress.setValue(1);
  progress.setLabelText(final_text);
  // Paints the final text before the dialog closes.
  QApplication::processEvents();
  progress.close();
}

}  // namespace zentil
