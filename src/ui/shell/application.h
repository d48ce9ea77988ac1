// The desktop program's start: single instance, the request socket, the main
// window and the message loop; and the offscreen rendering of every window
// for review. Called from main() on the main thread.
#ifndef ZENTIL_UI_SHELL_APPLICATION_H_
#define ZENTIL_UI_SHELL_APPLICATION_H_

#include <QString>
#include <string>
#include <vector>

namespace zentil {

class MainWindow;
class MessageServer;

// The whole program: returns the process exit code.
int RunDesktop(int argc, char** argv);

// Listens on the request socket and the instance socket for `window`; false
// when the instance socket is taken (another instance runs). The servers must
// outlive the window's use of them.
bool ServeMainWindow(MainWindow& window, MessageServer& instance, MessageServer& requests);

// Renders every window of the program into PNG files in `folder`, using a
// fresh data folder under it; returns the number of files written.
int RenderScreenshots(const QString& folder);

}  // namespace zentil

#endif  // ZENTIL_UI_SHELL_APPLICATION_H_
