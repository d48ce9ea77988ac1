// Runs a long copy on a worker thread under a progress window that keeps
// moving, while the program goes on answering its windows. UI thread only.
#ifndef ZENTIL_UI_BACKUP_PROGRESS_WINDOW_H_
#define ZENTIL_UI_BACKUP_PROGRESS_WINDOW_H_

#include <QString>
#include <QWidget>
#include <functional>

#include "backup/tree_copy.h"

namespace zentil {

// Shows a progress window titled `title` and returns when `work` has ended.
// `work` gets the callback it reports progress through (called on the worker).
void RunWithProgress(QWidget* parent, const QString& title,
                     const std::function<void(const CopyProgress&)>& work);

}  // namespace zentil

#endif  // ZENTIL_UI_BACKUP_PROGRESS_WINDOW_H_
