// Runs slow work (a card charge, a gateway test) on a background thread behind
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

}  // namespace zentil

#endif  // ZENTIL_UI_COMMON_PROGRESS_RUNNER_H_
