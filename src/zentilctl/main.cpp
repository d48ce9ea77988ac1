// zentilctl: the headless tool for administrators, scripts and tests.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0) {
    std::puts("usage: zentilctl [--folder DIR] COMMAND ...");
    return 0;
  }
  return 1;
}
