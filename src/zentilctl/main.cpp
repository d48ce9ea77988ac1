// zentilctl: the headless tool for administrators, scripts and tests. It works
// on a data folder with the same engine as the desktop program. Errors go to
// stderr with a non-zero exit; nothing is half-written.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ctl/ctl_commands.h"
#include "sales/sale_follow_up.h"
#include "sales/transaction_store.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const int code = zentil::RunCtl(args, stdin, stdout, stderr);
  zentil::FinishSaleFollowUps();
  return code;
}
