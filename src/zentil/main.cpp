// zentil: the desktop point-of-sale program; `zentil --screenshots DIR`
// renders every window for review instead, `zentil --version` prints the
// version.
#include <QApplication>
#include <cstdio>
#include <string>

#include "shell/version.h"
#include "ui/screenshots/screenshots.h"
#include "ui/shell/application.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--version") {
    std::printf("zentil %s\n", zentil::ProgramVersion());
    return 0;
  }
  if (argc >= 3 && std::string(argv[1]) == "--screenshots") {
    QApplication app(argc, argv);
    const int written = zentil::RenderScreenshots(QString::fromUtf8(argv[2]));
    std::printf("%d screenshots written to %s\n", written, argv[2]);
    return written > 0 ? 0 : 1;
  }
  return zentil::RunDesktop(argc, argv);
}
