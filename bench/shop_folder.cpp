/*
 * Builds the benchmarks' shop folder in a US locale: staff, then items, then paid sales, the last
 * two drawing from one seeded generator in that order, so a given size and seed give the same
 * records. Records are written straight to their files with durable writes off during the build,
 * and the saved setting is restored afterwards. SharedShopFolder makes or reuses the folder once
 * per process, builds its derived data and deletes a folder it made when the process exits.
 * MakeBenchFolder gives each benchmark a fresh folder and points ZENTIL_APPDATA into it, and
 * DiskHog loads the disk from a forked child until destroyed.
 */
#include "shop_folder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <random>
#include <utility>
#include <vector>

#include "catalogue/item_record.h"
#include "money/business.h"
#include "money/first_run.h"
#include "people/staff.h"
#include "platform/shared_file.h"
#include "sales/numbering.h"
#include "sales/sale_follow_up.h"
#include "sales/totals.h"
#include "sales/transaction_record.h"
#include "sales/transaction_store.h"
#include "sales/transaction_summaries.h"
#include "sample/sample_items.h"
#include "sample/sample_sale.h"
#include "sample/sample_staff.h"
#include "store/record.h"
#include "store/table.h"

namespace zentil::bench {
namespace {

constexpr const char* kWords[] = {"Tea",    "Coffee", "Mug",    "Cake",  "Jam",   "Honey",
                                  "Bread",  "Soap",   "Candle", "Card",  "Pen",   "Scarf",
                                  "Basket", "Bowl",   "Plate",  "Spoon", "Towel", "Glove"};
constexpr const char* kAdjectives[] = {"Green", "Black", "Large", "Small", "Red",
                                       "Fresh", "Plain", "Fine",  "Old",   "Blue"};
// Eighteen words and ten adjectives, counted from the arrays.
constexpr int kWordCount = sizeof kWords / sizeof kWords[0];
constexpr int kAdjectiveCount = sizeof kAdjectives / sizeof kAdjectives[0];

// Writes a whole record file in one go (0660), replacing what was there.
bool WriteRecord(const std::string& directory, const std::string& key,
                 const std::vector<RecordField>& fields) {
  // The file is truncated and rewritten in place, with no temporary file and no sync.
  std::string path = RecordPath(directory, key);
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0660);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, EncodeFields(fields));
  return close(fd) == 0 && ok;
}

// n 25 gives adjective (25 / 18) % 10 = 1 and word 25 % 18 = 7: "Black Soap 25".
std::string Description(int n) {
  return std::string(kAdjectives[(n / kWordCount) % kAdjectiveCount]) + " " +
         kWords[n % kWordCount] + " " + std::to_string(n);
}

// Local 09:00 plus `second` of day `day` counted from 1 January of the first
// year (2025 less `years` - 1).
std::time_t SaleTime(int years, long long day, int second) {
  // mktime normalizes a day past the month's end and seconds past 59, so day 40 and second 3600
  // come out as a later date at 10:00; tm_isdst -1 lets it decide daylight saving.
  std::tm t = {};
  // tm_year counts from 1900; years 1 gives 125, and each extra year moves the start one year
  // earlier.
  t.tm_year = 125 - (years - 1);
  t.tm_mon = 0;
  t.tm_mday = 1 + static_cast<int>(day);
  t.tm_hour = 9;
  t.tm_sec = second;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

bool WriteStaff(const std::string& folder, int count) {
  std::string table = TablePath(folder, kStaffTable);
  for (int n = 1; n <= count; ++n) {
    // Staff 1 is the root administrator; every other member is a salesperson.
    SampleStaff staff = {
        .first_name = kAdjectives[n % kAdjectiveCount],
        .last_name = std::string(kWords[n % kWordCount]) + std::to_string(n),
        .privileges = n == 1 ? kAdministratorLevel : kSalespersonLevel,
        .root = n == 1,
    };
    if (!WriteRecord(table, std::to_string(n), StaffFields(staff))) return false;
  }
  return true;
}

bool WriteItems(const std::string& folder, int count, std::mt19937_64& random) {
  std::string table = ItemsTablePath(folder);
  for (int n = 0; n < count; ++n) {
    SampleItem item;
    item.description = Description(n);
    // Values run from 99 to 9998; one item in four gets tax rate 1.
    item.value = 99 + static_cast<Money>(random() % 9900);
    item.tax_rate = random() % 4 == 0 ? 1 : 0;
    // The day part runs from 10 to 29.
    item.last_used = "2025-12-" + std::to_string(10 + random() % 20);
    if (!WriteRecord(table, ShopItemCode(n), ItemFields(item))) return false;
  }
  return true;
}

bool WriteSales(const std::string& folder, const ShopSize& size, std::mt19937_64& random) {
  std::string table = TablePath(folder, kTransactionsTable);
  TotalsContext context = LoadTotalsContext(folder);
  // A size of zero or less falls back to 1, so the modulo below never divides by zero.
  const int items = size.items > 0 ? size.items : 1;
  // Days of the whole span, so ten years hold ten times the sales of one.
  const int years = size.years > 0 ? size.years : 1;
  // Whole days from the first year's start to the last year's start, with half a day added so
  // daylight-saving hours round correctly, plus 365 for the last year: one year gives 365.
  const long long span_days = (SaleTime(1, 0, 0) - SaleTime(years, 0, 0) + 43200) / 86400 + 365;
  for (int n = 0; n < size.sales; ++n) {
    Transaction sale;
    // Salesperson keys run from 1 to the staff count, matching the keys WriteStaff wrote.
    int staff =
        1 + static_cast<int>(random() % static_cast<uint64_t>(size.staff > 0 ? size.staff : 1));
    sale.salesperson_key = std::to_string(staff);
    sale.salesperson_name = std::string(kAdjectives[staff % kAdjectiveCount]) + " " +
                            kWords[staff % kWordCount] + std::to_string(staff);
    // About one sale in three gets a customer key from 1 to 500.
    if (random() % 3 == 0) sale.customer_key = std::to_string(1 + random() % 500);
    for (int i = 0; i < size.lines_per_sale; ++i) {
      int item = static_cast<int>(random() % static_cast<uint64_t>(items));
      SaleLine line;
      line.code = ShopItemCode(item);
      line.description = Description(item);
      line.quantity = 1 + static_cast<double>(random() % 3);
      line.unit_value = 99 + static_cast<Money>(random() % 9900);
      if (random() % 5 == 0) line.discount_percent = 10;
      line.tax_name = random() % 4 == 0 ? "None" : "";
      sale.lines.push_back(std::move(line));
    }
    // Paid in cash rounded up to the next 5.00 above the total.
    RecomputeTotals(sale, context);
    // A total of 1234 pays (2 + 1) * 500 = 1500; a total of exactly 1500 pays 2000, so change is
    // always given.
    sale.payments = {{"Cash", "", (sale.totals.total / 500 + 1) * 500, ""}};
    // Sales are spread evenly over the days of the span, each at up to 28799 seconds after 09:00;
    // n times span_days is computed in long long.
    std::time_t when = SaleTime(years, n * span_days / size.sales, n % 28800);
    if (!WriteRecord(table, ShopSaleKey(n), PaidSaleFields(sale, context, 2, when))) return false;
  }
  // New sales continue after the stored ones instead of probing 100,000 names.
  Record settings;
  OpenTransactionSettings(folder, settings);
  // The next number follows the last key ShopSaleKey made, kDefaultSaleNumber + sales - 1.
  settings.SetInt(kNumberField, kDefaultSaleNumber + size.sales);
  return settings.Flush().ok();
}

}  // namespace

std::string ShopItemCode(int n) {
  char buffer[32];
  // Even numbers give "20" and ten zero-padded digits (4 gives "200000000004"); odd numbers give a
  // word and six digits (13 gives "Bread-000013").
  if (n % 2 == 0) {
    std::snprintf(buffer, sizeof buffer, "20%010d", n);
  } else {
    std::snprintf(buffer, sizeof buffer, "%s-%06d", kWords[(n / 2) % kWordCount], n);
  }
  return buffer;
}

std::string ShopSaleKey(int n) { return std::to_string(kDefaultSaleNumber + n); }

bool MakeShopFolder(const std::string& folder, const ShopSize& size) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return false;
  bool durable = DurableWrites();
  SetDurableWrites(false);
  LocaleInfo us;
  us.decimal_symbol = ".";
  us.thousands_symbol = ",";
  us.currency_symbol = "$";
  us.currency_digits = 2;
  us.country_code = "US";
  // The bias is 300 minutes.
  us.bias_minutes = 300;
  WriteFirstRunSettings(folder, us);
  std::mt19937_64 random(size.seed);
  // Evaluation stops at the first failure; the durable setting is restored either way.
  bool ok = WriteStaff(folder, size.staff) && WriteItems(folder, size.items, random) &&
            WriteSales(folder, size, random);
  SetDurableWrites(durable);
  return ok;
}

namespace {

// Held in a function-local static, so its destructor runs at process exit and removes only a
// folder this process made.
struct SharedShop {
  std::string folder;
  bool remove = false;
  ~SharedShop() {
    std::error_code ignored;
    if (remove) std::filesystem::remove_all(folder, ignored);
  }
};

}  // namespace

std::string MakeBenchFolder(const std::string& name) {
  std::string base = std::filesystem::current_path().string() + "/" + name + "-XXXXXX";
  // mkdtemp fills in the XXXXXX in place; if it fails, the folder is "/tmp".
  char* made = mkdtemp(base.data());
  std::string folder = made != nullptr ? made : "/tmp";
  // Overwrites ZENTIL_APPDATA for the whole process.
  setenv("ZENTIL_APPDATA", (folder + "/appdata").c_str(), 1);
  return folder;
}

void BuildDerivedData(const std::string& folder) {
  TransactionKeysInDays(TablePath(folder, kTransactionsTable), {0, 0});
  // A till's first start on a folder looks once through the whole sales
  // folder for markers an older version left; a kept folder has done so.
  CompleteInterruptedSales(Business(folder));
}

const std::string& SharedShopFolder(const ShopSize& size) {
  // Built on the first call only; sizes passed on later calls are ignored.
  static SharedShop shop = [&size] {
    SharedShop made;
    const char* kept = std::getenv("ZENTIL_BENCH_SHOP");
    if (kept != nullptr && *kept != '\0') {
      made.folder = kept;
      struct stat st;
      // A kept folder that already has an items table is used as it stands; otherwise the shop is
      // made at that path and kept afterwards.
      if (stat((made.folder + "/" + kItemsTable).c_str(), &st) == 0) return made;
    } else {
      // On the disk of the working directory rather than /tmp (often memory),
      // so reads and durable writes cost what they cost at a till.
      std::string pattern = std::filesystem::current_path().string() + "/shop-bench-XXXXXX";
      if (mkdtemp(pattern.data()) == nullptr) std::abort();
      made.folder = pattern;
      made.remove = true;
    }
    if (!MakeShopFolder(made.folder, size)) {
      std::fprintf(stderr, "could not make the shop folder %s\n", made.folder.c_str());
      std::abort();
    }
    BuildDerivedData(made.folder);
    return made;
  }();
  return shop.folder;
}

DiskHog::DiskHog(std::string path, int megabytes, bool sync) : path_(std::move(path)) {
  // The parent returns with the child's pid (or -1 if fork failed); the child loops forever,
  // truncating and rewriting the file in 1 MB blocks, until it is killed.
  pid_ = fork();
  if (pid_ != 0) return;
  std::vector<char> block(1 << 20, 'h');
  for (;;) {
    int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) _exit(1);
    for (int i = 0; i < megabytes; ++i) {
      if (write(fd, block.data(), block.size()) < 0) _exit(1);
    }
    // With `sync` each full rewrite is flushed to disk before the next begins.
    if (sync) fdatasync(fd);
    close(fd);
  }
}

DiskHog::~DiskHog() {
  // The child is killed and reaped so no process outlives the benchmark; the file is unlinked in
  // every case.
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  unlink(path_.c_str());
}

}  // namespace zentil::bench
