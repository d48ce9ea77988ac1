#include "ui/common/balloon.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <algorithm>

#include "ui/common/qt_text.h"

namespace zentil {
namespace {

QString& LastText() {
  static QString text;
  return text;
}

QPointer<QLabel>& Current() {
  static QPointer<QLabel> label;
  return label;
}

constexpr int kBalloonMilliseconds = 6000;

// Set once the event that showed the balloon has been handled: a key press
// travels up the parents of its widget, and the balloon it caused must
// survive that trip.
bool& Armed() {
  static bool armed = false;
  return armed;
}

void HideCurrent() {
  if (Current()) {
    Current()->hide();
    Current()->deleteLater();
    Current() = nullptr;
  }
}

// Watches the whole program while a balloon is up: the next key press or
// mouse press takes it away (and still reaches its widget).
class BalloonDismisser : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if ((type == QEvent::KeyPress || type == QEvent::MouseButtonPress) && Current() && Armed() &&
        watched != Current()) {
      HideCurrent();
    }
    return false;
  }
};

void InstallDismisser() {
  static BalloonDismisser* dismisser = nullptr;
  if (dismisser != nullptr || QCoreApplication::instance() == nullptr) return;
  dismisser = new BalloonDismisser;
  dismisser->setParent(QCoreApplication::instance());
  QCoreApplication::instance()->installEventFilter(dismisser);
}

}  // namespace

void ShowBalloon(QWidget* field, const QString& text, bool focus, bool beside) {
  LastText() = text;
  HideCurrent();
  if (field == nullptr) return;
  InstallDismisser();
  QWidget* window = field->window();
  auto* label = new QLabel(text, window);
  label->setObjectName("balloon");
  // Clicks pass through to whatever lies below the balloon.
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  label->setFocusPolicy(Qt::NoFocus);
  label->setWordWrap(true);
  label->setMaximumWidth(320);
  label->setStyleSheet(
      "QLabel#balloon { background: #ffffe1; color: black; border: 1px solid #767676;"
      " border-radius: 6px; padding: 6px; }");
  // A short message stays on one line; a long one wraps at the maximum width.
  const int padding = 30;  // the style sheet's padding and border, with room to spare
  int one_line = label->fontMetrics().horizontalAdvance(text) + padding;
  label->setFixedWidth(std::min(320, std::min(one_line, std::max(120, window->width() - 8))));
  label->adjustSize();
  QPoint below = beside ? field->mapTo(window, QPoint(field->width() + 12, 0))
                        : field->mapTo(window, QPoint(8, field->height() + 2));
  // Keep the balloon inside the window.
  below.setX(std::max(0, std::min(below.x(), window->width() - label->width())));
  if (below.y() + label->height() > window->height()) {
    below.setY(std::max(0, field->mapTo(window, QPoint(0, 0)).y() - label->height() - 2));
  }
  label->move(below);
  label->show();
  label->raise();
  Current() = label;
  Armed() = false;
  QTimer::singleShot(0, label, [] { Armed() = true; });
  QTimer::singleShot(kBalloonMilliseconds, label, &QLabel::deleteLater);
  if (focus) field->setFocus();
}

QWidget* ShowFieldError(const FieldError& error, const FieldWidgets& fields, QWidget* fallback) {
  auto it = fields.find(error.field);
  QWidget* field = it != fields.end() && it->second != nullptr ? it->second : fallback;
  ShowBalloon(field, Q(error.message));
  if (auto* edit = qobject_cast<QLineEdit*>(field)) edit->selectAll();
  return field;
}

QString LastBalloonText() { return LastText(); }
void ClearLastBalloon() { LastText().clear(); }
bool BalloonShown() { return Current() && Current()->isVisible(); }

}  // namespace zentil
