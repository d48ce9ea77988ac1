// make_shop_folder FOLDER [--items N] [--sales N] [--staff N] [--lines N] [--seed N]
// Writes a shop data folder of the given size (default 100,000 items and
// 100,000 sales) for benchmarks and trials; the same arguments give the same
// files.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "shop_folder.h"

int main(int argc, char** argv) {
  zentil::bench::ShopSize size;
  std::string folder;
  for (int i = 1; i < argc; ++i) {
    auto number = [&](const char* name) -> long long {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "%s needs a number\n", name);
        std::exit(2);
      }
      char* end = nullptr;
      long long value = std::strtoll(argv[++i], &end, 10);
      if (*end != '\0' || value < 0 || value > 10000000) {
        std::fprintf(stderr, "%s: not a count: %s\n", name, argv[i]);
        std::exit(2);
      }
      return value;
    };
    if (std::strcmp(argv[i], "--items") == 0) {
      size.items = static_cast<int>(number("--items"));
    } else if (std::strcmp(argv[i], "--sales") == 0) {
      size.sales = static_cast<int>(number("--sales"));
    } else if (std::strcmp(argv[i], "--staff") == 0) {
      size.staff = static_cast<int>(number("--staff"));
    } else if (std::strcmp(argv[i], "--lines") == 0) {
      size.lines_per_sale = static_cast<int>(number("--lines"));
    } else if (std::strcmp(argv[i], "--seed") == 0) {
      size.seed = static_cast<uint64_t>(number("--seed"));
    } else if (argv[i][0] != '-' && folder.empty()) {
      folder = argv[i];
    } else {
      std::fprintf(stderr,
                   "usage: make_shop_folder FOLDER [--items N] [--sales N] [--staff N] "
                   "[--lines N] [--seed N]\n");
      return 2;
    }
  }
  if (folder.empty()) {
    std::fprintf(stderr, "usage: make_shop_folder FOLDER [options]\n");
    return 2;
  }
  if (!zentil::bench::MakeShopFolder(folder, size)) {
    std::fprintf(stderr, "make_shop_folder: could not write %s\n", folder.c_str());
    return 1;
  }
  std::printf("%s: %d items, %d sales, %d staff\n", folder.c_str(), size.items, size.sales,
              size.staff);
  return 0;
}
