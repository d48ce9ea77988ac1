// Receipts printed through the desktop's print path to a real CUPS server:
// the test starts its own cupsd with a queue on the cups-pdf driver and reads
// the PDF that comes out of it.
#include "ui/receipts/receipt_printing.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include "receipts/receipt_pdf.h"
#include "store/record.h"
#include "store/table.h"
#include "support/pdf_tools.h"
#include "support/receipt_fixture.h"
#include "ui_test_support.h"

namespace zentil {
namespace {

namespace fs = std::filesystem;

constexpr char kQueue[] = "ZentilReceipts";

std::string Renderer() {
  const char* renderer = std::getenv("ZENTIL_PDFTOPS_RENDERER");
  return renderer != nullptr ? renderer : "pdftocairo";
}

// A cupsd of the test's own, listening on a socket in a temporary folder,
// with one cups-pdf queue as the default printer. cups-pdf writes each job to
// ~/PDF of the user who printed.
class CupsServer {
 public:
  explicit CupsServer(const std::string& root) : root_(root) {
    if (getuid() != 0) {
      why_ = "the cups-pdf backend runs only under a cupsd started as root";
      return;
    }
    if (!fs::exists("/usr/sbin/cupsd") || !fs::exists("/usr/lib/cups/backend/cups-pdf")) {
      why_ = "cups and printer-driver-cups-pdf are not installed (scripts/setup)";
      return;
    }
    for (const char* sub : {"etc", "spool", "cache", "state", "log", "tmp"}) {
      fs::create_directories(root + "/" + sub);
    }
    // The filters run as the lp user: they must reach the spool and temporary
    // folders through the test's own folder.
    fs::permissions(fs::path(root).parent_path(), fs::perms::others_exec | fs::perms::group_exec,
                    fs::perm_options::add);
    fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    // ... and write their temporary files here.
    fs::permissions(root + "/tmp", fs::perms::all | fs::perms::sticky_bit);
    socket_ = root + "/cups.sock";
    testing::WriteFile(root + "/etc/cupsd.conf",
                       "Listen " + socket_ +
                           "\nLogLevel info\nDefaultAuthType None\n"
                           "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                           "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                           "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n"
                           "  </Limit>\n</Policy>\n");
    testing::WriteFile(root + "/etc/cups-files.conf",
                       "ServerRoot " + root + "/etc\nRequestRoot " + root + "/spool\nCacheDir " +
                           root + "/cache\nStateDir " + root + "/state\nTempDir " + root +
                           "/tmp\nErrorLog " + root + "/log/error_log\nAccessLog " + root +
                           "/log/access_log\nPageLog " + root +
                           "/log/page_log\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n");
    pid_ = fork();
    if (pid_ == 0) {
      execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", (root + "/etc/cupsd.conf").c_str(), "-s",
            (root + "/etc/cups-files.conf").c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 100 && !fs::exists(socket_); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    setenv("CUPS_SERVER", socket_.c_str(), 1);
    // Text stays text on its way through the filters (pdftops, not a raster).
    testing::ToolResult added =
        testing::RunTool(std::string("lpadmin -p ") + kQueue +
                         " -E -v cups-pdf:/ -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"
                         " -o pdftops-renderer-default=" +
                         Renderer() + " && lpadmin -d " + kQueue);
    if (added.status != 0) {
      why_ = "lpadmin failed: " + added.output;
      return;
    }
    ok_ = true;
  }
  ~CupsServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    unsetenv("CUPS_SERVER");
  }

  bool ok() const { return ok_; }
  const std::string& why() const { return why_; }
  std::string ErrorLog() const { return testing::ReadFile(root_ + "/log/error_log"); }

 private:
  std::string root_;
  std::string socket_;
  pid_t pid_ = -1;
  bool ok_ = false;
  std::string why_;
};

std::string OutputFolder() { return std::string(getpwuid(getuid())->pw_dir) + "/PDF"; }

std::set<std::string> PdfFiles() {
  std::set<std::string> files;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(OutputFolder(), ignored)) {
    if (entry.path().extension() == ".pdf") files.insert(entry.path().string());
  }
  return files;
}

class ReceiptPrintingTest : public testing::ZentilTest {
 protected:
  void SetUp() override {
    ZentilTest::SetUp();
    testing::EnsureApplication();
    Business folder(data_folder());
    testing::StoreSale(data_folder(), testing::PlainSale());
    if (!server_->ok()) GTEST_SKIP() << server_->why();
    // cups-pdf writes every job to the same ~/PDF, so printing tests of
    // other processes (ctest -j) wait for each other here.
    lock_ = open("/tmp/zentil-cups-pdf-tests.lock", O_CREAT | O_RDWR | O_CLOEXEC, 0666);
    if (lock_ >= 0) flock(lock_, LOCK_EX);
    before_ = PdfFiles();
  }
  void TearDown() override {
    for (const std::string& file : PdfFiles()) {
      if (!before_.count(file)) fs::remove(file);
    }
    if (lock_ >= 0) close(lock_);
    ZentilTest::TearDown();
  }
  // One server for every test of the program: the CUPS client library keeps
  // the first server address it was given.
  static void SetUpTestSuite() {
    server_root_ = new testing::TempDir;
    server_ = new CupsServer(server_root_->Sub("cups"));
  }
  static void TearDownTestSuite() {
    delete server_;
    delete server_root_;
  }
  void SetReceipt(const std::string& name, const std::string& value) {
    Record receipt;
    receipt.OpenOrNew(TablePath(data_folder(), kMiscTable), kReceiptRecord);
    receipt.SetText(name, value);
    ASSERT_TRUE(receipt.Flush().ok());
  }
  // The text of each job's PDF once `count` jobs came out, in job order.
  std::vector<std::string> PrintedTexts(size_t count) {
    std::vector<std::string> fresh;
    for (int i = 0; i < 300 && fresh.size() < count; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      fresh.clear();
      for (const std::string& file : PdfFiles()) {
        if (!before_.count(file)) fresh.push_back(file);
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // let the last one close
    std::sort(fresh.begin(), fresh.end(), [](const std::string& a, const std::string& b) {
      return fs::last_write_time(a) < fs::last_write_time(b);
    });
    std::vector<std::string> texts;
    printed_files_ = fresh;
    for (const std::string& file : fresh) {
      texts.push_back(testing::PdfText(file));
      if (const char* keep = std::getenv("ZENTIL_KEEP_PDFS"))
        fs::copy(file, keep, fs::copy_options::overwrite_existing);
    }
    return texts;
  }
  // The words of the receipt's own PDF, to compare with what was printed.
  std::vector<std::string> PdfWords(const ReceiptOptions& options) {
    std::string path = root() + "/own.pdf";
    EXPECT_TRUE(WriteReceiptPdf(data_folder(), "10000", options, path).ok);
    std::string text = testing::RunTool("pdftotext '" + path + "' -").output;
    std::vector<std::string> words;
    std::string word;
    for (char c : text + " ") {
      if (c == ' ' || c == '\n' || c == '\f') {
        if (!word.empty()) words.push_back(word);
        word.clear();
      } else {
        word += c;
      }
    }
    return words;
  }

  static testing::TempDir* server_root_;
  static CupsServer* server_;
  std::set<std::string> before_;
  int lock_ = -1;
  std::vector<std::string> printed_files_;
};

testing::TempDir* ReceiptPrintingTest::server_root_ = nullptr;
CupsServer* ReceiptPrintingTest::server_ = nullptr;

TEST_F(ReceiptPrintingTest, DefaultPrinterPrintsTheReceiptAndTheStoreCopy) {
  SetReceipt("PrintToDefaultPrinter", "1");
  SetReceipt("ReceiptDuplication", "1");
  ASSERT_TRUE(PrintReceipt(nullptr, data_folder(), "10000", false));
  std::vector<std::string> texts = PrintedTexts(2);
  ASSERT_EQ(texts.size(), 2u) << server_->ErrorLog();
  for (const std::string& word : PdfWords({})) {
    EXPECT_NE(texts[0].find(word), std::string::npos) << word << "\n" << texts[0];
  }
  EXPECT_EQ(texts[0].find("STORE COPY"), std::string::npos);
  EXPECT_NE(texts[1].find("STORE COPY"), std::string::npos) << texts[1];
  EXPECT_EQ(texts[1].find("Thank you"), std::string::npos) << texts[1];
  // cups-pdf names its files after the job.
  for (const std::string& file : printed_files_) {
    EXPECT_NE(file.find("Zentil_Point_of_Sale_Software_Printing"), std::string::npos) << file;
  }
}

TEST_F(ReceiptPrintingTest, ThePrintDialogPrintsOneCopyWhateverTheStoreCopySetting) {
  SetReceipt("ReceiptDuplication", "1");  // ignored without the default printer
  testing::AnswerNextModal([](QWidget* dialog) { QMetaObject::invokeMethod(dialog, "accept"); });
  ASSERT_TRUE(PrintReceipt(nullptr, data_folder(), "10000", false));
  std::vector<std::string> texts = PrintedTexts(1);
  ASSERT_EQ(texts.size(), 1u) << server_->ErrorLog();
  EXPECT_NE(texts[0].find("Tea mug"), std::string::npos) << texts[0];
  std::this_thread::sleep_for(std::chrono::seconds(2));
  EXPECT_EQ(PrintedTexts(1).size(), 1u);  // no second job followed
}

}  // namespace
}  // namespace zentil
