// Rendering windows to PNG files for review (zentil --screenshots DIR): a
// camera that shows a widget, lets it lay out and saves what it draws, and a
// prompter that answers every question with its first button. UI thread only.
#ifndef ZENTIL_UI_COMMON_SCREENSHOT_CAMERA_H_
#define ZENTIL_UI_COMMON_SCREENSHOT_CAMERA_H_

#include <QApplication>
#include <QDir>
#include <QString>
#include <QWidget>
#include <string>
#include <vector>

#include "platform/prompter.h"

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
  int written() const { return written_; }

 private:
  QString folder_;
  int written_ = 0;
};

}  // namespace zentil

#endif  // ZENTIL_UI_COMMON_SCREENSHOT_CAMERA_H_
