// A balloon at a field: the desktop's way of showing a form's FieldError (and
// the to-do reminders) next to the control it concerns. Drawn inside the
// field's window so it stays with it; it never takes mouse input and goes away
// at the next key press or click anywhere in the program. User-interface
// thread only.
#ifndef ZENTIL_UI_COMMON_BALLOON_H_
#define ZENTIL_UI_COMMON_BALLOON_H_

#include <QString>
#include <QWidget>
#include <map>
#include <string>

#include "platform/field_error.h"

namespace zentil {

// Shows `text` in a balloon under `field` (or beside it, for links in a side
// panel) for a few seconds, until the next key or click or the next balloon,
// and focuses the field when `focus` is set.
void ShowBalloon(QWidget* field, const QString& text, bool focus = true, bool beside = false);

// The form controls of a dialog by the field names its engine form uses.
using FieldWidgets = std::map<std::string, QWidget*>;

// Shows `error` at the control `fields` has for its field (`fallback` when
// none), focused, with the text of a line edit selected so typing replaces
// it. Returns the control.
QWidget* ShowFieldError(const FieldError& error, const FieldWidgets& fields, QWidget* fallback);

// The text of the most recent balloon, for tests and screenshots.
QString LastBalloonText();
void ClearLastBalloon();
// Whether a balloon is on screen now.
bool BalloonShown();

}  // namespace zentil

#endif  // ZENTIL_UI_COMMON_BALLOON_H_
