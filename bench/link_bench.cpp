// The inventory link on loopback, every figure against a second process and
// beside its floor in the same run:
// - sending 10,000 queued stock changes to a master that keeps stock (a small
//   stand-in master in a child process: a copy of this program declines stock
//   changes), with a master that keeps the connection open and one that
//   closes it after every answer; the floor is the same requests and answers
//   over one plain loopback socket;
// - a full download of 100,000 items from `zentilctl serve` on a shop folder
//   of that size, into an empty till and into a till already in step; the
//   floor is the same answer written by a plain loopback server;
// - the two copies kept in step through a connection cut half way through
//   the download: the till must be unchanged and still due a full download,
//   and the next run must bring every one of the 100,000 items over.
// The child processes are this program started again with
// ZENTIL_LINK_BENCH_ROLE set, so they begin with no threads of the parent's.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/item_record.h"
#include "link/link_client.h"
#include "link/link_settings.h"
#include "money/business.h"
#include "platform/shared_file.h"
#include "sales/stock_queue.h"
#include "sales/transaction_store.h"
#include "shop_folder.h"
#include "store/field_codec.h"
#include "store/record.h"
#include "store/record_enumerator.h"
#include "store/table.h"
#include "support/loopback.h"

namespace zentil {
namespace {

using testing::ConnectTo;
using testing::ListenOnLoopback;
using testing::SendAll;

constexpr int kChanges = 10000;
constexpr int kItems = 100000;
constexpr char kKey[] = "bench key";
constexpr char kLocation[] = "Front";

// ---- Child processes -------------------------------------------------------

std::string ReadFile(const std::string& path) {
  std::string text;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) ReadAll(fd, &text);
  if (fd >= 0) close(fd);
  return text;
}

void SayPort(int port) {
  std::printf("listening on port %d\n", port);
  std::fflush(stdout);
}

// A master that keeps stock: takes every quantity change, answers
// "/count" with the number taken since the last count, and keeps a
// connection open for `per_connection` requests.
int RunStockMaster(int per_connection) {
  httplib::Server master;
  std::atomic<long> taken{0};
  master.set_keep_alive_max_count(static_cast<size_t>(per_connection));
  master.Get("/link-quantitychange", [&](const httplib::Request& request, httplib::Response& out) {
    if (request.has_param("item")) ++taken;
    out.set_content("Quantity Change Successful\n", "text/plain");
  });
  master.Get("/count", [&](const httplib::Request&, httplib::Response& out) {
    out.set_content(std::to_string(taken.exchange(0)), "text/plain");
  });
  int port = master.bind_to_any_port("127.0.0.1");
  SayPort(port);
  master.listen_after_bind();
  return 0;
}

// The floors' server: every connection gets `answer` once per request head
// that arrives on it; with `close_after`, the connection is then shut like
// the link server's (write side first, then wait for the client to close).
int RunPlainServer(const std::string& answer, bool close_after) {
  int port = 0;
  int listener = ListenOnLoopback(&port);
  SayPort(port);
  std::vector<char> buffer(65536);
  while (true) {
    int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::string pending;
    ssize_t n;
    while ((n = recv(fd, buffer.data(), buffer.size(), 0)) > 0) {
      pending.append(buffer.data(), static_cast<size_t>(n));
      size_t end;
      bool stop = false;
      while ((end = pending.find("\r\n\r\n")) != std::string::npos) {
        pending.erase(0, end + 4);
        if (!SendAll(fd, answer)) stop = true;
        if (close_after) {
          shutdown(fd, SHUT_WR);
          stop = false;
        }
      }
      if (stop) break;
    }
    close(fd);
  }
}

int RunRole(const std::string& role) {
  signal(SIGPIPE, SIG_IGN);
  const char* argument = std::getenv("ZENTIL_LINK_BENCH_ARG");
  const std::string arg = argument != nullptr ? argument : "";
  if (role == "stock-master") return RunStockMaster(std::atoi(arg.c_str()));
  if (role == "plain-stream") return RunPlainServer(ReadFile(arg), true);
  if (role == "plain-pingpong") return RunPlainServer(ReadFile(arg), false);
  return 2;
}

// Runs before main: a child started for a role never gets to the benchmarks.
const bool kChild = [] {
  const char* role = std::getenv("ZENTIL_LINK_BENCH_ROLE");
  if (role == nullptr) return false;
  std::_Exit(RunRole(role));
}();

// A child process listening on loopback; killed when this goes.
class Child {
 public:
  // `argv` is run with `env` added ("NAME=value"); it says
  // "listening on port N" first thing.
  Child(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) std::abort();
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], STDOUT_FILENO);
      for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
    close(out[1]);
    char line[128] = {};
    ssize_t n = read(out[0], line, sizeof(line) - 1);
    close(out[0]);
    if (n <= 0 || std::sscanf(line, "listening on port %d", &port_) != 1) {
      std::fprintf(stderr, "%s did not start: %s\n", argv[0].c_str(), line);
      std::abort();
    }
  }
  ~Child() {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  int port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

std::string SelfPath() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

std::unique_ptr<Child> StartRole(const std::string& role, const std::string& arg) {
  return std::make_unique<Child>(
      std::vector<std::string>{SelfPath()},
      std::vector<std::string>{"ZENTIL_LINK_BENCH_ROLE=" + role, "ZENTIL_LINK_BENCH_ARG=" + arg});
}

// ---- The two shops ---------------------------------------------------------

void WriteText(const std::string& path, std::string_view text) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0660);
  if (fd < 0 || !WriteAll(fd, text)) std::abort();
  close(fd);
}

// The master (100,000 items) served by `zentilctl serve`, and the answer
// it gives to a full download, made once per run in the working directory.
class Shops {
 public:
  static Shops& Get() {
    static Shops shops;
    return shops;
  }
  const std::string& root() const { return root_; }
  // The master is made on first use.
  const std::string& master() {
    MakeMaster();
    return master_;
  }
  int master_port() {
    MakeMaster();
    return server_->port();
  }
  // The master's whole HTTP answer to a full download.
  const std::string& download_answer() {
    MakeMaster();
    return download_answer_;
  }
  const std::string& download_answer_file() {
    MakeMaster();
    return download_answer_file_;
  }

  // A till at root/`name` with the link client pointed at `port`; made as a
  // first run makes it (no items) when missing.
  std::string Till(const std::string& name, int port) {
    std::string till = root_ + "/" + name;
    if (!std::filesystem::exists(till) && !bench::MakeShopFolder(till, {0, 0, 1, 8, 1})) {
      std::abort();
    }
    SaveLinkPage(till, {true, kKey, "127.0.0.1", std::to_string(port), kLocation, false, ""});
    return till;
  }

  ~Shops() {
    server_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

 private:
  Shops() {
    std::string pattern = std::filesystem::current_path().string() + "/link-bench-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    root_ = pattern;
  }

  void MakeMaster() {
    if (server_) return;
    master_ = root_ + "/master";
    if (!bench::MakeShopFolder(master_, {kItems, 0, 1, 8, 15})) std::abort();
    SaveLinkPage(master_, {false, "", "", "", "", true, kKey});
    const char* zentilctl = std::getenv("ZENTILCTL");
    server_ = std::make_unique<Child>(
        std::vector<std::string>{zentilctl != nullptr ? zentilctl : ZENTIL_BENCH_ZENTILCTL,
                                 "--folder", master_, "serve", "--manual", "--address", "127.0.0.1",
                                 "--port", "0"},
        std::vector<std::string>{});
    // The answer as it comes off the wire, for the floor's server to repeat.
    LinkSettings settings;
    settings.client_auth_key = kKey;
    settings.server_address = "127.0.0.1";
    settings.server_port = server_->port();
    RawAnswer answer = SendRawRequest(settings, "/link-sync?auth=" + UrlEncode(kKey), true);
    if (!answer.body || answer.body->rfind("Connection Accepted\n", 0) != 0) std::abort();
    download_answer_ =
        "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\n"
        "Content-Length: " +
        std::to_string(answer.body->size()) + "\r\nConnection: close\r\n\r\n" + *answer.body;
    download_answer_file_ = root_ + "/download-answer";
    WriteText(download_answer_file_, download_answer_);
  }

  std::string root_;
  std::string master_;
  std::unique_ptr<Child> server_;
  std::string download_answer_;
  std::string download_answer_file_;
};

// ---- 10,000 queued stock changes -------------------------------------------

// The code and the change of queued stock change `n`.
std::string QueuedCode(int n) { return bench::ShopItemCode(n); }
double QueuedChange(int n) { return -1.0 - n % 3; }

void QueueChanges(const std::string& till) {
  const bool durable = DurableWrites();
  SetDurableWrites(false);
  Business folder(till);
  for (int n = 0; n < kChanges; ++n) QueueStockChange(folder, QueuedCode(n), QueuedChange(n));
  SetDurableWrites(durable);
}

size_t QueuedCount(const std::string& till) {
  std::error_code ignored;
  auto walk = std::filesystem::directory_iterator(TablePath(till, kSyncItemsTable), ignored);
  return static_cast<size_t>(std::distance(begin(walk), end(walk)));
}

// Arg: the requests the master answers on one connection before closing it.
void BM_SendQueuedChanges(benchmark::State& state) {
  Shops& shops = Shops::Get();
  std::unique_ptr<Child> master = StartRole("stock-master", std::to_string(state.range(0)));
  const std::string till = shops.Till("queue-till", master->port());
  httplib::Client counter("127.0.0.1", master->port());
  for (auto _ : state) {
    state.PauseTiming();
    QueueChanges(till);
    if (QueuedCount(till) != kChanges) state.SkipWithError("the changes were not queued");
    state.ResumeTiming();
    LinkSession session(till);
    std::string error = session.SendQueue(LoadLinkSettings(till), nullptr);
    state.PauseTiming();
    httplib::Result taken = counter.Get("/count");
    if (!error.empty()) state.SkipWithError(error.c_str());
    if (session.delivered() != kChanges || QueuedCount(till) != 0 || !taken ||
        taken->body != std::to_string(kChanges)) {
      state.SkipWithError("not every change reached the master once");
    }
    state.ResumeTiming();
  }
  state.counters["changes"] = kChanges;
}
BENCHMARK(BM_SendQueuedChanges)
    ->ArgName("requests_per_connection")
    ->Arg(100)
    ->Arg(1)
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The floor: the same requests and answers, one after the other over one
// plain loopback socket to a server that only writes the answer back.
void BM_SendQueuedChangesFloor(benchmark::State& state) {
  Shops& shops = Shops::Get();
  // The master's answer as it comes over the wire.
  const std::string answer =
      "HTTP/1.1 200 OK\r\nContent-Length: 27\r\nContent-Type: text/plain\r\n"
      "Keep-Alive: timeout=5, max=100\r\n\r\nQuantity Change Successful\n";
  const std::string answer_file = shops.root() + "/quantity-answer";
  WriteText(answer_file, answer);
  std::unique_ptr<Child> server = StartRole("plain-pingpong", answer_file);
  std::vector<std::string> requests;
  for (int n = 0; n < kChanges; ++n) {
    char qty[64];
    std::snprintf(qty, sizeof(qty), "%f", QueuedChange(n));
    requests.push_back("GET /link-quantitychange?auth=" + UrlEncode(kKey) + "&item=" +
                       UrlEncode(QueuedCode(n)) + "&loc=" + UrlEncode(kLocation) + "&qty=" + qty +
                       " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server->port()) +
                       "\r\nAccept: */*\r\nConnection: keep-alive\r\n"
                       "User-Agent: cpp-httplib/0.11.4\r\n\r\n");
  }
  std::vector<char> buffer(4096);
  for (auto _ : state) {
    int fd = ConnectTo(server->port());
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    for (const std::string& request : requests) {
      if (!SendAll(fd, request)) state.SkipWithError("send failed");
      size_t got = 0;
      while (got < answer.size()) {
        ssize_t n = recv(fd, buffer.data(), buffer.size(), 0);
        if (n <= 0) {
          state.SkipWithError("recv failed");
          break;
        }
        got += static_cast<size_t>(n);
      }
    }
    close(fd);
  }
  state.counters["changes"] = kChanges;
}
BENCHMARK(BM_SendQueuedChangesFloor)
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// ---- A full download of 100,000 items --------------------------------------

int CountItems(const std::string& till) {
  std::error_code ignored;
  auto walk = std::filesystem::directory_iterator(ItemsTablePath(till), ignored);
  return static_cast<int>(std::distance(begin(walk), end(walk)));
}

// Arg 0: into a till with no items (every item created); 1: into a till
// that already has them all as the master has them (nothing written).
void BM_FullDownload(benchmark::State& state) {
  Shops& shops = Shops::Get();
  const bool in_step = state.range(0) == 1;
  const std::string till = shops.Till(in_step ? "in-step-till" : "empty-till", shops.master_port());
  if (in_step && CountItems(till) != kItems) {
    LinkSession first(till);
    first.DownloadItems(LoadLinkSettings(till));
  }
  for (auto _ : state) {
    state.PauseTiming();
    if (!in_step) {
      std::error_code ignored;
      std::filesystem::remove_all(ItemsTablePath(till), ignored);
    }
    state.ResumeTiming();
    LinkSession session(till);
    std::string error = session.DownloadItems(LoadLinkSettings(till));
    if (!error.empty()) state.SkipWithError(error.c_str());
    const auto& applied = session.applied();
    if (!applied || applied->created != (in_step ? 0 : kItems) || applied->updated != 0) {
      state.SkipWithError("the download did not bring the items as expected");
    }
  }
  state.counters["items"] = kItems;
  state.counters["MB"] = static_cast<double>(shops.download_answer().size()) / 1e6;
}
BENCHMARK(BM_FullDownload)
    ->ArgName("till_in_step")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The floor: the same request and the same answer bytes over a plain
// loopback socket, read to the end.
void BM_FullDownloadFloor(benchmark::State& state) {
  Shops& shops = Shops::Get();
  std::unique_ptr<Child> server = StartRole("plain-stream", shops.download_answer_file());
  const std::string request =
      "GET /link-sync?auth=" + UrlEncode(kKey) + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
  std::vector<char> buffer(65536);
  for (auto _ : state) {
    int fd = ConnectTo(server->port());
    if (!SendAll(fd, request)) state.SkipWithError("send failed");
    size_t got = 0;
    ssize_t n;
    while ((n = recv(fd, buffer.data(), buffer.size(), 0)) > 0) got += static_cast<size_t>(n);
    close(fd);
    if (got != shops.download_answer().size()) state.SkipWithError("the answer came short");
  }
  state.counters["items"] = kItems;
}
BENCHMARK(BM_FullDownloadFloor)
    ->Iterations(3)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// ---- In step through a cut connection --------------------------------------

// Stands between the till and the master: passes each request on and at most
// `limit` bytes of the answer back, then closes both connections.
class Relay {
 public:
  explicit Relay(int master_port) : master_port_(master_port) {
    listener_ = ListenOnLoopback(&port_);
    thread_ = std::thread([this] { Serve(); });
  }
  ~Relay() {
    shutdown(listener_, SHUT_RDWR);
    thread_.join();
    close(listener_);
  }
  int port() const { return port_; }
  std::atomic<size_t> limit{SIZE_MAX};

 private:
  void Serve() {
    std::vector<char> buffer(65536);
    while (true) {
      int till = accept(listener_, nullptr, nullptr);
      if (till < 0) return;
      int master = ConnectTo(master_port_);
      ssize_t n;
      std::string request;
      while (request.find("\r\n\r\n") == std::string::npos &&
             (n = recv(till, buffer.data(), buffer.size(), 0)) > 0) {
        request.append(buffer.data(), static_cast<size_t>(n));
      }
      SendAll(master, request);
      size_t passed = 0;
      while (passed < limit && (n = recv(master, buffer.data(), buffer.size(), 0)) > 0) {
        size_t part = std::min(static_cast<size_t>(n), limit - passed);
        if (!SendAll(till, std::string_view(buffer.data(), part))) break;
        passed += part;
      }
      close(master);
      close(till);
    }
  }

  int master_port_;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
};

// Items of `folder` not as they are at the master, or missing there.
int ItemsNotAsMastersAre(const std::string& folder, const std::string& master) {
  int differing = 0, count = 0;
  Record item, masters;
  const std::string master_items = ItemsTablePath(master);
  for (RecordEnumerator walk(ItemsTablePath(folder), item); walk.Next(); ++count) {
    if (!masters.Open(master_items, item.key()) ||
        masters.GetInt64(kItemValueField) != item.GetInt64(kItemValueField) ||
        masters.GetText(kItemDescriptionField) != item.GetText(kItemDescriptionField) ||
        (masters.GetInt(kItemTaxRateField) == 1) != (item.GetInt(kItemTaxRateField) == 1)) {
      ++differing;
    }
    masters.Close();
  }
  return differing + (kItems - count);
}

// The till holds the 100,000 codes at old prices (Value 1, "Old", no tax,
// Sync set); a run whose download is cut half way must leave every one of
// them so and the till still due a full download; the next run brings them
// all as the master has them. The time is that of the completing run.
void BM_InStepThroughACutConnection(benchmark::State& state) {
  Shops& shops = Shops::Get();
  Relay relay(shops.master_port());
  const std::string till = shops.Till("cut-till", relay.port());
  for (auto _ : state) {
    state.PauseTiming();
    const std::string old_item = EncodeFields({{kItemDescriptionField, "Old", false, false},
                                               {kItemValueField, "1", false, false},
                                               {kItemTaxRateField, "0", false, false},
                                               {kItemSyncField, "1", false, false}});
    for (int n = 0; n < kItems; ++n) {
      WriteText(RecordPath(ItemsTablePath(till), bench::ShopItemCode(n)), old_item);
    }
    LinkSession session(till);
    const LinkSettings settings = LoadLinkSettings(till);
    relay.limit = shops.download_answer().size() / 2;
    std::string error = session.Run();
    if (error.rfind("File download failed. The master closed the connection after", 0) != 0) {
      state.SkipWithError(("the cut run said: " + error).c_str());
    }
    int old = 0;
    Record item;
    for (RecordEnumerator walk(ItemsTablePath(till), item); walk.Next();) {
      old += item.GetInt64(kItemValueField) == 1 && item.GetText(kItemDescriptionField) == "Old";
    }
    if (old != kItems) state.SkipWithError("the cut download changed the till");
    std::optional<std::string> next = session.NextDownloadQuery(settings);
    if (session.last_download() != 0 || !next ||
        next->find("&sinceseconds=") != std::string::npos) {
      state.SkipWithError("the cut download moved the sync time");
    }
    relay.limit = SIZE_MAX;
    state.ResumeTiming();
    error = session.Run();
    state.PauseTiming();
    if (!error.empty()) state.SkipWithError(error.c_str());
    if (int wrong = ItemsNotAsMastersAre(till, shops.master()); wrong != 0) {
      state.SkipWithError(
          (std::to_string(wrong) + " items are not as the master has them").c_str());
    }
    state.ResumeTiming();
  }
  state.counters["items"] = kItems;
}
BENCHMARK(BM_InStepThroughACutConnection)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace zentil
