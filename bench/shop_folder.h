// A shop's data folder of a chosen size for the benchmarks: settings, staff,
// catalogue items and paid sales, written in the record format with plain
// writes (no syncs). The same size and seed always give the same files.
#ifndef ZENTIL_BENCH_SHOP_FOLDER_H_
#define ZENTIL_BENCH_SHOP_FOLDER_H_

#include <cstdint>
#include <string>

namespace zentil::bench {

struct ShopSize {
  int items = 100000;
  int sales = 100000;
  int staff = 10;
  // Lines of each sale; 8 lines give about 90 fields a sale.
  int lines_per_sale = 8;
  uint64_t seed = 15;
  // The sales are spread evenly over this many years, the last one 2025.
  int years = 1;
};

// The code of catalogue item `n` (0-based). Even numbers are 12-digit
// barcodes, odd ones a capitalised word and a number ("Tea-000123").
std::string ShopItemCode(int n);
// The key of stored sale `n` (0-based): 10000 + n, the default numbering.
std::string ShopSaleKey(int n);

// Writes the shop into `folder` (created when missing): Misc settings as a
// first run writes them (US locale) with the sale counter past the stored
// sales, `staff` salespeople (key 1 is the administrator), the items and the
// sales. Records already present are overwritten. False when a write fails.
bool MakeShopFolder(const std::string& folder, const ShopSize& size);

// Builds the derived data of the folder's sales (the summary cache by month)
// as the first question on a folder does, and the first start's one look for
// markers of an older version, so benchmarks start from a folder
// as a till leaves it.
void BuildDerivedData(const std::string& folder);

// A folder made once per process: $ZENTIL_BENCH_SHOP when set (made there when
// its Items table is missing, kept afterwards), else a folder in the current
// directory removed at exit. Sized by `size` on first use.
const std::string& SharedShopFolder(const ShopSize& size = ShopSize());

// A new empty folder "<name>-XXXXXX" on the disk of the working directory
// rather than /tmp, so durable writes cost what they cost at a till; the
// common application data folder is pointed inside it.
std::string MakeBenchFolder(const std::string& name);

// Another program busy with the disk: a process that writes `megabytes` to
// `path` over and over (each pass synced with fdatasync when `sync`) until
// the object goes, which stops it and removes the file.
class DiskHog {
 public:
  DiskHog(std::string path, int megabytes, bool sync);
  ~DiskHog();
  DiskHog(const DiskHog&) = delete;
  DiskHog& operator=(const DiskHog&) = delete;

 private:
  std::string path_;
  int pid_ = -1;
};

}  // namespace zentil::bench

#endif  // ZENTIL_BENCH_SHOP_FOLDER_H_
