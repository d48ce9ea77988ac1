// A balloon at a field: the desktop's way of showing a form's FieldError (and
// the to-do reminders) next to the control it concerns. Drawn inside the
// field's window so it stays with it. User-interface thread only.
#ifndef ZENTIL_UI_COMMON_BALLOON_H_
#define ZENTIL_UI_COMMON_BALLOON_H_

#include <QString>
#include <QWidget>

namespace zentil {

// Shows `text` in a balloon under `field` (or beside it, for links in a side
// panel) for a few seconds or until the next balloon, and focuses the field
// when `focus` is set.
void ShowBalloon(QWidget* field, const QString& text, bool focus = true, bool beside = false);

// The text of the most recent balloon, for tests and screenshots.
QString LastBalloonText();
void ClearLastBalloon();

}  // namespace zentil

#endif  // ZENTIL_UI_COMMON_BALLOON_H_
