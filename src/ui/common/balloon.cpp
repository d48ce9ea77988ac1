#include "ui/common/balloon.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <algorithm>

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

}  // namespace

void ShowBalloon(QWidget* field, const QString& text, bool focus, bool beside) {
  LastText() = text;
  if (Current()) {
    Current()->hide();
    Current()->deleteLater();
  }
  if (field == nullptr) return;
  QWidget* window = field->window();
  auto* label = new QLabel(text, window);
  label->setObjectName("balloon");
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
  QTimer::singleShot(kBalloonMilliseconds, label, &QLabel::deleteLater);
  if (focus) field->setFocus();
}

QString LastBalloonText() { return LastText(); }
void ClearLastBalloon() { LastText().clear(); }

}  // namespace zentil
