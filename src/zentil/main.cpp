// zentil: the desktop point-of-sale program; `zentil --screenshots DIR`
// renders every window for review instead.
#include <QApplication>
#include <cstdio>
#include <string>

#include "ui/screenshots/screenshots.h"
#include "ui/shell/application.h"

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "--screenshots") {
    QApplication app(argc, argv);
    const int written = zentil::RenderScreenshots(QString::fromUtf8(argv[2]));
    std::printf("%d screenshots written to %s\n", written, argv[2]);
    return written > 0 ? 0 : 1;
  }
  return zentil::RunDesktop(argc, argv);
}
