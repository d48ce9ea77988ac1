// The desktop program's start: single instance, the request socket, the main
// window and the message loop (or, with --screenshots, the rendering of every
// window for review). Called from main() on the main thread.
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

}  // namespace zentil

#endif  // ZENTIL_UI_SHELL_APPLICATION_H_
