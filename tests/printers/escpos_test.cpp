/*
 * Exercises the ESC/POS receipt path end to end. Stored sales are rendered into printer bytes and
 * checked two ways: byte for byte, and word by word against the roll PDF of the same sale. The
 * bytes are also sent to a fake network printer, a device file, a print queue command run from
 * PATH, and a pole display on a pseudo-terminal. The EscPosTest fixture writes the company name,
 * the address and the small-receipt setting into the data folder before each test, and its helpers
 * overwrite single settings records, so each test stores its sale and settings before it renders
 * or prints. Failure cases time each send against a 3.5 second bound.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <thread>

#include "log/activity_log.h"
#include "money/business.h"
#include "printers/escpos_code_page.h"
#include "printers/escpos_pole_display.h"
#include "printers/escpos_print.h"
#include "receipts/receipt_pdf.h"
#include "support/fake_printer.h"
#include "support/jpeg_fixtures.h"
#include "support/pdf_tools.h"
#include "support/receipt_fixture.h"
#include "support/test_env.h"

namespace zentil {
namespace {

using testing::FakePrinter;
using testing::SaleFixture;

// Counts matches, overlapping ones included, because each search resumes one past the last hit;
// for example, Count("aaa", "aa") is 2.
size_t Count(const std::string& haystack, const std::string& needle) {
  size_t count = 0;
  for (size_t at = haystack.find(needle); at != std::string::npos;
       at = haystack.find(needle, at + 1)) {
    ++count;
  }
  return count;
}

// Every test here starts from a data folder with the company name, a two-line address and
// SmallReceipt set to "1", so Render produces roll output unless a test changes the receipt
// record.
class EscPosTest : public testing::ZentilTest {
 protected:
  void SetUp() override {
    ZentilTest::SetUp();
    Business folder(data_folder());
    Record company;
    company.OpenOrNew(TablePath(data_folder(), kMiscTable), kCompanyRecord);
    company.SetText("Name", "Corner Tea Shop");
    // The address holds a CRLF; the expected bytes show it printed as two separately centred
    // lines, "12 High Street" and "Milltown".
    company.SetText("Address", "12 High Street\r\nMilltown");
    ASSERT_TRUE(company.Flush().ok());
    // SmallReceipt "1" is the setting the width cases rely on; SmallPaperWidth is then varied per
    // case through SetReceipt.
    SetReceipt("SmallReceipt", "1");
  }
  // Opens or creates the receipt settings record and sets one text field. An ASSERT inside a void
  // helper returns only from the helper, so a failed flush is recorded while the caller carries
  // on.
  void SetReceipt(const std::string& name, const std::string& value) {
    Record receipt;
    receipt.OpenOrNew(TablePath(data_folder(), kMiscTable), kReceiptRecord);
    receipt.SetText(name, value);
    ASSERT_TRUE(receipt.Flush().ok());
  }
  // Rewrites the receipt printer record as a network printer. The port is stored as text, from the
  // int it is given.
  void UseNetworkPrinter(const std::string& host, int port) {
    Record printer;
    printer.OpenOrNew(TablePath(data_folder(), kMiscTable), kReceiptPrinterRecord);
    printer.SetInt(kPrinterKindKey, static_cast<int>(PrinterKind::kNetwork));
    printer.SetText(kPrinterHostKey, host);
    printer.SetText(kPrinterPortKey, std::to_string(port));
    ASSERT_TRUE(printer.Flush().ok());
  }
  // Renders a stored sale to bytes without sending them, using default options. A false return is
  // recorded as a failure together with the message, and whatever bytes were produced are still
  // returned.
  std::string Render(const std::string& code, bool open_drawer = false) {
    std::string bytes, message;
    EXPECT_TRUE(RenderStoredReceipt(data_folder(), code, {}, open_drawer, &bytes, &message))
        << message;
    return bytes;
  }
};

// The whole job for the plain sale, byte for byte: initialise, company
// centred with the name in bold, details, the column set of the width with
// its captions in bold, totals with the total bold and tall, notes, footer,
// feed and cut.
TEST_F(EscPosTest, PlainSaleRendersByteForByteAtBothWidths) {
  testing::StoreSale(data_folder(), testing::PlainSale());
  // The bold sequences split their literal after \x1b because E is a hex digit and would otherwise
  // be taken into the escape. The off form is built with an explicit length of 3 so its trailing
  // NUL is kept.
  const std::string bold_on =
                        "\x1b"
                        "E\x01",
                    bold_off = std::string(
                        "\x1b"
                        "E\x00",
                        3);
  // Tall needs no split, since "!" is not a hex digit, but its off form still needs the length 3
  // to keep the NUL.
  const std::string tall_on = "\x1d!\x01", tall_off = std::string("\x1d!\x00", 3);
  // Every job ends with this feed-then-cut tail. The split again keeps "d" from being read as a
  // hex digit of \x1b.
  const std::string end =
      "\x1b"
      "d\x04\x1dV\x01";
  // The width is the text stored in SmallPaperWidth. At 32 columns the quantity and unit price
  // fold into the description, as in "2 Tea mug @($4.50)"; at 48 columns they get columns of their
  // own.
  struct Case {
    const char* name;
    const char* width;
    std::string expected;
  } cases[] = {
      {"58 mm: 32 characters, description and total", "2.25",
       "\x1b@" + bold_on + "        Corner Tea Shop\n" + bold_off +
           "         12 High Street\n"
           "            Milltown\n"
           "\n"
           "                          #10000\n"
           "03/05/2026              10:20:30\n"
           "\n" +
           bold_on + "Description                Total\n" + bold_off +
           "--------------------------------\n"
           "2 Tea mug @($4.50)         $9.00\n"
           "1 Green tea 100 g @($6.00) $6.00\n"
           "\n"
           "                 Subtotal $15.00\n"
           "                Sales Tax  $1.50\n"
           "                ----------------\n" +
           bold_on + tall_on + "             Total Amount $16.50\n" + tall_off + bold_off +
           "                     Cash $20.00\n"
           "                   Change  $3.50\n"
           "\n"
           "   Please contact us for more\n"
           "information about this receipt.\n"
           "\n"
           "  Thank you for your business.\n" +
           end},
      {"80 mm: 48 characters, four columns", "3.0",
       "\x1b@" + bold_on + "                Corner Tea Shop\n" + bold_off +
           "                 12 High Street\n"
           "                    Milltown\n"
           "\n"
           "                                          #10000\n"
           "03/05/2026                              10:20:30\n"
           "\n" +
           bold_on + "Qty Description                 Unit Price Total\n" + bold_off +
           "------------------------------------------------\n"
           "2   Tea mug                     $4.50      $9.00\n"
           "1   Green tea 100 g             $6.00      $6.00\n"
           "\n"
           "                                 Subtotal $15.00\n"
           "                                Sales Tax  $1.50\n"
           "                        ------------------------\n" +
           bold_on + tall_on + "                             Total Amount $16.50\n" + tall_off +
           bold_off +
           "                                     Cash $20.00\n"
           "                                   Change  $3.50\n"
           "\n"
           "  Please contact us for more information about\n"
           "                 this receipt.\n"
           "\n"
           "          Thank you for your business.\n" +
           end},
  };
  // SetReceipt rewrites the width in place, so the second case renders the same stored sale with
  // only the width changed.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetReceipt("SmallPaperWidth", c.width);
    std::string bytes = Render("10000");
    EXPECT_EQ(bytes, c.expected);
  }
}

// Font B fits more characters on a line: 42 at 2.25 and 64 at 3.0, against 32 and 48 in the normal
// font.
TEST_F(EscPosTest, FontBSelectsTheSmallFontAndItsWiderLines) {
  testing::StoreSale(data_folder(), testing::PlainSale());
  Record printer;
  printer.OpenOrNew(TablePath(data_folder(), kMiscTable), kReceiptPrinterRecord);
  printer.SetFlag(kPrinterFontBKey, true);
  ASSERT_TRUE(printer.Flush().ok());
  struct Case {
    const char* width;
    size_t columns;
  } cases[] = {{"2.25", 42}, {"3.0", 64}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    SetReceipt("SmallPaperWidth", c.width);
    std::string bytes = Render("10000");
    // rfind from position 0 can only match at the start, so this is a prefix check: initialise
    // must be followed at once by the font select.
    EXPECT_EQ(bytes.rfind(std::string("\x1b@\x1bM\x01", 5), 0), 0u);
    // The dash rule fills exactly one line, so a run of exactly columns dashes must appear and no
    // run of columns + 1. Together the two checks pin the line width.
    EXPECT_NE(bytes.find(std::string(c.columns, '-') + "\n"), std::string::npos);
    EXPECT_EQ(bytes.find(std::string(c.columns + 1, '-')), std::string::npos);
  }
}

// The printed text without commands: ESC/GS sequences dropped, so the
// words can be compared with the PDF's.
std::string PrintedText(const std::string& bytes) {
  // Walks the bytes one command at a time, skipping each command's fixed or computed length. A
  // command not listed must take exactly one argument byte, or the walk loses step.
  std::string text;
  for (size_t i = 0; i < bytes.size();) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c != 0x1b && c != 0x1d) {
      text.push_back(static_cast<char>(c));
      ++i;
    } else if (bytes.compare(i, 2, "\x1b@") == 0) {
      i += 2;
    } else if (bytes.compare(i, 2, "\x1bp") == 0) {
      i += 5;
    } else if (bytes.compare(i, 3, "\x1dv0") == 0) {
      i += 8 + (static_cast<uint8_t>(bytes[i + 4]) + 256 * static_cast<uint8_t>(bytes[i + 5])) *
                   (static_cast<uint8_t>(bytes[i + 6]) + 256 * static_cast<uint8_t>(bytes[i + 7]));
    } else {
      i += 3;  // the other commands used: one byte and one argument
    }
  }
  return text;
}

// Splits on any whitespace by stream extraction, so the spacing and line breaks of pdftotext do
// not affect the comparison.
std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

TEST_F(EscPosTest, NetworkPrinterGetsTheReceiptWithOnePulseForCash) {
  SaleFixture cash = testing::PlainSale();
  SaleFixture card = testing::PlainSale();
  card.code = "10001";
  // The card sale pays the whole 1650 by Credit with no change, replacing the cash payment of
  // PlainSale.
  card.payments = {{"Credit", 1650, "4242"}};
  card.change = 0;
  testing::StoreSale(data_folder(), cash);
  testing::StoreSale(data_folder(), card);
  struct Case {
    const char* code;
    size_t pulses;
  } cases[] = {{"10000", 1}, {"10001", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // A fresh FakePrinter in each case listens on a new port, so the printer record is pointed at
    // it again each pass.
    FakePrinter printer;
    UseNetworkPrinter("127.0.0.1", printer.port());
    // The last argument is true here and false in the reprint check below, where no pulse may be
    // sent.
    OutputResult sent = PrintStoredReceiptTo(data_folder(), c.code, false, true);
    ASSERT_TRUE(sent.ok) << sent.message;
    const std::string& bytes = printer.Received();
    EXPECT_EQ(bytes.rfind("\x1b@", 0), 0u);
    // kEscPosCut is three bytes, so the last three bytes received must be the cut.
    EXPECT_EQ(bytes.substr(bytes.size() - 3), kEscPosCut);
    EXPECT_EQ(Count(bytes, EscPosDrawerPulse()), c.pulses);

    // Every word of the roll PDF of the same sale is printed.
    std::string pdf = root() + "/" + c.code + ".pdf";
    // The roll PDF is written from the same stored sale and settings. Each of its words must occur
    // somewhere in the printed text, even inside a longer run.
    ASSERT_TRUE(WriteReceiptPdf(data_folder(), c.code, {}, pdf).ok);
    std::string printed = PrintedText(bytes);
    std::string pdf_text = testing::RunTool("pdftotext '" + pdf + "' -").output;
    // Requiring more than 30 words stops an empty or failed pdftotext run from passing the loop
    // with nothing to check.
    ASSERT_GT(Words(pdf_text).size(), 30u) << pdf_text;
    for (const std::string& word : Words(pdf_text)) {
      EXPECT_NE(printed.find(word), std::string::npos) << word << "\n" << printed;
    }
  }
  // A reprint never opens the drawer.
  FakePrinter printer;
  UseNetworkPrinter("127.0.0.1", printer.port());
  ASSERT_TRUE(PrintStoredReceiptTo(data_folder(), "10000", false, false).ok);
  EXPECT_EQ(Count(printer.Received(), EscPosDrawerPulse()), 0u);
}

TEST_F(EscPosTest, PrinterThatIsOffAnswersWithinTheDeadlineAndTheSaleStays) {
  testing::StoreSale(data_folder(), testing::PlainSale());
  // A port nothing listens on, and a listener whose queue is full so the
  // connection is never answered.
  int closed = socket(AF_INET, SOCK_STREAM, 0);
  // Binding to port 0 on loopback lets the kernel choose a free port, and getsockname reads it
  // back. Closing the socket then leaves nothing listening there, so a connect is refused.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(closed, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  socklen_t length = sizeof address;
  getsockname(closed, reinterpret_cast<sockaddr*>(&address), &length);
  int refused_port = ntohs(address.sin_port);
  close(closed);

  // A listener with backlog 0 and three non-blocking connects that are never accepted leaves
  // further connections unanswered. The 100 ms sleep lets the connects settle before any timing
  // starts.
  int full = socket(AF_INET, SOCK_STREAM, 0);
  // The port is reset to 0 so this socket gets a fresh port rather than rebinding the refused one.
  address.sin_port = 0;
  ASSERT_EQ(bind(full, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(full, 0), 0);
  getsockname(full, reinterpret_cast<sockaddr*>(&address), &length);
  int full_port = ntohs(address.sin_port);
  std::vector<int> fillers;
  for (int i = 0; i < 3; ++i) {  // fill the accept queue, never accepted
    int filler = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
    fillers.push_back(filler);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));

  struct Case {
    const char* name;
    const char* host;
    int port;
    const char* says;
  } cases[] = {
      {"nothing listening", "127.0.0.1", refused_port, "could not be reached"},
      {"never answers", "127.0.0.1", full_port, "did not answer within 3 seconds"},
      {"no such host", "printer.invalid", 9100, "could not be found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseNetworkPrinter(c.host, c.port);
    // Each attempt must fail within 3.5 s, which is the 3 second deadline named in the message
    // plus half a second of slack.
    auto start = std::chrono::steady_clock::now();
    OutputResult sent = PrintStoredReceiptTo(data_folder(), "10000", false, true);
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(sent.ok);
    EXPECT_LT(took, std::chrono::milliseconds(3500));
    // The message must name the printer as host:port, give the cause, and tell the user that the
    // sale was kept.
    EXPECT_NE(sent.message.find("The receipt printer at " + std::string(c.host) + ":" +
                                std::to_string(c.port)),
              std::string::npos)
        << sent.message;
    EXPECT_NE(sent.message.find(c.says), std::string::npos) << sent.message;
    EXPECT_NE(sent.message.find("The sale is stored; use \"Print Receipt\""), std::string::npos);
    // The sale must still open from the transactions table after the failed print.
    Record stored;
    EXPECT_TRUE(stored.Open(TablePath(data_folder(), kTransactionsTable), "10000"));
  }
  // The pending fillers are closed before the listener whose queue they fill.
  for (int filler : fillers) close(filler);
  close(full);
}

TEST_F(EscPosTest, DeviceFileAndQueueOutput) {
  std::string capture = root() + "/lp0";
  // The capture file is created empty first. The missing-path case below shows that a send to a
  // path that does not exist fails with "could not be opened".
  testing::WriteFile(capture, "");
  OutputResult wrote = SendToDeviceFile(capture, "\x1b@abc");
  ASSERT_TRUE(wrote.ok) << wrote.message;
  EXPECT_EQ(testing::ReadFile(capture), "\x1b@abc");

  OutputResult missing = SendToDeviceFile(root() + "/no-such-printer", "x");
  EXPECT_FALSE(missing.ok);
  EXPECT_NE(missing.message.find("could not be opened"), std::string::npos) << missing.message;

  // The queue's print command is run with the job on its input; one that
  // hangs is stopped at the deadline. A stand-in lp first on PATH plays it.
  std::string bin = root() + "/bin";
  std::filesystem::create_directories(bin);
  // The old PATH is copied before it is changed and restored after the cases. Putting bin first
  // makes the scripts written there the lp that gets run.
  std::string old_path = std::getenv("PATH");
  setenv("PATH", (bin + ":" + old_path).c_str(), 1);
  // An empty "says" is the success case. find of an empty string matches at 0, so that check
  // always passes.
  struct Case {
    const char* name;
    std::string script;
    bool ok;
    const char* says;
  } cases[] = {
      {"takes the job", "printf '%s ' \"$@\" > " + bin + "/args; cat > " + bin + "/job", true, ""},
      {"refuses it", "cat > /dev/null; exit 1", false, "refused the job"},
      {"hangs", "exec sleep 20", false, "did not take the job within 3 seconds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case rewrites the lp script and makes it executable for its owner before the send.
    testing::WriteFile(bin + "/lp", "#!/bin/sh\n" + c.script + "\n");
    std::filesystem::permissions(bin + "/lp", std::filesystem::perms::owner_all);
    auto start = std::chrono::steady_clock::now();
    // The job holds a NUL, so it is built with an explicit length of 9. The job file later shows
    // all nine bytes arrived.
    OutputResult sent = SendToPrinterQueue("Counter", std::string("\x1b@job\0end", 9));
    // Even the hanging script, which sleeps for 20 s, must be cut off within 3.5 s.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3500));
    EXPECT_EQ(sent.ok, c.ok) << sent.message;
    EXPECT_NE(sent.message.find(c.says), std::string::npos) << sent.message;
  }
  setenv("PATH", old_path.c_str(), 1);
  // Only the first script writes the args and job files, so these checks see the arguments that
  // case was run with: -s, -d with the queue name, and -o raw.
  EXPECT_EQ(testing::ReadFile(bin + "/args"), "-s -d Counter -o raw ");
  EXPECT_EQ(testing::ReadFile(bin + "/job"), std::string("\x1b@job\0end", 9));

  // A queue the print system does not have is refused, within the deadline.
  OutputResult queue = SendToPrinterQueue("zentil-no-such-queue", "x");
  EXPECT_FALSE(queue.ok);
  EXPECT_NE(queue.message.find("zentil-no-such-queue"), std::string::npos) << queue.message;
}

// The page starts unselected, so ASCII passes through with no select and the first non-ASCII
// character emits one. A new select is emitted only when the current page lacks the next
// character, which is why "é Ж" holds two. On a character no page holds, the call returns false
// and leaves the output empty, even the ASCII before it.
TEST(EscPosCodePageTest, TextTakesThePageThatHoldsIt) {
  struct Case {
    const char* name;
    const char* text;
    bool ok;
    std::string bytes;
  } cases[] = {
      {"ASCII needs no page", "Tea 5", true, "Tea 5"},
      {"accents and the euro: Western", "Café €5", true,
       "Caf\x1bt\x10\xe9 \x80"
       "5"},
      {"Cyrillic", "Чай", true, "\x1bt\x11\x97\xa0\xa9"},
      {"Polish needs the Central page", "Łódź", true, "\x1bt\x12\x9d\xa2\x64\xab"},
      {"pages switch within a line", "é Ж", true, "\x1bt\x10\xe9 \x1bt\x11\x86"},
      {"control characters become spaces",
       "a\x1b"
       "b",
       true, "a b"},
      {"a character no page holds", "Tea 茶", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int page = -1;
    std::string out;
    EXPECT_EQ(EncodeEscPosText(c.text, &page, &out), c.ok);
    EXPECT_EQ(out, c.bytes);
  }
  // The page already selected is kept for a character it holds.
  int page = kCodePageCentral;
  std::string out;
  ASSERT_TRUE(EncodeEscPosText("ö", &page, &out));
  EXPECT_EQ(out, "\x94");
  EXPECT_EQ(page, kCodePageCentral);
}

TEST_F(EscPosTest, LinesOutsideTheCodePagesPrintAsRasterAndTheLogoAsAnImage) {
  SaleFixture sale = testing::PlainSale();
  // Ω is on none of the code pages, so the whole description line is sent as a raster image.
  sale.lines[0].description = "Ωmega mug";
  testing::StoreSale(data_folder(), sale);
  std::string bytes = Render("10000");
  // The Greek line is an image of 48 cells of 12 dots (72 bytes a row), 24
  // rows high; the rest stays text.
  EXPECT_NE(bytes.find(std::string("\x1dv0\x00\x48\x00\x18\x00", 8)), std::string::npos);
  // "mega" must not appear as text: the line is not split into an image part and a text part.
  EXPECT_EQ(bytes.find("mega"), std::string::npos);
  EXPECT_NE(bytes.find("Green tea 100 g"), std::string::npos);
  // No "?" replacement is printed for the character that cannot be encoded.
  EXPECT_EQ(PrintedText(bytes).find('?'), std::string::npos);

  // Setting a JPEG path on the company record adds the logo to the receipt.
  std::string logo = root() + "/logo.jpg";
  testing::WriteFile(logo, testing::ColourJpeg());
  Record company;
  company.Open(TablePath(data_folder(), kMiscTable), kCompanyRecord);
  company.SetText(kCompanyLogoKey, logo);
  ASSERT_TRUE(company.Flush().ok());
  bytes = Render("10000");
  // Centred, at its own 8 x 6 dots (never enlarged), before the name.
  size_t image =
      bytes.find(std::string("\x1b"
                             "a\x01\x1dv0\x00\x01\x00\x06\x00",
                             11));
  // In the searched header, ESC a 1 is followed by the raster command with a width of 1 byte (8
  // dots / 8) and a height of 6 dots.
  ASSERT_NE(image, std::string::npos);
  EXPECT_LT(image, bytes.find("Corner Tea Shop"));
}

// Opening the drawer sends only initialise and the pulse, then logs a line naming the user. The
// test joins every file in the log folder so it does not depend on which file holds the line.
TEST_F(EscPosTest, OpenDrawerSendsThePulseAndLogsIt) {
  FakePrinter printer;
  UseNetworkPrinter("127.0.0.1", printer.port());
  ASSERT_TRUE(OpenCashDrawer(data_folder(), "Ann Baker").ok);
  EXPECT_EQ(printer.Received(), "\x1b@" + EscPosDrawerPulse());
  std::string log;
  for (const auto& entry : std::filesystem::directory_iterator(LogFolder())) {
    log += testing::ReadFile(entry.path().string());
  }
  EXPECT_NE(log.find("Cash drawer opened without a sale by Ann Baker"), std::string::npos) << log;
}

TEST_F(EscPosTest, PrinterPageChecksWhatTheChosenKindUses) {
  // The defaults are three payment methods, matched to opens_drawer by index with only Cash set,
  // and port 9100.
  ReceiptPrinterPageForm form = OpenReceiptPrinterPage(data_folder());
  ASSERT_EQ(form.methods, (std::vector<std::string>{"Cash", "Credit", "Check"}));
  EXPECT_EQ(form.opens_drawer, (std::vector<bool>{true, false, false}));
  EXPECT_EQ(form.port, "9100");
  struct Case {
    const char* name;
    PrinterKind kind;
    std::function<void(ReceiptPrinterPageForm&)> change;
    const char* field;  // "" when it saves
  } cases[] = {
      {"a queue name", PrinterKind::kQueue, [](auto& f) { f.queue = "-o evil"; },
       kPrinterQueueControl},
      {"a device path", PrinterKind::kDevice, [](auto& f) { f.device = "usb/lp0"; },
       kPrinterDeviceControl},
      {"a host", PrinterKind::kNetwork, [](auto& f) { f.host = ""; }, kPrinterHostControl},
      {"a port", PrinterKind::kNetwork,
       [](auto& f) {
         // A valid host is set so that only the port fails; 70000 is above the TCP port range,
         // which ends at 65535.
         f.host = "printer.local";
         f.port = "70000";
       },
       kPrinterPortControl},
      {"the pole device", PrinterKind::kPage, [](auto& f) { f.pole_device = "ttyUSB0"; },
       kPoleDeviceControl},
      {"the welcome line", PrinterKind::kPage,
       [](auto& f) { f.pole_welcome = "Welcome to the Corner Tea Shop"; }, kPoleWelcomeControl},
      {"a page printer ignores the other kinds' fields", PrinterKind::kPage,
       [](auto& f) { f.host = "bad host"; }, ""},
  };
  // Each case starts from a copy of the loaded form, so no change carries over. saved must be true
  // exactly when the case names no field, and the error's field must match the one named.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReceiptPrinterPageForm changed = form;
    changed.kind = static_cast<int>(c.kind);
    c.change(changed);
    PageSaveResult result = SaveReceiptPrinterPage(data_folder(), changed);
    EXPECT_EQ(result.saved, std::string(c.field).empty());
    EXPECT_EQ(result.error ? result.error->field : "", c.field);
  }

  // A complete, valid network form is then saved and read back through the settings loader.
  form.kind = static_cast<int>(PrinterKind::kNetwork);
  form.host = "192.168.1.40";
  form.port = "9101";
  form.opens_drawer = {true, false, true};
  form.pole_device = "/dev/ttyUSB0";
  // A pole baud of 0 is saved and comes back as 2400.
  form.pole_baud = 0;
  ASSERT_TRUE(SaveReceiptPrinterPage(data_folder(), form).saved);
  ReceiptPrinterSettings settings = LoadReceiptPrinterSettings(data_folder());
  EXPECT_EQ(settings.kind, PrinterKind::kNetwork);
  EXPECT_EQ(settings.port, 9101);
  // Check now opens the drawer because its entry, third by index, was set to true.
  EXPECT_TRUE(settings.OpensDrawer("Check"));
  EXPECT_FALSE(settings.OpensDrawer("Credit"));
  EXPECT_EQ(settings.pole_baud, 2400);
}

// The pole lines are 20 characters each. When idle, the welcome is centred, so "Welcome" gets 6
// spaces before and 7 after. While ringing, the item name is cut to fit beside its amount: "Green
// tea 100" (13) + 2 spaces + "$6.00" (5) = 20.
TEST(PoleDisplayTest, LinesForIdleRingingAndPaid) {
  CurrencyFormat currency;
  PoleState state;
  struct Case {
    const char* name;
    std::function<void(PoleState&)> change;
    PoleLines lines;
  } cases[] = {
      {"idle: the welcome line", [](PoleState&) {}, {"      Welcome       ", std::string(20, ' ')}},
      {"ringing: last item and total",
       [](PoleState& s) {
         s.has_lines = true;
         s.last_item = "Green tea 100 g loose leaf";
         s.last_amount = 600;
         s.total = 1650;
       },
       {"Green tea 100  $6.00", "Total         $16.50"}},
      {"paid: total and change",
       [](PoleState& s) {
         s.paid = true;
         s.change = 350;
       },
       {"Total         $16.50", "Change         $3.50"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each change is applied to the same state, so the paid case still has the total of 1650 set
    // by the ringing case.
    c.change(state);
    EXPECT_EQ(ComposePoleLines(state, currency, "Welcome"), c.lines);
  }
  // After initialise, each line follows its own positioning sequence, which differs only in its
  // last byte, 1 or 2. No line-end bytes are sent.
  EXPECT_EQ(PoleDisplayBytes({"Total         $16.50", "Change         $3.50"}),
            "\x1b@\x1f$\x01\x01Total         $16.50\x1f$\x01\x02"
            "Change         $3.50");
}

TEST(PoleDisplayTest, WritesToASerialDevice) {
  // A pseudo-terminal pair gives a serial device with no hardware. Open gets the slave path from
  // ptsname, and reads on the master see what was written.
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  std::string device = ptsname(master);

  PoleDisplay display;
  std::string message;
  ASSERT_TRUE(display.Open(device, 9600, &message)) << message;
  PoleLines lines{"Tea mug        $9.00", "Total         $16.50"};
  ASSERT_TRUE(display.Show(lines).ok);
  EXPECT_TRUE(display.Show(lines).ok);  // unchanged: nothing sent again
  std::string expected = PoleDisplayBytes(lines);
  std::string got;
  char buffer[256];
  // Reads until it has one byte more than expected or 300 ms pass with nothing, so a second send
  // of the same lines would show as extra bytes.
  while (got.size() < expected.size() + 1) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 300) != 1) break;
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, n);
  }
  EXPECT_EQ(got, expected);  // raw: no line-end translation, sent once
  close(master);

  PoleDisplay missing;
  // A device path that does not exist fails Open and says so in the message.
  EXPECT_FALSE(missing.Open(device + "-gone", 9600, &message));
  EXPECT_NE(message.find("could not be opened"), std::string::npos) << message;
}

}  // namespace
}  // namespace zentil
