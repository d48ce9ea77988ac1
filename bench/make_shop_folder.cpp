// make_shop_folder FOLDER [--items N] [--sales N] [--staff N] [--lines N] [--seed N]
//                  [--years N]
// Writes a shop data folder of the given size (default 100,000 items and
// 100,000 sales over 2025) for benchmarks and trials; with --years the sales
// are spread over that many years ending with 2025 (ten years of 100,000 a
// year: --sales 1000000 --years 10). The same arguments give the same files.
#include <chrono>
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
    } else if (std::strcmp(argv[i], "--years") == 0) {
      size.years = static_cast<int>(number("--years"));
    } else if (std::strcmp(argv[i], "--seed") == 0) {
      size.seed = static_cast<uint64_t>(number("--seed"));
    } else if (argv[i][0] != '-' && folder.empty()) {
      folder = argv[i];
    } else {
      std::fprintf(stderr,
                   "usage: make_shop_folder FOLDER [--items N] [--sales N] [--staff N] "
                   "[--lines N] [--seed N] [--years N]\n");
      return 2;
    }
  }
  if (folder.empty()) {
    std::fprintf(stderr, "usage: make_shop_folder FOLDER [options]\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  if (!zentil::bench::MakeShopFolder(folder, size)) {
    std::fprintf(stderr, "make_shop_folder: could not write %s\n", folder.c_str());
    return 1;
  }
  const auto written = std::chrono::steady_clock::now();
  // The derived data a till keeps beside the sales (the summary cache by
  // month), built once as the first question on the folder would.
  zentil::bench::BuildDerivedData(folder);
  const auto built = std::chrono::steady_clock::now();
  auto seconds = [](auto from, auto to) {
    return std::chrono::duration<double>(to - from).count();
  };
  std::printf(
      "%s: %d items, %d sales over %d years, %d staff; written in %.1f s, derived data "
      "built in %.1f s\n",
      folder.c_str(), size.items, size.sales, size.years, size.staff, seconds(start, written),
      seconds(written, built));
  return 0;
}
