// The desktop's Prompter: engine questions and messages shown as modal
// message boxes with the engine's exact title, text, button labels and icon.
// A box belongs to the window that asked (the active modal dialog, else the
// active window, else the prompter's parent), and when it closes the keyboard
// focus goes back to the control that had it, so the next scan at the counter
// lands in the item code box. User-interface thread only.
#ifndef ZENTIL_UI_COMMON_QT_PROMPTER_H_
#define ZENTIL_UI_COMMON_QT_PROMPTER_H_

#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "platform/prompter.h"

namespace zentil {

class QtPrompter : public Prompter {
 public:
  explicit QtPrompter(QWidget* parent = nullptr) : parent_(parent) {}
  void set_parent(QWidget* parent) { parent_ = parent; }

  // The box Ask or Tell shows (Tell: an empty button list gives "OK"), for
  // rendering without running it.
  static std::unique_ptr<QMessageBox> MakeBox(const std::string& title, const std::string& text,
                                              const std::vector<std::string>& buttons,
                                              PromptIcon icon, QWidget* parent);

  // The window a box opened now belongs to.
  QWidget* Owner() const;

  int Ask(const std::string& title, const std::string& text,
          const std::vector<std::string>& buttons, PromptIcon icon) override;
  void Tell(const std::string& title, const std::string& text, PromptIcon icon) override;

 private:
  // Runs `box` modal and gives the focus back afterwards.
  static void RunBox(QMessageBox& box);

  QPointer<QWidget> parent_;
};

}  // namespace zentil

#endif  // ZENTIL_UI_COMMON_QT_PROMPTER_H_
