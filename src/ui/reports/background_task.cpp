/*
 * Runs a piece of work on its own thread while a modal window with a busy bar stays responsive.
 * The work reports text through a MailProgress, which this file turns into label updates on the
 * user-interface thread. A local event loop runs until the worker posts its end; the window then
 * either closes or waits for the user to close it.
 */
#include "ui/reports/background_task.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <thread>

#include "ui/common/qt_text.h"

namespace zentil {

namespace {

// Hands each progress text to the label on the user-interface thread.
class LabelProgress : public MailProgress {
 public:
  explicit LabelProgress(QLabel* label) : label_(label) {}
  void Show(const std::string& text) override {
    QPointer<QLabel> label = label_;
    const QString shown = Q(text);
    QMetaObject::invokeMethod(
        label_,
        [label, shown] {
          // The label may be gone by the time the queued call runs; the QPointer then reads null
          // and the text is dropped.
          if (label) label->setText(shown);
        },
        Qt::QueuedConnection);
  }

 private:
  QLabel* label_;
};

}  // namespace

void RunInBackground(QWidget* parent, const QString& title, const QString& text,
                     const std::function<void(MailProgress& progress)>& work, bool keep_open) {
  QDialog window(parent);
  window.setWindowTitle(title);
  window.setModal(true);
  auto* layout = new QVBoxLayout(&window);
  auto* label = new QLabel(text, &window);
  label->setWordWrap(true);
  label->setMinimumWidth(360);
  auto* bar = new QProgressBar(&window);
  // A range of 0 to 0 makes the bar a busy indicator with no percentage.
  bar->setRange(0, 0);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &window);
  // Close stays disabled until the work ends, so the window cannot be dismissed midway.
  buttons->setEnabled(false);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &window, &QDialog::reject);
  layout->addWidget(label);
  layout->addWidget(bar);
  layout->addWidget(buttons);
  window.show();

  QEventLoop loop;
  LabelProgress progress(label);
  std::thread worker([&] {
    work(progress);
    QMetaObject::invokeMethod(
        &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
  });
  // User input is excluded, so clicks and keys wait, but painting and the queued label texts are
  // still handled until the worker posts its quit.
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  // By now the worker has finished the work and posted the quit, so the join returns almost at
  // once.
  worker.join();
  QCoreApplication::processEvents();  // the last texts
  if (keep_open) {
    // A full bar shows the work is done; the window then stays open until the user closes it.
    bar->setRange(0, 1);
    bar->setValue(1);
    buttons->setEnabled(true);
    window.exec();
  }
}

}  // namespace zentil
