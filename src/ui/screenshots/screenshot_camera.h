// Rendering windows to PNG files for review (zentil --screenshots DIR): a
// camera that shows a widget, lets it lay out and saves what it draws, and a
// prompter that answers every question with its first button. UI thread only.
#ifndef ZENTIL_UI_SCREENSHOTS_SCREENSHOT_CAMERA_H_
#define ZENTIL_UI_SCREENSHOTS_SCREENSHOT_CAMERA_H_

#include <QApplication>
#include <QDir>
#include <QString>
#include <QThread>
#include <QWidget>
#include <string>
#include <vector>

#include "platform/prompter.h"
#include "ui/common/list_window.h"

namespace zentil {

class FirstButtonPrompter : public Prompter {
 public:
  int Ask(const std::string&, const std::string&, const std::vector<std::string>&,
          PromptIcon) override {
    return 0;
  }
  void Tell(const std::string&, const std::string&, PromptIcon) override {}
};

class ScreenshotCamera {
 public:
  explicit ScreenshotCamera(QString folder) : folder_(std::move(folder)) {}
  // Saves `widget` as <folder>/<name>.png.
  void Shoot(QWidget* widget, const QString& name) {
    widget->show();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    if (widget->grab().save(QDir(folder_).filePath(name + ".png"))) ++written_;
  }
  // Saves a list window once its rows are in.
  void ShootList(ListWindow* window, const QString& name) {
    window->show();
    for (int i = 0; i < 500 && window->loading(); ++i) {
      QApplication::processEvents(QEventLoop::AllEvents, 10);
      QThread::msleep(2);
    }
    Shoot(window, name);
  }
  int written() const { return written_; }

 private:
  QString folder_;
  int written_ = 0;
};

}  // namespace zentil

#endif  // ZENTIL_UI_SCREENSHOTS_SCREENSHOT_CAMERA_H_
