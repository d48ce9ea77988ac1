#include "ui/common/progress_runner.h"

#include <QApplication>
#include <QProgressDialog>
#include <QThread>
#include <thread>

namespace zentil {

void RunWithProgress(QWidget* parent, const QString& title, const QString& text,
                     const std::function<void(const std::atomic<bool>& cancel)>& work) {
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
  QObject::connect(&progress, &QProgressDialog::canceled, [&] { cancel = true; });
  progress.show();
  // The work never touches widgets; this thread keeps the windows alive.
  while (!done) {
    QApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!done) QThread::msleep(10);
  }
  worker.join();
  progress.close();
}

}  // namespace zentil
