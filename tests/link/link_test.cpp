// The inventory link on loopback: this program's server answering a client
// session, two copies driven through zentilctl, a master that keeps stock
// (the test's own web server), masters that never answer, cut their answers
// short or trickle them, a relay that cuts the connection, idle connections
// and malformed requests.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "catalogue/item_record.h"
#include "link/item_list.h"
#include "link/link_client.h"
#include "link/link_page.h"
#include "link/link_server.h"
#include "link/link_settings.h"
#include "money/business.h"
#include "money/currency_format.h"
#include "money/number_format.h"
#include "sales/stock_queue.h"
#include "sales/transaction_store.h"
#include "store/record.h"
#include "store/record_enumerator.h"
#include "store/table.h"
#include "support/loopback.h"
#include "support/program_run.h"
#include "support/test_env.h"

namespace zentil {
namespace {

using testing::ConnectTo;
using testing::ListenOnLoopback;

// Writes the item, new or existing, under `code` in the folder's items table. `sync` stores "1" in
// the sync field, which marks the item as one that came from a master: a later full download
// deletes such an item if the master no longer lists it, and leaves unmarked items alone. The
// ASSERT returns only from this helper, so the calling test carries on after a failed flush.
void AddItem(const std::string& folder, const std::string& code, const std::string& description,
             Money value, int tax, bool sync = false) {
  Record item;
  item.OpenOrNew(ItemsTablePath(folder), code);
  item.SetText(kItemDescriptionField, description);
  item.SetInt64(kItemValueField, value);
  item.SetInt(kItemTaxRateField, tax);
  if (sync) item.SetText(kItemSyncField, "1");
  ASSERT_TRUE(item.Flush().ok());
}

// The keys of the till's pending stock changes.
std::vector<std::string> QueuedChanges(const std::string& folder) {
  // Each file in the sync-items table directory is one pending change, and its key is the file
  // name without extension. The order follows directory iteration and is not fixed, so callers
  // compare sizes or sort the keys.
  std::vector<std::string> keys;
  for (const auto& entry :
       std::filesystem::directory_iterator(TablePath(folder, kSyncItemsTable))) {
    keys.push_back(entry.path().stem().string());
  }
  return keys;
}

// Saves the form through the same path the settings page uses. A save that fails stops only this
// helper, not the test that called it.
void SetOptions(const std::string& folder, const LinkPageForm& form) {
  ASSERT_TRUE(SaveLinkPage(folder, form));
}

// A master written for the test: every connection, once its request has
// come, gets `answer` in pieces of `piece` bytes `pause` apart (all at once
// when `piece` is 0), and is then closed.
class FakeMaster {
 public:
  // When `piece` is 0 it becomes the full answer size, so the loop in Serve sends everything in
  // one go. With an empty answer, piece_ is 0 too, but the send loop then never runs. This relies
  // on answer_ being declared before piece_: members are initialised in declaration order, so
  // answer_ already holds the moved string when its size is read.
  explicit FakeMaster(std::string answer, size_t piece = 0,
                      std::chrono::milliseconds pause = std::chrono::milliseconds(0))
      : answer_(std::move(answer)), piece_(piece == 0 ? answer_.size() : piece), pause_(pause) {
    // ListenOnLoopback fills port_ with the port it picked. The thread starts only after that, so
    // Serve never sees an unset listener.
    listener_ = ListenOnLoopback(&port_);
    thread_ = std::thread([this] { Serve(); });
  }
  // The order matters here. stopping_ is set first so Serve's loop ends. shutdown makes a blocked
  // accept return an error. join happens before close, so the thread never touches a closed
  // descriptor.
  ~FakeMaster() {
    stopping_ = true;
    shutdown(listener_, SHUT_RDWR);  // wakes the accept
    thread_.join();
    close(listener_);
  }
  int port() const { return port_; }
  // The requests that came whole (each is answered).
  int taken() const { return taken_; }

 private:
  // Handles one connection at a time, which means a client that opens a second connection waits
  // until the first is closed. Only the request head is read, up to the blank line, which is
  // enough for the GET requests the link sends. A peer that closes before the blank line is still
  // answered, but it is not counted in taken_.
  void Serve() {
    while (!stopping_) {
      int fd = accept(listener_, nullptr, nullptr);
      if (fd < 0) return;
      std::string request;
      char buffer[4096];
      ssize_t n;
      while (request.find("\r\n\r\n") == std::string::npos &&
             (n = recv(fd, buffer, sizeof(buffer), 0)) > 0) {
        request.append(buffer, static_cast<size_t>(n));
      }
      if (request.find("\r\n\r\n") != std::string::npos) ++taken_;
      // The last substr is clamped to whatever is left. For a 40-byte answer with piece 16, the
      // pieces are 16, 16 and 8, with a pause before the second and the third. Checking stopping_
      // means a trickled answer is abandoned at the next piece, so the destructor waits at most
      // one pause.
      for (size_t at = 0; at < answer_.size() && !stopping_; at += piece_) {
        if (at > 0) std::this_thread::sleep_for(pause_);
        std::string_view part = std::string_view(answer_).substr(at, piece_);
        // A failed send means the client has gone, so the rest of the answer is dropped.
        if (send(fd, part.data(), part.size(), MSG_NOSIGNAL) <= 0) break;
      }
      // Closing after every answer is how answers without a length, or with a cut length, end for
      // the client.
      close(fd);
    }
  }

  std::string answer_;
  size_t piece_;
  std::chrono::milliseconds pause_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  // Atomic because the serving thread increments it while the test thread reads it.
  std::atomic<int> taken_{0};
  std::thread thread_;
};

// The records of a whole list; a broken one reads as {"<broken>"}.
std::vector<std::vector<std::string>> ReadAll(std::string_view list) {
  // Calls ReadItemListRecord until it stops returning kRecord. kBroken appends the {"<broken>"}
  // marker. Any other result ends the list cleanly. For "\"A\",\"1\"\r\n\"B\",\"2\"", the result
  // is {"A","1"} followed by the marker, because the second record has no line end.
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> fields;
  ItemListRead read;
  // `fields` is reused across calls and copied into `records` after each successful read.
  while ((read = ReadItemListRecord(list, fields)) == ItemListRead::kRecord) {
    records.push_back(fields);
  }
  if (read == ItemListRead::kBroken) records.push_back({"<broken>"});
  return records;
}

TEST(ItemListTest, LinesRoundTripAndQuotedFieldsRunAcrossLines) {
  using Records = std::vector<std::vector<std::string>>;
  // Every field is quoted and each inner quote is doubled, so a comma inside a quoted field stays
  // part of that field.
  std::string line = ItemListLine({"A1", "", "$1,234.50", "Mug \"large\", blue", "1"});
  EXPECT_EQ(line, "\"A1\",\"\",\"$1,234.50\",\"Mug \"\"large\"\", blue\",\"1\"\r\n");
  EXPECT_EQ(ReadAll(line), (Records{{"A1", "", "$1,234.50", "Mug \"large\", blue", "1"}}));
  // The server writes no line break inside a field.
  EXPECT_EQ(ItemListLine({"S", "a\r\nb\nc\rd"}), "\"S\",\"a b c d\"\r\n");

  const struct {
    const char* what;
    std::string list;
    Records records;
  } cases[] = {
      {"plain fields and LF endings", "x,\"y\"\nz\n", {{"x", "y"}, {"z"}}},
      {"a quoted line break stays in its field",
       "\"SOUP\",\"\",\"$1.00\",\"Soup\r\nEVIL\",\"\",\"0.01\",\"1\"\r\n",
       {{"SOUP", "", "$1.00", "Soup\r\nEVIL", "", "0.01", "1"}}},
      {"no line break after the last record",
       "\"A\",\"1\"\r\n\"B\",\"2\"",
       {{"A", "1"}, {"<broken>"}}},
      {"a quote never closed", "\"A\",\"1\r\n", {{"<broken>"}}},
      {"a lone CR ends nothing", "\"A\",\"1\"\r", {{"<broken>"}}},
      {"empty", "", {}},
  };
  // Each case prints its `what` on failure, so a broken case can be found without a debugger.
  for (const auto& c : cases) EXPECT_EQ(ReadAll(c.list), c.records) << c.what;
}

// CheckLinkPage reports only the first failing field, so each case leaves earlier fields valid and
// breaks exactly one.
TEST(LinkSettingsTest, PageChecksInOrder) {
  struct Case {
    const char* what;
    LinkPageForm form;
    bool web;
    const char* field;  // "" when the page is accepted
  };
  // The form is positional: client on, client key, address, port, then further fields up to server
  // on and server key. The port case uses 70000 because it is above 65535, the largest TCP port.
  const Case cases[] = {
      {"nothing on", {}, true, ""},
      {"client without key", {true, "", "h", "1096"}, true, kClientAuthKeyField},
      {"client without address", {true, "k", "", "1096"}, true, kServerAddressField},
      {"client without port", {true, "k", "h", ""}, true, kServerPortField},
      {"client with port 70000", {true, "k", "h", "70000"}, true, kServerPortField},
      {"client complete", {true, "k", "h", "1096"}, true, ""},
      {"server without key", {false, "", "", "", "", true, ""}, true, kServerAuthKeyField},
      {"server with web off", {false, "", "", "", "", true, "s"}, false, kServerAuthKeyField},
  };
  for (const Case& c : cases) {
    // The field is "" when the page passes, so a passing form and a failing form compare in the
    // same way.
    std::optional<FieldError> error = CheckLinkPage(c.form, c.web);
    EXPECT_EQ(error ? error->field : "", c.field) << c.what;
  }
  EXPECT_EQ(CheckLinkPage({true, "k", "h", "port"}, true)->message,
            "Please enter a valid port number used by the master program to accept web "
            "connections. By default, Bodrell uses port 1097 and Zentil uses port 1096.");
  // With web access off, the server-key field is reported even though a key is filled in, and the
  // title changes to name the missing web access.
  EXPECT_EQ(CheckLinkPage({false, "", "", "", "", true, "s"}, false)->title, "Web Access Required");
}

class LinkTest : public testing::ZentilTest {
 protected:
  // Each test gets separate master and till folders under the test root. The two Business objects
  // are not kept; later code reaches both folders again by path.
  void SetUp() override {
    ZentilTest::SetUp();
    master_ = root() + "/master";
    till_ = root() + "/till";
    Business master(master_);
    Business till(till_);
  }
  // The default key contains spaces and an '&'. The stock test expects it to arrive at the master
  // unchanged as the auth parameter, which shows it is encoded in the query.
  LinkSettings TillSettings(int port, const std::string& key = "shop key & more") {
    LinkSettings settings;
    settings.client_enabled = true;
    settings.client_auth_key = key;
    settings.server_address = "127.0.0.1";
    settings.server_port = port;
    settings.client_location = "Front";
    return settings;
  }
  // Goes through LinkPageFromSettings, so the stored options are exactly what the settings page
  // would store.
  void SaveTill(const LinkSettings& settings) {
    LinkPageForm form = LinkPageFromSettings(settings);
    SetOptions(till_, form);
  }
  std::string master_, till_;
};

TEST_F(LinkTest, TheServerChecksTheAccessCodeOfEveryBusiness) {
  std::vector<std::string> businesses{master_, master_ + "/MultiBus/1"};
  Business second(businesses[1]);
  // A missing key is rejected before any business is checked.
  EXPECT_EQ(LinkAnswer("/link-sync", std::nullopt, false, std::nullopt, businesses),
            "Connection rejected -- missing authorization key.");
  // No business has its server side on yet, so any key is refused with the not-enabled message
  // rather than the invalid-key one.
  EXPECT_EQ(LinkAnswer("/link-sync", "x", false, std::nullopt, businesses),
            "Connection rejected -- Application integration not enabled by Zentil.");
  SetOptions(businesses[1], {false, "", "", "", "", true, "second key"});
  // Once one business on the list has a server key, a wrong key is reported as invalid.
  EXPECT_EQ(LinkAnswer("/link-sync", "x", false, std::nullopt, businesses),
            "Connection rejected -- invalid authorization key.");
  // The first business has no key, yet "second key" passes, so every business on the list is
  // tried. The boolean argument selects the test answer rather than the item list.
  EXPECT_EQ(LinkAnswer("/link-sync", "second key", true, std::nullopt, businesses),
            "Connection test successful.\n");
  EXPECT_EQ(LinkAnswer("/link-sync", "second key", false, std::nullopt, businesses),
            "No New Items\n");
  EXPECT_EQ(LinkAnswer("/link-quantitychange", "second key", false, std::nullopt, businesses),
            "Quantity Change Not Supported\n");
  EXPECT_EQ(LinkAnswer("/link-locreq", "second key", false, std::nullopt, businesses),
            "Locations Not Supported\n");
  EXPECT_TRUE(ConstantTimeEquals("abc", "abc"));
  EXPECT_FALSE(ConstantTimeEquals("abc", "abd"));
  // Strings of different lengths compare unequal even when one is a prefix of the other.
  EXPECT_FALSE(ConstantTimeEquals("abc", "abcd"));
}

TEST_F(LinkTest, TwoTillsKeepTheirCataloguesInStep) {
  SetOptions(master_, {false, "", "", "", "", true, "shop key & more"});
  AddItem(master_, "TEA", "Green tea, \"loose\"", 450, 1);
  AddItem(master_, "MUG", "Mug", 1200, 3);
  AddItem(till_, "OLD", "Gone from the master", 100, 1, /*sync=*/true);
  AddItem(till_, "MINE", "The till's own", 100, 1);
  LinkServer server(master_);
  // Port 0 lets the system choose a free port, and server.port() reports the one chosen.
  ASSERT_TRUE(server.Start("127.0.0.1", 0));
  LinkSettings settings = TillSettings(server.port());
  SaveTill(settings);

  EXPECT_EQ(TestItemLink(settings), "");
  EXPECT_EQ(TestQuantityLink(settings), "");
  // A wrong key comes back as the master's rejection text, unchanged.
  EXPECT_EQ(TestItemLink(TillSettings(server.port(), "wrong")),
            "Connection rejected -- invalid authorization key.");

  // A sale's stock change against a master that keeps no stock: discarded.
  Business till(till_);
  // The LinkServer answers quantity changes with "Quantity Change Not Supported", and the run
  // drops the change instead of keeping it queued.
  ASSERT_TRUE(QueueStockChange(till, "TEA", -2));
  LinkSession session(till_);
  EXPECT_EQ(session.Run(), "");
  EXPECT_TRUE(QueuedChanges(till_).empty());

  // The first download is full: items pulled with Sync, the vanished synced
  // item deleted, the till's own item kept.
  Record tea;
  ASSERT_TRUE(tea.Open(ItemsTablePath(till_), "TEA"));
  EXPECT_EQ(tea.GetText(kItemDescriptionField), "Green tea, \"loose\"");
  EXPECT_EQ(tea.GetInt64(kItemValueField), 450);
  EXPECT_EQ(tea.GetInt(kItemTaxRateField), 1);
  EXPECT_EQ(tea.GetText(kItemSyncField), "1");
  EXPECT_FALSE(Record::Exists(ItemsTablePath(till_), "OLD"));
  EXPECT_TRUE(Record::Exists(ItemsTablePath(till_), "MINE"));

  // Ten minutes later nothing is asked; twenty minutes later only what changed since.
  clock().Advance(600);
  EXPECT_FALSE(session.NextDownloadQuery(settings));
  clock().Advance(600);
  std::optional<std::string> next = session.NextDownloadQuery(settings);
  ASSERT_TRUE(next);
  // The value is the time since the full download during Run: 600 + 600 = 1200 seconds.
  EXPECT_NE(next->find("&sinceseconds=1200"), std::string::npos);
  server.Stop();
}

TEST_F(LinkTest, SummedChangesReachAMasterThatKeepsStock) {
  httplib::Server master;
  std::mutex mutex;
  std::vector<std::string> requests;
  std::set<int> connections;  // the till's ports
  bool fail_next = false;
  // The handler runs on the server's own threads, so its writes to `requests` and `connections`
  // are guarded by `mutex`. remote_port is the till's end of the TCP connection, so each distinct
  // port means one connection.
  master.Get("/link-quantitychange", [&](const httplib::Request& request, httplib::Response& out) {
    std::lock_guard<std::mutex> lock(mutex);
    connections.insert(request.remote_port);
    requests.push_back(request.get_param_value("item") + " " + request.get_param_value("qty") +
                       " " + request.get_param_value("auth") + " " +
                       request.get_param_value("loc"));
    if (fail_next) {
      out.set_content("Server busy\n", "text/plain");
      return;
    }
    // A refused item name still counts as an answer. The GONE change leaves the queue all the
    // same, as the empty-queue check below shows.
    out.set_content(request.get_param_value("item") == "GONE"
                        ? "Quantity change failed -- invalid item name: GONE\n"
                        : "Quantity Change Successful\n",
                    "text/plain");
  });
  master.Get("/link-sync", [](const httplib::Request&, httplib::Response& out) {
    out.set_content("No New Items\n", "text/plain");
  });
  // Binding before listening makes the port known at once. The loop below waits for is_running so
  // the till does not connect before the server loop is up.
  int port = master.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { master.listen_after_bind(); });
  while (!master.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  LinkSettings settings = TillSettings(port);
  SaveTill(settings);
  Business till(till_);
  // Two changes to the same item are summed into one request, -2 + -3 = -5. The quantity is sent
  // with six decimals, "-5.000000".
  ASSERT_TRUE(QueueStockChange(till, "A&B", -2));
  ASSERT_TRUE(QueueStockChange(till, "A&B", -3));
  ASSERT_TRUE(QueueStockChange(till, "GONE", 1));
  LinkSession session(till_);
  EXPECT_EQ(session.Run(), "");
  // The queue's order is not fixed, so the requests are sorted before comparing.
  std::sort(requests.begin(), requests.end());
  EXPECT_EQ(requests, (std::vector<std::string>{"A&B -5.000000 shop key & more Front",
                                                "GONE 1.000000 shop key & more Front"}));
  EXPECT_TRUE(QueuedChanges(till_).empty());
  // The master keeps connections open, so the run used one.
  EXPECT_EQ(connections.size(), 1u);

  // A refused change stays queued for the next run.
  fail_next = true;
  ASSERT_TRUE(QueueStockChange(till, "TEA", 4));
  // Any answer other than success is returned as the error, word for word, and that change stays
  // queued.
  EXPECT_EQ(session.SendQueue(settings, nullptr), "Server busy\n");
  EXPECT_EQ(QueuedChanges(till_).size(), 1u);
  fail_next = false;
  EXPECT_EQ(session.SendQueue(settings, nullptr), "");
  EXPECT_TRUE(QueuedChanges(till_).empty());
  master.stop();
  serving.join();
}

TEST_F(LinkTest, AMasterThatClosesAKeptConnectionLosesNoChange) {
  // It answers as if it kept the connection and closes it all the same, so
  // the next change goes out before or after the till has seen it closed.
  const std::string taken = "Quantity Change Successful\n";
  // The HTTP/1.1 reply with a Content-Length looks reusable, but FakeMaster closes the connection
  // after every answer and serves one connection at a time.
  FakeMaster master("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(taken.size()) +
                    "\r\n\r\n" + taken);
  SaveTill(TillSettings(master.port()));
  Business till(till_);
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(QueueStockChange(till, "C" + std::to_string(i), -1));
  LinkSession session(till_);
  // Thirty changes, each needing a fresh connection. The test expects each one to be counted
  // exactly once, as delivered by the till and as taken by the master, so none is lost on a closed
  // connection and none is sent twice.
  EXPECT_EQ(session.SendQueue(TillSettings(master.port()), nullptr), "");
  EXPECT_EQ(session.delivered(), 30);
  EXPECT_EQ(master.taken(), 30);  // none twice
  EXPECT_TRUE(QueuedChanges(till_).empty());
}

TEST_F(LinkTest, AMasterThatNeverAnswersLosesNothing) {
  // A socket that accepts connections and never says a word.
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  ASSERT_EQ(listen(listener, 16), 0);
  socklen_t length = sizeof(address);
  // sin_port was left at 0, so the system picked the port, and getsockname reads it back.
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  LinkSettings settings = TillSettings(ntohs(address.sin_port));
  SaveTill(settings);
  Business till(till_);
  ASSERT_TRUE(QueueStockChange(till, "TEA", -1));
  // With {1, 1, 1, 1, 1} given to the session, the run is expected to end well within ten seconds,
  // with the error below.
  LinkSession session(till_, {1, 1, 1, 1, 1});
  auto started = std::chrono::steady_clock::now();
  std::string error = session.Run();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  EXPECT_EQ(error, "Unable to connect to 127.0.0.1 through port " +
                       std::to_string(settings.server_port) +
                       ".\nServer failed to respond to connection attempt.");
  EXPECT_EQ(QueuedChanges(till_).size(), 1u);
  close(listener);
}

TEST_F(LinkTest, TwoCopiesThroughZentilctlServeAndLinkCommands) {
  SetOptions(master_, {false, "", "", "", "", true, "service key"});
  AddItem(master_, "SCONE", "Scone", 325, 1);
  // ZENTILCTL must name the zentilctl executable. The test fails at once if it is unset.
  const char* zentilctl = std::getenv("ZENTILCTL");
  ASSERT_NE(zentilctl, nullptr);
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  // The child's standard output goes into the pipe, so the parent can read the line the server
  // prints with its port. _exit(127) keeps a child whose exec failed from running the rest of the
  // test.
  pid_t child = fork();
  if (child == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    execl(zentilctl, zentilctl, "--folder", master_.c_str(), "serve", "--manual", "--address",
          "127.0.0.1", "--port", "0", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  char line[128] = {};
  ssize_t n = read(out[0], line, sizeof(line) - 1);
  close(out[0]);
  int port = 0;
  ASSERT_GT(n, 0);
  // Port 0 was requested, so this printed line is the only way to learn the port actually used.
  ASSERT_EQ(std::sscanf(line, "listening on port %d", &port), 1) << line;

  // The till is a second copy too, driven through zentilctl.
  LinkSettings settings = TillSettings(port, "service key");
  SaveTill(settings);
  // zentilctl works on data folders only: the till has its tables as a shop's has.
  for (const char* table : {kItemsTable, kStaffTable, kTransactionsTable, kDraftsTable}) {
    TablePath(till_, table);
  }
  // The folder is wrapped in single quotes because the whole command reaches RunZentilctl as one
  // string.
  const std::string till = "--folder '" + till_ + "' ";
  testing::ProgramRun run = testing::RunZentilctl(till + "link-test");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Connection test successful.\n");
  run = testing::RunZentilctl(till + "link-update");
  EXPECT_EQ(run.status, 0) << run.err;
  // The download is the till's first, so it is full. SCONE is new on the till, so one item is
  // created and nothing else changes.
  EXPECT_EQ(run.out,
            "Stock changes delivered: 0\nItems created: 1, updated: 0, removed: 0, skipped: 0\n"
            "Update successful!\n");
  Record scone;
  ASSERT_TRUE(scone.Open(ItemsTablePath(till_), "SCONE"));
  EXPECT_EQ(scone.GetInt64(kItemValueField), 325);
  run = testing::RunZentilctl(till + "link-locations");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "zentilctl: link-locations: Location Request Failed: The server application has no "
            "locations defined or does not support locations.\n");

  // SIGTERM is expected to stop the server with exit status 0.
  kill(child, SIGTERM);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  // With the master gone, a queued change is kept and the error ends the run.
  Business folder(till_);
  ASSERT_TRUE(QueueStockChange(folder, "SCONE", -1));
  run = testing::RunZentilctl(till + "link-update");
  EXPECT_EQ(run.status, 1);
  // With the server gone, the connection is refused. The message has only the first sentence of
  // the never-answering case, and the queued change remains.
  EXPECT_EQ(run.err, "zentilctl: link-update: Unable to connect to 127.0.0.1 through port " +
                         std::to_string(port) + ".\n");
  EXPECT_EQ(QueuedChanges(till_).size(), 1u);
  // Empty settings turn the client off, and link-update then refuses to run at all.
  SaveTill({});
  run = testing::RunZentilctl(till + "link-update");
  EXPECT_EQ(run.err, "zentilctl: link-update: the inventory link client is off in this business\n");
}

TEST_F(LinkTest, ThePageTestsBeforeSavingAndUpdatesOnRequest) {
  SetOptions(master_, {false, "", "", "", "", true, "good"});
  LinkServer server(master_);
  ASSERT_TRUE(server.Start("127.0.0.1", 0));
  testing::ScriptedPrompter prompter;
  // Runs the work in place, so each page action below finishes before the next line checks its
  // results.
  LinkWorkRunner run = [](const std::string&, const std::function<void()>& work) { work(); };
  // The client is on, with the wrong key "bad", pointed at the running server.
  LinkPageForm form{true, "bad", "127.0.0.1", std::to_string(server.port()), "", false, ""};

  prompter.Answer("Edit Settings");
  // Choosing "Edit Settings" after the failed test leaves the stored settings untouched.
  EXPECT_FALSE(SaveLinkPageTested(till_, form, true, prompter, run).saved);
  EXPECT_FALSE(LoadLinkSettings(till_).client_enabled);
  prompter.Answer("Save Settings");
  // "Save Settings" stores the form even though the connection test failed.
  EXPECT_TRUE(SaveLinkPageTested(till_, form, true, prompter, run).saved);
  // Each log entry is "?" or "!", then the title, the message and any buttons, separated by " | ".
  EXPECT_EQ(prompter.log()[0],
            "? Connection Test Failed | Connection rejected -- invalid authorization key. | "
            "Save Settings | Edit Settings | Open Help");

  prompter.Clear();
  form.client_auth_key = "good";
  prompter.Answer("Continue");
  EXPECT_TRUE(UpdateLinkNow(till_, form, true, prompter, run).saved);
  EXPECT_EQ(prompter.log().back(), "! Synchronization Success | Update successful!");

  prompter.Answer("Send Request");
  std::optional<FieldError> refusal;
  // The server supports no locations, so the list comes back empty and the prompter shows the
  // failure.
  EXPECT_TRUE(RequestLinkLocations(till_, form, true, prompter, run, &refusal).empty());
  EXPECT_EQ(prompter.log().back(),
            "! Location Request Failed | The server application has no locations defined or "
            "does not support locations.");
  server.Stop();
}

TEST_F(LinkTest, HostileCodesFromAMasterAreSkipped) {
  // The first code is a path, the last record is empty, and GOOD carries its tax rate, 3, in its
  // sixth field after an empty fifth.
  std::string list = ItemListLine({"../../escape", "", "$1.00", "x", "1"}) +
                     ItemListLine({"GOOD", "", "$2.00", "y", "", "3"}) +
                     ItemListLine({"", "", "", ""});
  std::optional<ItemListApplied> applied = ApplyItemList(till_, list, true);
  ASSERT_TRUE(applied);
  EXPECT_EQ(applied->created, 1);
  // Both bad records are counted as skipped and nothing is created from them, while GOOD is still
  // applied.
  EXPECT_EQ(applied->skipped, 2);
  Record good;
  ASSERT_TRUE(good.Open(ItemsTablePath(till_), "GOOD"));
  EXPECT_EQ(good.GetInt(kItemTaxRateField), 3);
}

// Stands between a till and a master: passes the request on and at most
// `limit` bytes of the answer back, then closes both connections.
class Relay {
 public:
  // As with FakeMaster, the port is known and the listener open before the serving thread starts.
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
  // Atomic so the test can change the cut between runs while the relay thread reads it. SIZE_MAX
  // means the whole answer is passed on.
  std::atomic<size_t> limit{SIZE_MAX};

 private:
  // Each till connection gets its own connection to the master. Only what arrived up to the end of
  // the request head is forwarded before the answer is relayed.
  void Serve() {
    while (true) {
      int till = accept(listener_, nullptr, nullptr);
      if (till < 0) return;
      int master = ConnectTo(master_port_);
      char buffer[4096];
      ssize_t n;
      std::string request;
      while (request.find("\r\n\r\n") == std::string::npos &&
             (n = recv(till, buffer, sizeof(buffer), 0)) > 0) {
        request.append(buffer, static_cast<size_t>(n));
      }
      send(master, request.data(), request.size(), MSG_NOSIGNAL);
      size_t passed = 0;
      while (passed < limit && (n = recv(master, buffer, sizeof(buffer), 0)) > 0) {
        // Clamps the last piece to the limit. With a limit of 3000 and a first read of 4096 bytes,
        // 3000 bytes are sent, `passed` reaches the limit, and both connections close.
        size_t part = std::min(static_cast<size_t>(n), limit - passed);
        if (send(till, buffer, part, MSG_NOSIGNAL) <= 0) break;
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

TEST_F(LinkTest, TwoCopiesStayInStepThroughACutConnection) {
  SetOptions(master_, {false, "", "", "", "", true, "shop key & more"});
  constexpr int kItems = 200;
  for (int i = 0; i < kItems; ++i) {
    AddItem(master_, "I" + std::to_string(i), "Item " + std::to_string(i), 250, 1);
    // The master holds 250 at tax 1 and the till holds 100 at tax 0, marked as synced, so any item
    // the download touches is visible in the till.
    AddItem(till_, "I" + std::to_string(i), "Item " + std::to_string(i), 100, 0, true);
  }
  LinkServer server(master_);
  ASSERT_TRUE(server.Start("127.0.0.1", 0));
  Relay relay(server.port());
  SaveTill(TillSettings(relay.port()));
  auto till_items = [&] {
    int count = 0, new_price = 0;
    Record item;
    // Counts every item, and separately those already holding the master's price and tax.
    for (RecordEnumerator walk(ItemsTablePath(till_), item); walk.Next(); ++count) {
      if (item.GetInt64(kItemValueField) == 250 && item.GetInt(kItemTaxRateField) == 1) {
        ++new_price;
      }
    }
    return std::make_pair(count, new_price);
  };

  LinkSession session(till_);
  relay.limit = 3000;  // about half of the list
  // The cut list must leave every item as it was. The next uncut run then brings all 200 to the
  // master's values.
  EXPECT_NE(session.Run().find("File download failed. The master closed the connection after"),
            std::string::npos);
  EXPECT_EQ(till_items(), std::make_pair(kItems, 0));

  relay.limit = SIZE_MAX;
  EXPECT_EQ(session.Run(), "");
  EXPECT_EQ(till_items(), std::make_pair(kItems, kItems));
  server.Stop();
}

// A master's list: 20 items at a new price, 999.
std::string MastersList(const std::string& folder) {
  // The price is formatted with the folder's own currency format, so the till reads it back as
  // 999.
  const std::string price = FormatMoney(LoadCurrencyFormat(folder), 999);
  std::string list;
  for (int i = 0; i < 20; ++i) {
    list += ItemListLine({"T" + std::to_string(i), "", price, "Tea " + std::to_string(i), "1"});
  }
  return list;
}

// Splits the body into 100-byte chunks, each led by its size in hex. A 250-byte body gives "64",
// "64" and "32". Without `last_chunk`, the closing zero-size chunk is left off, so the body never
// properly ends.
std::string Chunked(std::string_view body, bool last_chunk) {
  std::string out;
  for (size_t at = 0; at < body.size(); at += 100) {
    std::string_view part = body.substr(at, 100);
    char size[16];
    std::snprintf(size, sizeof(size), "%zx\r\n", part.size());
    out += size;
    out += part;
    out += "\r\n";
  }
  return last_chunk ? out + "0\r\n\r\n" : out;
}

TEST_F(LinkTest, ADownloadCutShortChangesNothingAndKeepsTheSyncTime) {
  const std::string body = "Connection Accepted\n" + MastersList(master_);
  const std::string length_head =
      "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  const std::string chunked_head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  // line_end is just past the first CRLF at or after the middle of the body. inside_line is five
  // bytes earlier, inside that same record.
  const size_t line_end = body.find("\r\n", body.size() / 2) + 2;
  const size_t inside_line = line_end - 5;
  const struct {
    const char* what;
    std::string answer;
    size_t piece;
    std::string error;  // how the error begins; "" when the list arrives whole
  } cases[] = {
      {"announced length, closed inside a line", length_head + body.substr(0, inside_line), 0,
       "File download failed. The master closed the connection after " +
           std::to_string(inside_line) + " of " + std::to_string(body.size()) + " bytes"},
      {"announced length, closed at a line's end", length_head + body.substr(0, line_end), 0,
       "File download failed. The master closed the connection after"},
      {"chunked, closed before the last chunk", chunked_head + Chunked(body, false), 0,
       "File download failed. The master closed the connection before the end"},
      {"no length, closed inside a line", "HTTP/1.0 200 OK\r\n\r\n" + body.substr(0, inside_line),
       0, "File download failed. The item list ends inside an item."},
      {"trickled past the answer limit", length_head + body, 16,
       "File download failed. The answer did not come whole within 1 seconds"},
      {"announced length, whole", length_head + body, 0, ""},
      {"chunked, whole", chunked_head + Chunked(body, true), 0, ""},
      {"no length, whole", "HTTP/1.0 200 OK\r\n\r\n" + body, 0, ""},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a fresh till folder with 20 old, synced items, so one case's result cannot
    // affect the next.
    const std::string till = root() + "/till" + std::to_string(++n);
    Business folder(till);
    for (int i = 0; i < 20; ++i) AddItem(till, "T" + std::to_string(i), "Old", 100, 0, true);
    // Pieces are 100 ms apart. In the trickle case the body goes out 16 bytes at a time, in dozens
    // of pieces, which takes far longer than the 1-second item-list limit set below.
    FakeMaster master(c.answer, c.piece, std::chrono::milliseconds(100));
    LinkSettings settings = TillSettings(master.port());
    settings.timeouts.item_list = 1;
    LinkSession session(till);
    std::string error = session.DownloadItems(settings);
    // Only the start of the error is compared, because some messages go on with details.
    EXPECT_EQ(error.substr(0, c.error.size()), c.error) << error;
    EXPECT_EQ(error.empty(), c.error.empty()) << error;
    // A failed download leaves every item as it was and asks for all again.
    for (int i = 0; i < 20; ++i) {
      Record item;
      ASSERT_TRUE(item.Open(ItemsTablePath(till), "T" + std::to_string(i)));
      EXPECT_EQ(item.GetInt64(kItemValueField), c.error.empty() ? 999 : 100);
      EXPECT_EQ(item.GetInt(kItemTaxRateField), c.error.empty() ? 1 : 0);
    }
    // After a failure the sync time stays at 0, so a full download is asked for again at once.
    // After success the next query waits.
    EXPECT_EQ(session.last_download() == 0, !c.error.empty());
    EXPECT_EQ(session.NextDownloadQuery(settings).has_value(), !c.error.empty());
  }
}

TEST_F(LinkTest, TheMasterSendsItemsOnlyEachOnOneLine) {
  SetOptions(master_, {false, "", "", "", "", true, "shop key & more"});
  // The description holds a CRLF followed by text shaped like further fields, to see whether it
  // can break out into a record of its own.
  const std::string hostile = "Soup of the day\r\nEVIL\",\"\",\"0.01\",\"injected\",\"1";
  AddItem(master_, "SOUP", hostile, 450, 1);
  Record coupon;
  coupon.OpenOrNew(ItemsTablePath(master_), "CPN");
  // A coupon item on the master. The key check below expects it never to reach the till.
  coupon.SetInt(kItemTypeField, kItemTypeCoupon);
  coupon.SetInt64(kItemValueField, 500);
  coupon.SetDouble(kItemDiscountField, 5);
  ASSERT_TRUE(coupon.Flush().ok());
  LinkServer server(master_);
  ASSERT_TRUE(server.Start("127.0.0.1", 0));
  SaveTill(TillSettings(server.port()));
  LinkSession session(till_);
  EXPECT_EQ(session.Run(), "");
  server.Stop();

  Record soup;
  ASSERT_TRUE(soup.Open(ItemsTablePath(till_), "SOUP"));
  // The line break became a space, and the quotes stay in the description, so the record keeps its
  // own tax and price.
  EXPECT_EQ(soup.GetText(kItemDescriptionField),
            "Soup of the day EVIL\",\"\",\"0.01\",\"injected\",\"1");
  EXPECT_EQ(soup.GetInt(kItemTaxRateField), 1);
  EXPECT_EQ(soup.GetInt64(kItemValueField), 450);
  std::vector<std::string> keys;
  for (const auto& entry : std::filesystem::directory_iterator(ItemsTablePath(till_))) {
    keys.push_back(entry.path().stem().string());
  }
  EXPECT_EQ(keys, std::vector<std::string>{"SOUP"});

  // A master that writes the line break raw cannot make an item of it either.
  std::string raw =
      "\"SOUP\",\"\",\"$4.50\",\"Soup of the day\r\nEVIL\"\",\"\"\"\",\"\"0.01\"\","
      "\"\"injected\"\",\"\"1\",\"1\"\r\n";
  std::optional<ItemListApplied> applied = ApplyItemList(till_, raw, true);
  ASSERT_TRUE(applied);
  EXPECT_EQ(applied->created + applied->updated, 1);
  EXPECT_FALSE(Record::Exists(ItemsTablePath(till_), "EVIL"));
  ASSERT_TRUE(soup.Open(ItemsTablePath(till_), "SOUP"));
  EXPECT_EQ(soup.GetInt(kItemTaxRateField), 1);
}

TEST_F(LinkTest, IdleConnectionsNeitherStallTheServerNorStayOpen) {
  SetOptions(master_, {false, "", "", "", "", true, "k"});
  LinkServer server(master_);
  ASSERT_TRUE(server.Start("127.0.0.1", 0));
  std::vector<int> idle;
  for (int i = 0; i < 100; ++i) {
    int fd = ConnectTo(server.port());
    ASSERT_GE(fd, 0);
    // 21 bytes is exactly the text shown. With no line end, the server can never treat the request
    // as complete.
    send(fd, "GET /link-sync?auth=k", 21, MSG_NOSIGNAL);  // and never the rest
    idle.push_back(fd);
  }
  LinkSettings settings;
  settings.client_auth_key = "k";
  settings.server_address = "127.0.0.1";
  settings.server_port = server.port();
  settings.timeouts.item_list = 5;
  auto started = std::chrono::steady_clock::now();
  // TestItemLink must get its answer promptly even with 100 half-finished requests open.
  EXPECT_EQ(TestItemLink(settings), "");
  // The answer itself takes milliseconds; the bound leaves room for a busy machine.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1500));

  // Within a few seconds the server has closed every idle connection.
  for (int fd : idle) {
    pollfd polled{fd, POLLIN, 0};
    // A connection closed by the server becomes readable. poll waits up to four seconds for each
    // one, and the recv that follows must report the close or an error.
    ASSERT_EQ(poll(&polled, 1, 4000), 1);
    char byte;
    EXPECT_LE(recv(fd, &byte, 1, 0), 0);
    close(fd);
  }
  server.Stop();
}

TEST_F(LinkTest, MalformedRequestsNeverStopTheServer) {
  SetOptions(master_, {false, "", "", "", "", true, "k"});
  LinkServer server(master_);
  ASSERT_TRUE(server.Start("127.0.0.1", 0));
  // A fixed seed makes the random requests the same on every run.
  std::mt19937 random(7);
  std::vector<std::string> requests = {
      "GET /link-sync?auth=%zz%&sinceseconds=-5 HTTP/1.0\r\n\r\n",
      "GET /link-sync?auth=k&sinceseconds=99999999999999999999999 HTTP/1.0\r\n\r\n",
      std::string(70000, 'A') + "\r\n\r\n",
      "GARBAGE\r\n\r\n",
      "GET /link-sync?" + std::string(9000, '&') + " HTTP/1.1\r\n\r\n",
  };
  for (int i = 0; i < 200; ++i) {
    // Each query holds 0 to 299 arbitrary bytes, which can include NUL, CR and LF.
    std::string noise(random() % 300, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    requests.push_back("GET /link-sync?" + noise + " HTTP/1.0\r\n\r\n");
  }
  for (const std::string& request : requests) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(server.port()));
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    // Closing the writing side ends the request for a server that keeps reading. Draining until
    // recv fails waits for the server to finish with this connection before the next one is sent.
    shutdown(fd, SHUT_WR);
    char buffer[512];
    while (recv(fd, buffer, sizeof(buffer), 0) > 0) {
    }
    close(fd);
  }
  LinkSettings settings;
  settings.client_auth_key = "k";
  settings.server_address = "127.0.0.1";
  settings.server_port = server.port();
  // After every malformed request, the server must still answer a normal connection test.
  EXPECT_EQ(TestItemLink(settings), "");
  server.Stop();
}

}  // namespace
}  // namespace zentil
