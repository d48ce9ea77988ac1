// Runs slow work (a card charge, a gateway test, an import) on a background thread behind
// a modal progress window, so the window never freezes. UI thread.
#ifndef ZENTIL_UI_COMMON_PROGRESS_RUNNER_H_
#define ZENTIL_UI_COMMON_PROGRESS_RUNNER_H_

#include <QString>
#include <QWidget>
#include <atomic>
#include <functional>

namespace zentil {

// Shows a window titled `title` with `text` and a Cancel button that sets the
// flag the work watches; returns when the work has ended.
void RunWithProgress(QWidget* parent, const QString& title, const QString& text,
                     const std::function<void(const std::atomic<bool>& cancel)>& work);

// How far counted work has come: the worker stores, the window reads.
struct ProgressCount {
  std::atomic<long long> done{0};
  std::atomic<long long> total{0};
};

// As above with a moving bar: the label is `label(done, total)` of what the
// work counted, refreshed on a timer, and `final_text` once the work ended.
void RunWithCountedProgress(
    QWidget* parent, const QString& title, const QString& text,
    const std::function<QString(long long done, long long total)>& label, const QString& final_text,
    const std::function<void(const std::atomic<bool>& cancel, ProgressCount& count)>& work);

}  // namespace zentil

#endif  // ZENTIL_UI_COMMON_PROGRESS_RUNNER_H_
