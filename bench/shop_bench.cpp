// A shop of 100,000 items and 100,000 sales: what a cashier waits for and what
// lists and reports read, each beside its floor in the same run and beside the
// same work done in SQLite (WAL, synchronous=FULL), the store a shop might
// pick instead.
//
// Floors: for reads, the same files opened, read whole and closed with nothing
// else; for saves, one durable small-file write (write, fsync, rename, fsync
// the folder). The shop folder comes from bench/shop_folder.h; set
// $ZENTIL_BENCH_SHOP to keep it (and the SQLite copy) between runs.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/item_record.h"
#include "money/business.h"
#include "platform/prompter.h"
#include "platform/shared_file.h"
#include "platform/text.h"
#include "sales/numbering.h"
#include "sales/sale_follow_up.h"
#include "sales/sale_screen.h"
#include "sales/totals.h"
#include "sales/transaction_record.h"
#include "sales/transaction_store.h"
#include "shop_folder.h"
#include "store/record.h"
#include "store/record_enumerator.h"
#include "store/table.h"

namespace zentil::bench {
namespace {

// Every benchmark here shares the one folder that SharedShopFolder makes or finds on its first
// call, at the default size.
const std::string& Shop() { return SharedShopFolder(); }

// Answers every question with its first choice and drops every message, so the sales screen never
// waits on a person during timing.
class AnswerFirst : public Prompter {
 public:
  int Ask(const std::string&, const std::string&, const std::vector<std::string>&,
          PromptIcon) override {
    return 0;
  }
  void Tell(const std::string&, const std::string&, PromptIcon) override {}
};

// ---------------------------------------------------------------------------
// Floors

// Opens, reads whole and closes one file: the least a read of a record costs.
size_t RawRead(int dir_fd, const char* name) {
  // One 16 KB buffer per thread is reused across calls, so the floor counts no allocation.
  static thread_local std::vector<char> buffer(16384);
  // Opening relative to the table's already open directory means each read pays no lookup of the
  // directory path.
  int fd = openat(dir_fd, name, O_RDONLY | O_CLOEXEC);
  // A file that cannot be opened counts as zero bytes rather than an error.
  if (fd < 0) return 0;
  size_t bytes = 0;
  ssize_t n;
  while ((n = read(fd, buffer.data(), buffer.size())) > 0) bytes += static_cast<size_t>(n);
  close(fd);
  return bytes;
}

// The same files of a table, in the same directory order, read raw.
void RawTableWalk(benchmark::State& state, const char* table) {
  std::string directory = Shop() + "/" + table;
  for (auto _ : state) {
    size_t bytes = 0;
    int64_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
      int fd = open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
      // Files that cannot be opened are skipped and left out of the record count.
      if (fd < 0) continue;
      static thread_local std::vector<char> buffer(16384);
      ssize_t n;
      while ((n = read(fd, buffer.data(), buffer.size())) > 0) bytes += static_cast<size_t>(n);
      close(fd);
      ++files;
    }
    benchmark::DoNotOptimize(bytes);
    // The counter is overwritten on each iteration, so the last pass's count is the one reported.
    state.counters["records"] = static_cast<double>(files);
  }
}

// One durable small-file write of `bytes`: a temporary file written and
// synced, renamed over the target, and the folder synced.
bool DurableWrite(const std::string& directory, const std::string& name, const std::string& bytes) {
  // Each call reuses the same temporary name in the target folder, truncated on open.
  std::string temp = directory + "/.floor.tmp";
  std::string path = directory + "/" + name;
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0660);
  if (fd < 0) return false;
  // The data is synced before the rename, so the target name is only ever switched to data already
  // on disk.
  bool ok = WriteAll(fd, bytes) && fsync(fd) == 0;
  // The file is closed even after a failed write, and a failed close also fails the result.
  ok = close(fd) == 0 && ok;
  // Once anything has failed the rename is skipped, leaving the old target in place.
  ok = ok && rename(temp.c_str(), path.c_str()) == 0;
  int dir = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Syncing the directory makes the rename itself durable; the directory is opened in every case
  // but synced only while everything has succeeded.
  ok = ok && dir >= 0 && fsync(dir) == 0;
  if (dir >= 0) close(dir);
  return ok;
}

// ---------------------------------------------------------------------------
// SQLite: the same shop as tables (items; sales with their lines and
// payments; the stock queue), made once from the shop folder.

void Exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s: %s\n", sql, error != nullptr ? error : "?");
    // Any SQL error prints the statement and aborts, since the benchmarks cannot continue on a
    // half-made database.
    std::abort();
  }
}

// Owns one prepared statement for its lifetime: the binders chain, Run steps a statement that
// returns no rows and resets it for reuse, and Row with Reset serve queries.
struct Statement {
  sqlite3_stmt* stmt = nullptr;
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
      std::fprintf(stderr, "sqlite: %s: %s\n", sql, sqlite3_errmsg(db));
      std::abort();
    }
  }
  ~Statement() { sqlite3_finalize(stmt); }
  Statement& Text(int i, const std::string& value) {
    // SQLITE_TRANSIENT makes SQLite copy the text at bind time, so the caller's string may be a
    // temporary.
    sqlite3_bind_text(stmt, i, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& Int(int i, int64_t value) {
    sqlite3_bind_int64(stmt, i, value);
    return *this;
  }
  Statement& Real(int i, double value) {
    sqlite3_bind_double(stmt, i, value);
    return *this;
  }
  void Run() {
    // Any result other than SQLITE_DONE aborts; the reset afterwards lets the same statement be
    // bound and run again.
    if (sqlite3_step(stmt) != SQLITE_DONE) std::abort();
    sqlite3_reset(stmt);
  }
  bool Row() { return sqlite3_step(stmt) == SQLITE_ROW; }
  void Reset() { sqlite3_reset(stmt); }
  std::string TextAt(int i) const {
    const unsigned char* text = sqlite3_column_text(stmt, i);
    // A NULL column comes back as an empty string.
    return text != nullptr ? reinterpret_cast<const char*>(text) : "";
  }
  int64_t IntAt(int i) const { return sqlite3_column_int64(stmt, i); }
  double RealAt(int i) const { return sqlite3_column_double(stmt, i); }
};

// The items_folded index on code with NOCASE serves the case-insensitive look-up; lines and
// payments are WITHOUT ROWID tables keyed by sale first, so their rows are stored in sale order,
// the order the join in BM_SalesIntoObjects_Sqlite reads them in.
constexpr char kSchema[] =
    "CREATE TABLE IF NOT EXISTS items(code TEXT PRIMARY KEY, description TEXT, value INTEGER,"
    " tax_rate INTEGER, last_used TEXT);"
    "CREATE INDEX IF NOT EXISTS items_folded ON items(code COLLATE NOCASE);"
    "CREATE TABLE IF NOT EXISTS sales(code TEXT PRIMARY KEY, date TEXT, time TEXT,"
    " salesperson_key TEXT, salesperson TEXT, customer_key TEXT, sub_total INTEGER,"
    " tax1 INTEGER, tax2 INTEGER, tax3 INTEGER, coupon_savings INTEGER, shipping INTEGER,"
    " total INTEGER, status INTEGER, change_given INTEGER, rounding INTEGER,"
    " tax_inclusive INTEGER);"
    "CREATE TABLE IF NOT EXISTS sale_lines(sale TEXT, line INTEGER, code TEXT, qty REAL,"
    " description TEXT, unit_value INTEGER, tax_rate TEXT, tax_name TEXT, line_total INTEGER,"
    " discount TEXT, discount_type INTEGER, type TEXT, PRIMARY KEY(sale, line)) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS sale_payments(sale TEXT, n INTEGER, method TEXT, amount INTEGER,"
    " ref TEXT, PRIMARY KEY(sale, n)) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS stock_queue(id INTEGER PRIMARY KEY, code TEXT, qty REAL);";

// INSERT OR REPLACE lets a sale whose code already exists overwrite its row instead of failing.
constexpr char kInsertSale[] =
    "INSERT OR REPLACE INTO sales VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16,"
    "?17)";
constexpr char kInsertLine[] =
    "INSERT OR REPLACE INTO sale_lines VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12)";
constexpr char kInsertPayment[] = "INSERT OR REPLACE INTO sale_payments VALUES(?1,?2,?3,?4,?5)";

// Writes the sale row, then one row per line and per payment, numbered from 0 in vector order; the
// status is passed separately from the sale object.
void InsertSale(Statement& sale_row, Statement& line_row, Statement& payment_row,
                const Transaction& sale, int status) {
  sale_row.Text(1, sale.code)
      .Text(2, sale.date)
      .Text(3, sale.time)
      .Text(4, sale.salesperson_key)
      .Text(5, sale.salesperson_name)
      .Text(6, sale.customer_key)
      .Int(7, sale.totals.sub_total)
      .Int(8, sale.totals.tax[0])
      .Int(9, sale.totals.tax[1])
      .Int(10, sale.totals.tax[2])
      .Int(11, sale.totals.coupon_savings)
      .Int(12, sale.shipping)
      .Int(13, sale.totals.total)
      .Int(14, status)
      .Int(15, sale.change_given)
      .Int(16, sale.rounding_amount)
      .Int(17, sale.tax_inclusive ? 1 : 0)
      .Run();
  for (size_t i = 0; i < sale.lines.size(); ++i) {
    const SaleLine& line = sale.lines[i];
    // Every line stores the tax rate as the text "0", the discount as text through
    // FormatStoredDouble, and the discount type as 0 for an amount and 1 for a percent.
    line_row.Text(1, sale.code)
        .Int(2, static_cast<int64_t>(i))
        .Text(3, line.code)
        .Real(4, line.quantity)
        .Text(5, line.description)
        .Int(6, line.unit_value)
        .Text(7, "0")
        .Text(8, line.tax_name)
        .Int(9, line.line_total)
        .Text(10, FormatStoredDouble(line.discount_percent))
        .Int(11, line.discount_is_amount ? 0 : 1)
        .Text(12, line.type)
        .Run();
  }
  for (size_t i = 0; i < sale.payments.size(); ++i) {
    const Payment& payment = sale.payments[i];
    payment_row.Text(1, sale.code)
        .Int(2, static_cast<int64_t>(i))
        .Text(3, payment.method)
        .Int(4, payment.amount)
        .Text(5, payment.reference)
        .Run();
  }
}

// The copy lives beside the shop folder as "<folder>.sqlite"; its existence is checked before
// sqlite3_open, which would create it, and an existing file is taken as already filled and is not
// reloaded.
sqlite3* OpenSqlite() {
  std::string path = Shop() + ".sqlite";
  struct stat st;
  bool made = stat(path.c_str(), &st) == 0;
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) std::abort();
  Exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;");
  Exec(db, kSchema);
  if (made) return db;
  // The whole copy is a single transaction, so with synchronous=FULL it pays one commit rather
  // than one per row.
  Exec(db, "BEGIN");
  {
    Statement item_row(db, "INSERT OR REPLACE INTO items VALUES(?1,?2,?3,?4,?5)");
    Record record;
    for (RecordEnumerator walk(ItemsTablePath(Shop()), record); walk.Next();) {
      item_row.Text(1, record.key())
          .Text(2, record.GetText(kItemDescriptionField))
          .Int(3, record.GetInt64(kItemValueField))
          .Int(4, record.GetInt(kItemTaxRateField))
          .Text(5, record.GetText(kItemLastUsedField))
          .Run();
    }
    Statement sale_row(db, kInsertSale);
    Statement line_row(db, kInsertLine);
    Statement payment_row(db, kInsertPayment);
    Business folder(Shop());
    TaxSettings taxes = LoadTaxSettings(Shop());
    for (RecordEnumerator walk(folder.transactions_path(), record); walk.Next();) {
      // Each stored sale is read back into a sale object and inserted with the status it was
      // stored with.
      Transaction sale = ReadTransaction(record, taxes, 2);
      InsertSale(sale_row, line_row, payment_row, sale, sale.status);
    }
  }
  Exec(db, "COMMIT");
  return db;
}

// Opened, and filled if new, on the first call only; every SQLite benchmark then shares this one
// connection, which is never closed.
sqlite3* Sqlite() {
  static sqlite3* db = OpenSqlite();
  return db;
}

// ---------------------------------------------------------------------------
// Adding an item by code at the sales screen

// Codes as a cashier types them: stored ones exactly, in another letter case,
// and codes that are not in the catalogue.
std::vector<std::string> TypedCodes(int kind) {
  std::vector<std::string> codes;
  for (int n = 0; n < 64; ++n) {
    // Spreads 64 picks over the catalogue; `item | 1` forces an odd index, which ShopItemCode
    // turns into a code with letters: n 0 gives item 13, code "Bread-000013", and kind 1 gives
    // "bread-000013".
    int item = (n * 7919 + 13) % ShopSize().items;
    switch (kind) {
      case 0:
        codes.push_back(ShopItemCode(item | 1));  // stored, with letters
        break;
      case 1:
        codes.push_back(LowerAscii(ShopItemCode(item | 1)));  // stored as "Tea-000123"
        break;
      case 2:
        // Kinds 2 to 4 build codes that are not of the two forms ShopItemCode makes.
        codes.push_back("Nosuch-" + std::to_string(n));  // unknown, few letters
        break;
      case 3:
        codes.push_back("Greenteacakes" + std::to_string(n));  // unknown, many letters
        break;
      default:
        codes.push_back(std::to_string(900000000 + n));  // unknown, digits only
        break;
    }
  }
  return codes;
}

// Cycles through the 64 codes; once a sale reaches 20 lines a new transaction is started with the
// timer paused, so each sale stays small and only the code entry is timed.
void BM_AddItemByCode(benchmark::State& state) {
  Business folder(Shop());
  AnswerFirst prompter;
  SaleScreen screen(folder, prompter);
  // Key "1" is the administrator that WriteStaff makes first.
  screen.SetLoggedOn("1");
  std::vector<std::string> codes = TypedCodes(static_cast<int>(state.range(0)));
  size_t n = 0;
  for (auto _ : state) {
    // The index wraps modulo the 64 codes, so the codes repeat for as many iterations as the
    // benchmark runs.
    screen.EnterItemCode(codes[n++ % codes.size()]);
    if (screen.sale().lines.size() >= 20) {
      state.PauseTiming();
      screen.NewTransaction();
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_AddItemByCode)
    ->ArgName("0stored_1othercase_2unknown_3unknownlong_4unknowndigits")
    ->DenseRange(0, 4)
    ->Unit(benchmark::kMicrosecond);

// The floor of a look-up: the item's file opened, read and closed.
void BM_AddItemByCode_FloorRawRead(benchmark::State& state) {
  std::string directory = ItemsTablePath(Shop());
  // The directory is opened once outside the loop, so each iteration costs only openat, read and
  // close.
  int dir_fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  std::vector<std::string> names;
  // File names are built from the stored codes of kind 0 as the code followed by ".dat".
  for (const std::string& code : TypedCodes(0)) names.push_back(code + ".dat");
  size_t n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(RawRead(dir_fd, names[n++ % names.size()].c_str()));
  close(dir_fd);
}
BENCHMARK(BM_AddItemByCode_FloorRawRead)->Unit(benchmark::kMicrosecond);

void BM_AddItemByCode_Sqlite(benchmark::State& state) {
  // COLLATE NOCASE matches the code in any letter case; ORDER BY code = ?1 DESC compares with the
  // column's binary collation, so an exact-case match sorts first, and LIMIT 1 keeps only that
  // row.
  Statement query(Sqlite(),
                  "SELECT code, description, value, tax_rate FROM items WHERE code = ?1 COLLATE "
                  "NOCASE ORDER BY code = ?1 DESC LIMIT 1");
  std::vector<std::string> codes = TypedCodes(static_cast<int>(state.range(0)));
  size_t n = 0;
  for (auto _ : state) {
    // Binding replaces the previous code; the Reset after each step rewinds the statement for the
    // next one.
    query.Text(1, codes[n++ % codes.size()]);
    bool found = query.Row();
    benchmark::DoNotOptimize(found);
    query.Reset();
  }
}
BENCHMARK(BM_AddItemByCode_Sqlite)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------
// Paying and storing a 20-line sale

// Items 20 at a time from a start that moves with every stored sale, so
// "not yet sold today" items stay unsold across runs on a kept folder.
int NextFreshItem() {
  // The start is computed once per process from the stored sale number: number 100 with 100,000
  // items starts at 2001, so each run begins past items handed out by earlier runs whose sales
  // raised that number.
  static int next = [] {
    Record settings;
    OpenTransactionSettings(Shop(), settings);
    return (settings.GetInt(kNumberField, 0) * 20 + 1) % ShopSize().items;
  }();
  int item = next;
  // Advances one item per call and wraps to 0 after the last item.
  next = (next + 1) % ShopSize().items;
  return item;
}

// Each line is loaded from the catalogue, so code, description and value match the stored item;
// without fresh items the lines are always items 0, 101, up to 1919, the same on every call.
Transaction SaleOf20(bool fresh_items) {
  Transaction sale;
  sale.salesperson_key = "1";
  sale.salesperson_name = "Bench Mark";
  for (int i = 0; i < 20; ++i) {
    int item = fresh_items ? NextFreshItem() : i * 101;
    ItemRecord stored;
    LoadItem(Shop(), ShopItemCode(item), &stored);
    SaleLine line;
    line.code = stored.code;
    line.description = stored.description;
    line.unit_value = stored.value;
    line.quantity = 1 + i % 3;
    sale.lines.push_back(line);
  }
  return sale;
}

// range(0): 1 when the items were already sold today; range(1): 1 while
// another program writes 500 MB.
void BM_PayAndStore20Lines(benchmark::State& state) {
  SetDurableWrites(true);
  Business folder(Shop());
  // With soldtoday the fixed items are sold once before timing, so every timed sale repeats items
  // already sold; otherwise each timed sale takes fresh items.
  bool sold_today = state.range(0) != 0;
  if (sold_today) {
    Transaction first = SaleOf20(false);  // marks them sold today
    PaymentOutcome payment;
    payment.payments.push_back({"Cash", "", 1000000, ""});
    (void)SavePaidSale(folder, first, payment);
  }
  std::unique_ptr<bench::DiskHog> hog;
  if (state.range(1) != 0) {
    // Starts a child process that keeps rewriting a 500 MB file beside the shop without syncing
    // until `hog` is destroyed at the end of the function; the one-second sleep lets it get going
    // before timing.
    hog = std::make_unique<bench::DiskHog>(Shop() + ".hog", 500, false);
    sleep(1);
  }
  for (auto _ : state) {
    // Waiting for the previous sale's follow-up writes and building the next sale happen untimed;
    // only SavePaidSale is timed.
    state.PauseTiming();
    // The previous sale's stock queue and usage dates were written in the
    // background while the cashier turned to the next customer.
    WaitForSaleFollowUps();
    Transaction sale = SaleOf20(!sold_today);
    PaymentOutcome payment;
    payment.payments.push_back({"Cash", "", 1000000, ""});
    state.ResumeTiming();
    if (!SavePaidSale(folder, sale, payment).ok()) state.SkipWithError("save failed");
  }
  // Called once after the loop, following the last save.
  FinishSaleFollowUps();
}
// Three cases run: items already sold, fresh items, and fresh items on a busy disk; soldtoday with
// a busy disk is not run.
BENCHMARK(BM_PayAndStore20Lines)
    ->ArgNames({"soldtoday", "busydisk"})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Iterations(30)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// The floor of a save: one durable small-file write of a sale's size.
void BM_PayAndStore20Lines_FloorDurableWrite(benchmark::State& state) {
  // The floor writes into the sales table's own directory, so it lands on the same disk and folder
  // as the stored sales.
  std::string directory = TablePath(Shop(), kTransactionsTable);
  std::string bytes(2600, 'x');
  std::unique_ptr<bench::DiskHog> hog;
  if (state.range(0) != 0) {
    hog = std::make_unique<bench::DiskHog>(Shop() + ".hog", 500, false);
    sleep(1);
  }
  for (auto _ : state) {
    if (!DurableWrite(directory, "floor.dat", bytes)) state.SkipWithError("write failed");
  }
  // Removes the floor file so it does not remain among the sale records.
  unlink((directory + "/floor.dat").c_str());
}
BENCHMARK(BM_PayAndStore20Lines_FloorDurableWrite)
    ->ArgName("busydisk")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(30)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// The same sale in SQLite: the sale, its lines and payment, the items' last
// sale date and the stock queue in one transaction.
void BM_PayAndStore20Lines_Sqlite(benchmark::State& state) {
  // All five statements are prepared once before the loop and reused by every iteration.
  sqlite3* db = Sqlite();
  Statement sale_row(db, kInsertSale);
  Statement line_row(db, kInsertLine);
  Statement payment_row(db, kInsertPayment);
  // The `last_used <> ?2` condition skips rows already holding the value, so an item sold again
  // changes no row.
  Statement used(db, "UPDATE items SET last_used = ?2 WHERE code = ?1 AND last_used <> ?2");
  Statement queue(db, "INSERT INTO stock_queue(code, qty) VALUES(?1, ?2)");
  std::unique_ptr<bench::DiskHog> hog;
  if (state.range(0) != 0) {
    hog = std::make_unique<bench::DiskHog>(Shop() + ".hog", 500, false);
    sleep(1);
  }
  // Sale codes run from 900001 upward; INSERT OR REPLACE overwrites rows left by an earlier run on
  // a kept database.
  int number = 900000;
  for (auto _ : state) {
    state.PauseTiming();
    Transaction sale = SaleOf20(true);
    sale.code = std::to_string(++number);
    sale.payments.push_back({"Cash", "", 1000000, ""});
    state.ResumeTiming();
    // BEGIN IMMEDIATE takes the write lock at the start, and the COMMIT under synchronous=FULL
    // pays the sync inside the timed part.
    Exec(db, "BEGIN IMMEDIATE");
    InsertSale(sale_row, line_row, payment_row, sale, kStatusPaid);
    for (const SaleLine& line : sale.lines) {
      used.Text(1, line.code).Text(2, "2026-12-13").Run();
      // The stock queue gets the line's quantity negated, one row per line.
      queue.Text(1, line.code).Real(2, -line.quantity).Run();
    }
    Exec(db, "COMMIT");
  }
}
BENCHMARK(BM_PayAndStore20Lines_Sqlite)
    ->ArgName("busydisk")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(30)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// Walking a whole table

void BM_EnumerateAndLoad(benchmark::State& state) {
  // Range 0 walks the items table and range 1 the sales table.
  std::string directory = Shop() + "/" + (state.range(0) == 0 ? kItemsTable : kTransactionsTable);
  for (auto _ : state) {
    Record record;
    int64_t records = 0;
    // Next loads each record into `record`; the loop only counts them.
    for (RecordEnumerator walk(directory, record); walk.Next();) ++records;
    state.counters["records"] = static_cast<double>(records);
  }
}
BENCHMARK(BM_EnumerateAndLoad)
    ->ArgName("0items_1sales")
    ->Arg(0)
    ->Arg(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void BM_EnumerateAndLoad_FloorRawRead(benchmark::State& state) {
  RawTableWalk(state, state.range(0) == 0 ? kItemsTable : kTransactionsTable);
}
BENCHMARK(BM_EnumerateAndLoad_FloorRawRead)
    ->ArgName("0items_1sales")
    ->Arg(0)
    ->Arg(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void BM_EnumerateAndLoad_Sqlite(benchmark::State& state) {
  // Only column 1 of each row is copied out and its length summed, so each row's text is actually
  // fetched.
  Statement query(Sqlite(), state.range(0) == 0 ? "SELECT * FROM items" : "SELECT * FROM sales");
  for (auto _ : state) {
    int64_t rows = 0;
    size_t bytes = 0;
    while (query.Row()) {
      ++rows;
      bytes += query.TextAt(1).size();
    }
    // The reset after a full pass lets the same query run again on the next iteration.
    query.Reset();
    benchmark::DoNotOptimize(bytes);
    state.counters["records"] = static_cast<double>(rows);
  }
}
BENCHMARK(BM_EnumerateAndLoad_Sqlite)
    ->ArgName("0items_1sales")
    ->Arg(0)
    ->Arg(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// Every stored sale turned into a sale object, as reports and lists do.
// Wall-clock time is the figure: the walk uses every core.
void BM_SalesIntoObjects(benchmark::State& state) {
  Business folder(Shop());
  TaxSettings taxes = LoadTaxSettings(Shop());
  for (auto _ : state) {
    // Walked in runs on the machine's cores, as the reports walk a table.
    std::vector<int64_t> lines(WalkParts());
    ForEachRecordInParts(folder.transactions_path(), lines.size(),
                         [&](size_t part, const Record& record) {
                           Transaction sale = ReadTransaction(record, taxes, 2);
                           lines[part] += static_cast<int64_t>(sale.lines.size());
                         });
    benchmark::DoNotOptimize(lines);
  }
}
BENCHMARK(BM_SalesIntoObjects)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void BM_SalesIntoObjects_Sqlite(benchmark::State& state) {
  sqlite3* db = Sqlite();
  // Sales are ordered by code and lines and payments by sale first, so all three arrive in the
  // same code order.
  Statement sales(db, "SELECT * FROM sales ORDER BY code");
  Statement lines(db, "SELECT * FROM sale_lines ORDER BY sale, line");
  Statement payments(db, "SELECT * FROM sale_payments ORDER BY sale, n");
  for (auto _ : state) {
    std::vector<Transaction> all;
    // Every sales column except the tax-inclusive flag is read back into the object.
    while (sales.Row()) {
      Transaction sale;
      sale.code = sales.TextAt(0);
      sale.date = sales.TextAt(1);
      sale.time = sales.TextAt(2);
      sale.salesperson_key = sales.TextAt(3);
      sale.salesperson_name = sales.TextAt(4);
      sale.customer_key = sales.TextAt(5);
      sale.totals.sub_total = sales.IntAt(6);
      for (int k = 0; k < 3; ++k) sale.totals.tax[k] = sales.IntAt(7 + k);
      sale.totals.coupon_savings = sales.IntAt(10);
      sale.shipping = sales.IntAt(11);
      sale.totals.total = sales.IntAt(12);
      sale.status = static_cast<int>(sales.IntAt(13));
      sale.change_given = sales.IntAt(14);
      sale.rounding_amount = sales.IntAt(15);
      all.push_back(std::move(sale));
    }
    sales.Reset();
    // Both walks run in code order, so lines and payments join in one pass.
    size_t at = 0;
    while (lines.Row()) {
      std::string code = lines.TextAt(0);
      while (at < all.size() && all[at].code < code) ++at;
      // Once every sale has been passed, the remaining lines are not read.
      if (at == all.size()) break;
      SaleLine line;
      line.code = lines.TextAt(2);
      line.quantity = lines.RealAt(3);
      line.description = lines.TextAt(4);
      line.unit_value = lines.IntAt(5);
      line.tax_name = lines.TextAt(7);
      line.line_total = lines.IntAt(8);
      line.discount_percent = ParseStoredDouble(lines.TextAt(9));
      line.discount_is_amount = lines.IntAt(10) == 0;
      line.type = lines.TextAt(11);
      all[at].lines.push_back(std::move(line));
    }
    lines.Reset();
    at = 0;
    while (payments.Row()) {
      std::string code = payments.TextAt(0);
      while (at < all.size() && all[at].code < code) ++at;
      if (at == all.size()) break;
      // Method from column 2, amount from column 3, reference from column 4; the fourth field of
      // the payment is left empty.
      all[at].payments.push_back({payments.TextAt(2), payments.TextAt(4), payments.IntAt(3), ""});
    }
    payments.Reset();
    benchmark::DoNotOptimize(all.data());
  }
}
BENCHMARK(BM_SalesIntoObjects_Sqlite)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zentil::bench
