// The byte layouts between processes: command-line splitting, the forwarded
// command line and the request and response blocks.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/utf16_bytes.h"
#include "shell/command_line.h"
#include "shell/request_block.h"
#include "shell/request_handler.h"

namespace zentil {
namespace {

TEST(CommandLineTest, SplitsWithQuotesAndBackslashes) {
  struct Case {
    const char* what;
    const char* text;
    std::vector<std::string> args;
  } cases[] = {
      {"blanks separate", "  a  b\tc ", {"a", "b", "c"}},
      {"quotes keep blanks",
       R"(prog "C:\Program Files\x" y)",
       {"prog", R"(C:\Program Files\x)", "y"}},
      {"backslashes not before a quote are literal", R"(a\\b c\)", {R"(a\\b)", R"(c\)"}},
      {"2n backslashes before a quote halve and quote", R"("a\\" b)", {R"(a\)", "b"}},
      {"2n+1 backslashes give a literal quote", R"(a\"b)", {R"(a"b)"}},
      {"doubled quote inside quotes", R"("say ""hi""")", {R"(say "hi")"}},
      {"empty quoted argument", R"(a "" b)", {"a", "", "b"}},
      {"nothing", "   ", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.text), c.args) << c.what;
}

TEST(ForwardedCommandLineTest, LayoutIsExact) {
  std::string block = EncodeForwardedCommandLine({"/usr/bin/zentil", "--x", "é"});
  // 4 count bytes plus 128 slots of 520 bytes: 4 + 128 * 520 = 66564, the full size even for three
  // arguments.
  ASSERT_EQ(block.size(), 66564u);
  // The argument count, 3, as four little-endian bytes.
  EXPECT_EQ(std::string(block.data(), 4), std::string("\x03\x00\x00\x00", 4));
  // Slot 1 starts at 4 + 520: "--x" in UTF-16LE with a terminating zero.
  EXPECT_EQ(block.substr(4 + 520, 8), std::string("-\0-\0x\0\0\0", 8));
  // é is the single UTF-16 unit E9 00, followed by the zero terminator.
  EXPECT_EQ(block.substr(4 + 2 * 520, 4), std::string("\xE9\0\0\0", 4));
  EXPECT_EQ(block.find_first_not_of('\0', 4 + 3 * 520), std::string::npos) << "unused slots zero";
  EXPECT_EQ(DecodeForwardedCommandLine(block),
            (std::vector<std::string>{"/usr/bin/zentil", "--x", "é"}));
}

TEST(ForwardedCommandLineTest, CutsArgumentsAndCount) {
  // Only the first 128 of 200 arguments survive the trip. A 300-character argument keeps 259
  // characters: one 520-byte slot holds 260 units, less the terminating zero.
  std::vector<std::string> many(200, "a");
  many[0] = std::string(300, 'p');
  // A character outside the basic plane is never split at the limit.
  many[1] = std::string(258, 'q') + "\xF0\x9F\x98\x80";
  auto decoded = DecodeForwardedCommandLine(EncodeForwardedCommandLine(many));
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->size(), 128u);
  EXPECT_EQ((*decoded)[0], std::string(259, 'p'));
  // 258 q plus a two-unit surrogate pair would need 261 units with the zero, so the whole emoji is
  // dropped and 258 q remain.
  EXPECT_EQ((*decoded)[1], std::string(258, 'q'));
}

TEST(ForwardedCommandLineTest, RefusesWrongSizesAndCounts) {
  std::string block = EncodeForwardedCommandLine({"a"});
  // One byte short and one byte over are both refused: the decoder wants the exact size.
  EXPECT_FALSE(DecodeForwardedCommandLine(block.substr(0, block.size() - 1)));
  EXPECT_FALSE(DecodeForwardedCommandLine(block + '\0'));
  std::string too_many = block;
  // 129 is one above the 128 slots.
  too_many[0] = static_cast<char>(129);
  EXPECT_FALSE(DecodeForwardedCommandLine(too_many));
  std::string negative = block;
  // Sets the count's top byte, making it negative as a signed 32-bit little-endian number.
  negative[3] = static_cast<char>(0x80);
  EXPECT_FALSE(DecodeForwardedCommandLine(negative));
  // A slot filled to its end without a zero reads only that slot.
  std::string full = block;
  std::memset(full.data() + 4, 'A', 520);
  auto decoded = DecodeForwardedCommandLine(full);
  ASSERT_TRUE(decoded);
  EXPECT_EQ((*decoded)[0].size(), 260u * 3);  // 260 units of U+4141, three bytes each
}

TEST(RequestBlockTest, RoundTripAndLayout) {
  Request request{77, {"-testapi", "héllo"}};
  std::string block = EncodeRequest(request);
  // The header holds the magic, the request number 77 (0x4D) and the argument count 2, each as
  // four little-endian bytes.
  EXPECT_EQ(block.substr(0, 12), std::string("\x78\x56\x34\x12\x4D\0\0\0\x02\0\0\0", 12));
  // Next comes the first argument's length: 16 for "-testapi", two bytes for each of its 8
  // characters.
  EXPECT_EQ(block.substr(12, 4), std::string("\x10\0\0\0", 4)) << "byte length, not characters";
  auto decoded = DecodeRequest(block);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->number, 77);
  EXPECT_EQ(decoded->args, request.args);
}

TEST(RequestBlockTest, MalformedRequestsAreRefused) {
  std::string good = EncodeRequest({1, {"-version"}});
  auto with = [&](size_t offset, uint32_t value) {
    std::string block = good;
    // with() overwrites the four little-endian bytes at offset with value; offset 8 is the count
    // and 12 is the first argument's length.
    for (int i = 0; i < 4; ++i) block[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return block;
  };
  struct Case {
    const char* what;
    std::string block;
  } cases[] = {
      {"shorter than 12 bytes", good.substr(0, 11)},  {"wrong magic", with(0, 0x12345679)},
      {"count beyond the data", with(8, 2)},          {"huge count", with(8, 0x7FFFFFFF)},
      {"negative count", with(8, 0xFFFFFFFF)},        {"length past the end", with(12, 100)},
      {"length near 4 GiB", with(12, 0xFFFFFFFE)},    {"odd length", with(12, 15)},
      {"truncated length field", good.substr(0, 14)},
  };
  for (const Case& c : cases) EXPECT_FALSE(DecodeRequest(c.block)) << c.what;
  // Count zero is accepted even though the old length and text still follow, so bytes after the
  // last argument are ignored.
  EXPECT_TRUE(DecodeRequest(with(8, 0))) << "no arguments is well-formed";
}

TEST(ResponseBlockTest, LayoutAndLimits) {
  std::string block = EncodeResponse({-1, "Unknown Command: -x"});
  // 8 header bytes plus a 16384-byte text area, whatever the text's length.
  ASSERT_EQ(block.size(), 16392u);
  // Result -1 as four FF bytes, then the text length 19 (0x13), which counts the characters of
  // "Unknown Command: -x".
  EXPECT_EQ(block.substr(0, 8), std::string("\xFF\xFF\xFF\xFF\x13\0\0\0", 8));
  auto decoded = DecodeResponse(block);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->result, -1);
  EXPECT_EQ(decoded->text, "Unknown Command: -x");

  auto long_one = DecodeResponse(EncodeResponse({0, std::string(9000, 'z')}));
  ASSERT_TRUE(long_one);
  EXPECT_EQ(long_one->text.size(), 8191u) << "room for the terminating zero";
  // Dropping the first byte leaves the block one byte short, which is refused.
  EXPECT_FALSE(DecodeResponse(block.substr(1)));
  // A stated length beyond the text area reads only up to the zero.
  std::string lying = block;
  lying[4] = '\xFF';
  lying[5] = '\xFF';
  EXPECT_EQ(DecodeResponse(lying)->text, "Unknown Command: -x");
}

TEST(RequestHandlerTest, AnswersTheDocumentedCommands) {
  std::vector<std::string> imported;
  auto main_window = [&](const std::vector<std::string>& args) {
    return RunMainWindowCommands(args, [&](const std::string& path) { imported.push_back(path); });
  };
  struct Case {
    std::vector<std::string> args;
    int result;
    std::string text;
  } cases[] = {
      {{}, -2, "Command Not Specified."},
      {{"-testapi", "hello"}, 0, "API Test OK [hello]."},
      {{"-testapi"}, -1, "API Test Fail (No data)."},
      {{"-version"}, 0, VersionText()},
      {{"--createtransaction", "/a.xml"}, 0, "OK"},
      {{"--createtransaction", "/b.xml", "-x"}, -1, "Unknown Command: -x"},
      {{"-a", "--createtransaction", "/c.xml", "-b"}, -1, "Unknown Command: -b"},
      {{"--createtransaction"}, -1, "Missing file path after --createtransaction."},
      {{"bogus"}, -1, "Unknown Command: bogus"},
  };
  for (const Case& c : cases) {
    Response response = HandleRequest(c.args, main_window);
    EXPECT_EQ(response.result, c.result) << c.text;
    EXPECT_EQ(response.text, c.text);
  }
  // /b.xml and /c.xml are imported although their requests answer -1: the file is taken before the
  // unknown trailing option is reported.
  EXPECT_EQ(imported, (std::vector<std::string>{"/a.xml", "/b.xml", "/c.xml"}));
}

TEST(RequestHandlerTest, WithoutAnImporterTheImportIsReportedUnavailable) {
  // A null importer turns the command into an error instead of a call.
  Response response = RunMainWindowCommands({"--createtransaction", "/a.xml"}, nullptr);
  EXPECT_EQ(response.result, -1);
  EXPECT_EQ(response.text, "Transaction import is not available.");
}

TEST(Utf16BytesTest, ReplacesBrokenText) {
  // 0xD800 is a lone high surrogate, so it is replaced by U+FFFD (EF BF BD) while the x after it
  // survives.
  EXPECT_EQ(Utf16LeToUtf8(std::string("\x00\xD8x\0", 4)), "\xEF\xBF\xBDx");
  // 0xFF is never valid UTF-8, so it becomes U+FFFD, FD FF in little-endian.
  EXPECT_EQ(Utf8ToUtf16Le("\xFF"), std::string("\xFD\xFF", 2));
  // A character outside the basic plane goes through a surrogate pair and comes back unchanged.
  EXPECT_EQ(Utf16LeToUtf8(Utf8ToUtf16Le("a\xF0\x9F\x98\x80")), "a\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace zentil
