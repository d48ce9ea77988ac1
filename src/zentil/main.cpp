// zentil: the desktop point-of-sale program.
#include "ui/shell/application.h"

int main(int argc, char** argv) { return zentil::RunDesktop(argc, argv); }
