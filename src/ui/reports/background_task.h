// Runs blocking engine work (building a report, sending mail) on a worker
// thread while a small progress window shows what it reports, so the window
// never freezes. UI thread only.
#ifndef ZENTIL_UI_REPORTS_BACKGROUND_TASK_H_
#define ZENTIL_UI_REPORTS_BACKGROUND_TASK_H_

#include <QString>
#include <QWidget>
#include <functional>

#include "mail/smtp_client.h"

namespace zentil {

// Shows a progress window titled `title` with `text`, runs `work` on another
// thread (its progress texts replace the text) and returns when it is done.
// The last text stays readable until the user closes the window when
// `keep_open` is set.
void RunInBackground(QWidget* parent, const QString& title, const QString& text,
                     const std::function<void(MailProgress& progress)>& work,
                     bool keep_open = false);

}  // namespace zentil

#endif  // ZENTIL_UI_REPORTS_BACKGROUND_TASK_H_
