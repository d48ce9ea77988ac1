// Shared pieces of the desktop tests: one QApplication for the whole program
// (offscreen), a fixture with a fresh business, answering a modal dialog that
// a command opens, and optional screenshots for review.
#ifndef ZENTIL_TESTS_UI_UI_TEST_SUPPORT_H_
#define ZENTIL_TESTS_UI_UI_TEST_SUPPORT_H_

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "money/business.h"
#include "support/test_env.h"
#include "ui/common/list_window.h"

namespace zentil::testing {

// The program's one QApplication, made on first use unless another part of
// the test program made one already.
inline void EnsureApplication() {
  if (QApplication::instance() != nullptr) return;
  // A child run under a window manager brings its own platform.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
  }
  static int argc = 1;
  static char name[] = "ui_tests";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

// Saves `widget` as <ZENTIL_SCREENSHOTS>/<name>.png when that variable is set.
inline void MaybeScreenshot(QWidget* widget, const QString& name) {
  const char* folder = std::getenv("ZENTIL_SCREENSHOTS");
  if (folder == nullptr || *folder == '\0') return;
  QDir().mkpath(folder);
  widget->grab().save(QString(folder) + "/" + name + ".png");
}

// Runs `answer` on the modal dialog that the next call opens, as soon as it
// is shown (a modal open when this is called does not count). `answer` must
// close it (accept, reject or a button click). When no
// modal shows within the deadline, or the answer leaves it open, the test
// fails (and the modal is closed so the test ends).
inline void AnswerNextModal(std::function<void(QWidget*)> answer, int deadline_ms = 10000) {
  auto attempt = std::make_shared<std::function<void()>>();
  QDeadlineTimer deadline(deadline_ms);
  // Called from inside a modal dialog, the next modal is a new one.
  QPointer<QWidget> already(QApplication::activeModalWidget());
  *attempt = [answer, attempt, deadline, already] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr && modal != already) {
      answer(modal);
      *attempt = nullptr;  // break the cycle
      QPointer<QWidget> still(modal);
      QTimer::singleShot(5000, [still] {
        if (still && still->isVisible() && QApplication::activeModalWidget() == still) {
          ADD_FAILURE() << "the answer left " << still->objectName().toStdString() << " open";
          if (auto* dialog = qobject_cast<QDialog*>(still.data()))
            dialog->reject();
          else
            still->close();
        }
      });
      return;
    }
    if (deadline.hasExpired()) {
      ADD_FAILURE() << "no modal dialog opened";
      *attempt = nullptr;
      return;
    }
    QTimer::singleShot(10, *attempt);
  };
  QTimer::singleShot(0, *attempt);
}

// Waits until `window` has its rows in (bounded); false when it never did.
inline bool WaitForRows(const ListWindow& window) {
  return QTest::qWaitFor([&window] { return !window.loading(); }, 10000);
}

// The texts of one column of a list window, top to bottom, once loaded.
inline std::vector<std::string> ColumnTexts(const ListWindow& window, int column = 0) {
  EXPECT_TRUE(WaitForRows(window));
  std::vector<std::string> texts;
  for (int row = 0; row < window.RowCount(); ++row) {
    texts.push_back(window.CellText(row, column).toStdString());
  }
  return texts;
}

// The action of `menu` with exactly this text, or nullptr.
inline QAction* MenuAction(QMenu* menu, const QString& text) {
  for (QAction* action : menu->actions()) {
    if (action->text() == text) return action;
  }
  return nullptr;
}

// A key pressed and released on `widget`, as the user would.
inline void KeyClick(QWidget* widget, int key, const QString& text = QString()) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(widget, &release);
}

// Types `text` into `widget` one key at a time.
inline void KeyClicks(QWidget* widget, const QString& text) {
  for (QChar c : text) KeyClick(widget, c.toUpper().unicode(), QString(c));
}

// A fresh business in a temporary folder, the application and a scripted
// prompter.
class UiTest : public ZentilTest {
 protected:
  void SetUp() override {
    ZentilTest::SetUp();
    EnsureApplication();
    folder_ = std::make_unique<Business>(data_folder());
  }
  void TearDown() override {
    folder_.reset();
    ZentilTest::TearDown();
  }
  Business& folder() { return *folder_; }

  ScriptedPrompter prompter_;

 private:
  std::unique_ptr<Business> folder_;
};

}  // namespace zentil::testing

#endif  // ZENTIL_TESTS_UI_UI_TEST_SUPPORT_H_
