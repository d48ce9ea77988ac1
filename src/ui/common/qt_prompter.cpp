/*
 * Shows engine prompts as modal QMessageBoxes. MakeBox builds a box from the title, text, button
 * labels and icon, and Owner picks its parent window at the moment of asking. RunBox runs the box
 * and then returns focus to the widget that had it. Ask maps the clicked button back to its index
 * in the labels it was given.
 */
#include "ui/common/qt_prompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace zentil {
namespace {

QMessageBox::Icon ToQtIcon(PromptIcon icon) {
  switch (icon) {
    case PromptIcon::kInformation:
      return QMessageBox::Information;
    case PromptIcon::kQuestion:
      return QMessageBox::Question;
    case PromptIcon::kWarning:
      return QMessageBox::Warning;
    case PromptIcon::kError:
      return QMessageBox::Critical;
    case PromptIcon::kNone:
      break;
  }
  // kNone and any value outside the listed cases show no icon.
  return QMessageBox::NoIcon;
}

}  // namespace

std::unique_ptr<QMessageBox> QtPrompter::MakeBox(const std::string& title, const std::string& text,
                                                 const std::vector<std::string>& buttons,
                                                 PromptIcon icon, QWidget* parent) {
  auto box =
      std::make_unique<QMessageBox>(ToQtIcon(icon), QString::fromStdString(title),
                                    QString::fromStdString(text), QMessageBox::NoButton, parent);
  // With no labels, the box offers one standard OK button.
  if (buttons.empty()) {
    box->setStandardButtons(QMessageBox::Ok);
    return box;
  }
  for (size_t i = 0; i < buttons.size(); ++i) {
    QPushButton* button =
        box->addButton(QString::fromStdString(buttons[i]), QMessageBox::ActionRole);
    // The first label is the default button, pressed by Enter.
    if (i == 0) box->setDefaultButton(button);
    // Escape (and the window's close button) press the last button.
    if (i + 1 == buttons.size()) box->setEscapeButton(button);
  }
  return box;
}

QWidget* QtPrompter::Owner() const {
  // The modal dialog open now comes first, then the active window, then the focus widget's window,
  // and only then the stored parent, which may be null.
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  if (QWidget* active = QApplication::activeWindow()) return active;
  if (QWidget* focus = QApplication::focusWidget()) return focus->window();
  return parent_;
}

void QtPrompter::RunBox(QMessageBox& box) {
  // Held in a QPointer because the focused widget may be deleted while the box runs.
  QPointer<QWidget> had_focus = QApplication::focusWidget();
  box.exec();
  // Focus goes back only to a widget that is still visible, after its window is made active.
  if (had_focus && had_focus->isVisible()) {
    QWidget* window = had_focus->window();
    window->activateWindow();
    had_focus->setFocus(Qt::OtherFocusReason);
  }
}

int QtPrompter::Ask(const std::string& title, const std::string& text,
                    const std::vector<std::string>& buttons, PromptIcon icon) {
  std::unique_ptr<QMessageBox> box = MakeBox(title, text, buttons, icon, Owner());
  RunBox(*box);
  // Closing the box without a button answers -1.
  const QList<QAbstractButton*> added = box->buttons();
  QAbstractButton* clicked = box->clickedButton();
  for (size_t i = 0; i < buttons.size(); ++i) {
    for (QAbstractButton* button : added) {
      // The clicked button is matched by pointer and by its label: labels {"Yes", "No"} with "No"
      // clicked return 1.
      if (button == clicked && button->text() == QString::fromStdString(buttons[i])) {
        return static_cast<int>(i);
      }
    }
  }
  return -1;
}

void QtPrompter::Tell(const std::string& title, const std::string& text, PromptIcon icon) {
  // The empty label list gives the single OK button, and no answer is read.
  std::unique_ptr<QMessageBox> box = MakeBox(title, text, {}, icon, Owner());
  RunBox(*box);
}

}  // namespace zentil
