/*
 * Drives PdfWriter end to end: each test writes a PDF under the test's root folder, reads the
 * bytes back and matches exact fragments of page, stream, font, image and cross-reference objects.
 * Count and ObjectText are plain string scans, so every expectation depends on the writer's exact
 * spacing and CRLF line ends. Several tests let the writer go out of scope without calling Finish
 * and still expect a complete, checkable file afterwards. QpdfCheck checks the structure, and
 * pdftotext, PdfText and pdfimages confirm what a reader extracts.
 */
#include "pdf/pdf_writer.h"

#include <gtest/gtest.h>

#include "pdf/jpeg_info.h"
#include "support/jpeg_fixtures.h"
#include "support/pdf_tools.h"
#include "support/test_env.h"

namespace zentil {
namespace {

using testing::ReadFile;
using testing::WriteFile;

// Counts overlapping matches because the search restarts one byte past each hit, so Count("aaa",
// "aa") is 2. An empty part matches at every position, giving text.size() + 1.
size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1)) {
    ++count;
  }
  return count;
}

// Each object's text ("N 0 obj..." up to "endobj") by number.
std::string ObjectText(const std::string& pdf, int number) {
  // Anchoring on the preceding CRLF keeps "1 0 obj" from matching inside "11 0 obj" or "21 0 obj".
  std::string head = "\r\n" + std::to_string(number) + " 0 obj";
  size_t start = pdf.find(head);
  // A missing object yields an empty string, which then fails the caller's equality check.
  if (start == std::string::npos) return "";
  size_t end = pdf.find("endobj\r\n", start);
  // start + 2 skips the CRLF. The result runs up to, but not including, "endobj\r\n". If no endobj
  // follows, the huge length makes substr return the rest of the file.
  return pdf.substr(start + 2, end - start - 2);
}

class PdfWriterTest : public testing::ZentilTest {
 protected:
  std::string Path(const std::string& name) { return root() + "/" + name; }
};

// At 72 units per inch, Letter is 8.5 × 72 by 11 × 72, which is the 612 × 792 MediaBox. The
// objects come out as page 1, page tree 2, info 3 and catalog 4.
TEST_F(PdfWriterTest, EmptyPageAt72UnitsNumbersObjectsAndPatchesTheParent) {
  std::string path = Path("empty.pdf");
  {
    PdfWriter pdf(path, PdfFormatLetter(72));
    pdf.BeginPage();
    pdf.EndPage();
    EXPECT_TRUE(pdf.Finish());
  }
  std::string bytes = ReadFile(path);
  // rfind(..., 0) == 0 is a prefix test. The run of spaces after "/Parent 2" is part of the
  // expected bytes, so the parent reference must keep that fixed width once patched.
  EXPECT_EQ(bytes.rfind("%PDF-1.4\r\n%??\r\n1 0 obj<</Type/Page /Parent 2       0 R "
                        "/MediaBox [0 0 612 792] /Group <</Type /Group /S /Transparency /CS "
                        "/DeviceRGB>> /Resources <</ProcSet [/PDF ] >>  >> \r\nendobj\r\n",
                        0),
            0u);
  EXPECT_EQ(ObjectText(bytes, 2), "2 0 obj<</Type/Pages /Count 1 /Kids [1 0 R ]>>\r\n");
  EXPECT_EQ(ObjectText(bytes, 3),
            "3 0 obj<</Producer(Zentil Point of Sale Software)/CreationDate(D:20260305102030+00'"
            "00')/ModDate(D:20260305102030+00'00')>>\r\n");
  EXPECT_EQ(ObjectText(bytes, 4), "4 0 obj<</Type/Catalog /Pages 2 0 R>>\r\n");

  // The table lists each object's offset in 20-byte entries, and startxref
  // points at it.
  size_t xref = bytes.find("xref\r\n0 5\r\n0000000000 65535 f\r\n");
  ASSERT_NE(xref, std::string::npos);
  for (int number = 1; number <= 4; ++number) {
    // The header "xref\r\n" (6) plus "0 5\r\n" (5) plus the 20-byte free entry is 31 bytes, so
    // object n's entry starts at xref + 31 + (n − 1) × 20. Object 3, for example, sits at xref +
    // 71, and its first 10 bytes are the zero-padded offset.
    size_t offset = std::stoul(bytes.substr(xref + 31 + (number - 1) * 20, 10));
    EXPECT_EQ(bytes.compare(offset, 7, std::to_string(number) + " 0 obj"), 0) << number;
    EXPECT_EQ(bytes.substr(xref + 31 + (number - 1) * 20 + 10, 10), " 00000 n\r\n");
  }
  // startxref must hold the byte offset of the "xref" keyword itself, which is why xref is
  // inserted into the expected text.
  EXPECT_NE(bytes.find("trailer\r\n<</Size 5 /Root 4 0 R /Info 3 0 R>>\r\nstartxref\r\n" +
                       std::to_string(xref) + "\r\n%%EOF\r\n"),
            std::string::npos);
  EXPECT_EQ(testing::QpdfCheck(path).status, 0) << testing::QpdfCheck(path).output;
}

TEST_F(PdfWriterTest, At150UnitsEveryPageStartsWithTheScalingStream) {
  std::string path = Path("scaled.pdf");
  {
    PdfWriter pdf(path, PdfFormatLetter(150));
    // 8.5 inches × 150 units gives 1275 device units across.
    EXPECT_EQ(pdf.PageWidth(), 1275);
    for (int page = 0; page < 2; ++page) {
      pdf.BeginPage();
      pdf.DrawText(150, 150, "Page text");
      pdf.EndPage();
    }
  }
  std::string bytes = ReadFile(path);
  // 0.48 is 72 / 150, the factor that turns device units into points. The test expects this stream
  // as object 1, directly after the header, and two lines further down every page's Contents array
  // begins with "1 0 R", so both pages share one scaling object.
  EXPECT_NE(bytes.find("%??\r\n1 0 obj<</Length 31>>\r\nstream\r\n0.480000 0 0 0.480000 0 0 "
                       "cm\r\nq\r\nendstream\r\nendobj\r\n"),
            std::string::npos);
  // The MediaBox stays in points (612 × 792) whatever the unit count.
  EXPECT_EQ(Count(bytes, "/MediaBox [0 0 612 792] "), 2u);
  EXPECT_EQ(Count(bytes, "/Contents [ 1 0 R  "), 2u);
  // Sizes are in device units: 12 points at 150 units per inch.
  EXPECT_NE(bytes.find("/FNT_Helvetica 25.000000 Tf 100.000000 Tz 0.000000 Tw"), std::string::npos);
  EXPECT_EQ(testing::QpdfCheck(path).status, 0) << testing::QpdfCheck(path).output;
  // One inch from the top left: the word's box starts where the ascent of
  // its capitals begins.
  std::string text = testing::RunTool("pdftotext -bbox '" + path + "' -").output;
  // The text was placed at (150, 150) device units, which is one inch, so x comes out as 72
  // points. Both pages must produce the same box.
  EXPECT_EQ(Count(text, "xMin=\"72.000000\" yMin=\"74.244000\""), 2u) << text;
}

// DrawText is called with no BeginPage, and the test expects both runs to land on a page.
TEST_F(PdfWriterTest, TextIsEscapedConvertedAndExtractable) {
  std::string path = Path("text.pdf");
  {
    PdfWriter pdf(path, PdfFormatA4());
    pdf.DrawText(72, 72, "a(b)c\\d");
    pdf.DrawText(72, 100,
                 "Caf\xC3\xA9 \xE2\x82\xAC"
                 "5 \xE4\xB8\xAD");  // é, €, a CJK sign
  }
  std::string bytes = ReadFile(path);
  // Parentheses and backslashes each get a preceding backslash inside the PDF string literal.
  EXPECT_NE(bytes.find("(a\\(b\\)c\\\\d) Tj \r \nET\r\n"), std::string::npos);
  // The UTF-8 input is written one byte per character, and the character with no single-byte form
  // becomes "?", which then comes back from extraction as "?".
  EXPECT_NE(bytes.find("(Caf\xE9 \x80"
                       "5 ?) Tj"),
            std::string::npos);
  EXPECT_EQ(testing::QpdfCheck(path).status, 0) << testing::QpdfCheck(path).output;
  std::string text = testing::PdfText(path);
  EXPECT_NE(text.find("a(b)c\\d"), std::string::npos) << text;
  EXPECT_NE(text.find("Caf\xC3\xA9 \xE2\x82\xAC"
                      "5 ?"),
            std::string::npos)
      << text;
}

// SetFillColour writes an rg operator only before the first text after a change or on a new page.
// Setting the same colour twice writes nothing more, as the empty entry for "five" shows.
TEST_F(PdfWriterTest, FillColourIsWrittenOncePerPageAndAfterAChange) {
  std::string path = Path("colour.pdf");
  {
    PdfWriter pdf(path, PdfFormatA4());
    pdf.SetFillColour(1, 0, 0);
    pdf.DrawText(10, 10, "one");
    pdf.DrawText(10, 30, "two");
    pdf.EndPage();
    pdf.DrawText(10, 10, "three");
    pdf.SetFillColour(0, 0, 1);
    pdf.DrawText(10, 30, "four");
    pdf.SetFillColour(0, 0, 1);
    pdf.DrawText(10, 50, "five");
  }
  std::string bytes = ReadFile(path);
  // What each text run's stream holds before its text object.
  std::vector<std::pair<std::string, std::string>> runs;
  // Every ">>\r\nstream\r\n" header is 12 bytes long, which gives begin. Streams with no BT before
  // their endstream, such as the shared scaling stream, are skipped, so runs holds one entry per
  // DrawText.
  for (size_t pos = bytes.find(">>\r\nstream\r\n"); pos != std::string::npos;
       pos = bytes.find(">>\r\nstream\r\n", pos + 1)) {
    size_t begin = pos + 12;
    size_t bt = bytes.find("BT\r\n", begin);
    size_t end = bytes.find("endstream", begin);
    if (bt == std::string::npos || bt > end) continue;
    // Only the first parenthesised string after BT is taken, which is enough for the single-word
    // texts here.
    size_t open = bytes.find('(', bt), close = bytes.find(')', open);
    runs.emplace_back(bytes.substr(open + 1, close - open - 1), bytes.substr(begin, bt - begin));
  }
  std::vector<std::pair<std::string, std::string>> expected = {
      {"one", "1.000000 0.000000 0.000000 rg\r\n"},
      {"two", ""},
      {"three", "1.000000 0.000000 0.000000 rg\r\n"},  // again on a new page
      {"four", "0.000000 0.000000 1.000000 rg\r\n"},
      {"five", ""}};
  EXPECT_EQ(runs, expected);
  // After EndPage, the next DrawText opens the second page on its own.
  EXPECT_EQ(Count(bytes, "/Type/Page "), 2u);
}

// The colour JPEG is drawn on three pages but written as one image XObject, and each page refers
// to it by name. The grey file adds the second image. The missing file and the non-JPEG file
// return false and add none.
TEST_F(PdfWriterTest, OneImageObjectServesEveryPlacement) {
  std::string colour = Path("logo.jpg");
  std::string grey = Path("grey.jpg");
  WriteFile(colour, testing::ColourJpeg());
  WriteFile(grey, testing::GreyJpeg());
  JpegInfo info;
  ASSERT_TRUE(ReadJpegInfo(colour, &info));
  EXPECT_EQ(info.width, 8);
  EXPECT_EQ(info.height, 6);
  EXPECT_EQ(info.components, 3);
  std::string path = Path("logo.pdf");
  {
    PdfWriter pdf(path, PdfFormatA4());
    for (int page = 0; page < 3; ++page) {
      EXPECT_TRUE(pdf.DrawJpeg(colour, 10, 20, 80, 60));
      pdf.EndPage();
    }
    EXPECT_TRUE(pdf.DrawJpeg(grey, 10, 20, 0, 0));  // its own pixel size
    EXPECT_FALSE(pdf.DrawJpeg(Path("missing.jpg"), 0, 0, 10, 10));
    WriteFile(Path("not.jpg"), "GIF89a");
    EXPECT_FALSE(pdf.DrawJpeg(Path("not.jpg"), 0, 0, 10, 10));
  }
  std::string bytes = ReadFile(path);
  EXPECT_EQ(Count(bytes, "/Subtype /Image"), 2u);
  // The JPEG bytes go in unchanged under DCTDecode, so Length equals the fixture's file size.
  EXPECT_NE(bytes.find("/Width 8 /Height 6 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Length " +
                       std::to_string(testing::ColourJpeg().size()) + " /Filter /DCTDecode>>"),
            std::string::npos);
  EXPECT_NE(bytes.find(testing::ColourJpeg()), std::string::npos);  // copied whole
  // y is flipped from the top edge: A4 is 842 points high, so 842 − 20 − 60 = 762 is the image's
  // bottom. The second cm scales the unit square to 80 × 60.
  EXPECT_EQ(Count(bytes, "q\r\n1 0 0 1 10 762 cm\r\n80 0 0 60 0 0 cm\r\n/IMG_000001 Do\r\nQ\r\n"),
            3u);
  // The grey image drawn at its own pixel size: 842 − 20 − 3 = 819, with a 4 × 3 scale.
  EXPECT_NE(bytes.find("q\r\n1 0 0 1 10 819 cm\r\n4 0 0 3 0 0 cm\r\n/IMG_000002 Do"),
            std::string::npos);
  EXPECT_NE(bytes.find("/ColorSpace /DeviceGray"), std::string::npos);
  // Colour images add ImageC to a page's ProcSet and grey ones ImageB, one page resource
  // dictionary per page.
  EXPECT_EQ(Count(bytes, "/ProcSet [/PDF /ImageC ] /XObject << /IMG_000001 "), 3u);
  EXPECT_EQ(Count(bytes, "/ProcSet [/PDF /ImageB ] /XObject << /IMG_000002 "), 1u);
  EXPECT_EQ(testing::QpdfCheck(path).status, 0) << testing::QpdfCheck(path).output;
  // pdfimages lists one line per placement, so three colour pages plus the grey page give 4.
  EXPECT_EQ(testing::RunTool("pdfimages -list '" + path + "' | grep -c jpeg").output, "4\n");
}

// The writer is kept alive here, so Finish is called explicitly before the file is read.
TEST_F(PdfWriterTest, FontsAreWrittenOnFirstUseAndMeasuredWithTheirMetrics) {
  std::string path = Path("fonts.pdf");
  PdfWriter pdf(path, PdfFormatA4());
  struct Case {
    SurfaceFont font;
    std::string text;
    double width;
  } cases[] = {
      {{"Helvetica", 12, false, false, false}, "Hello", 27.336},
      {{"Arial", 12, true, false, false}, "Hello", 29.34},
      {{"Helvetica", 10, false, true, false}, "Caf\xC3\xA9", 21.12},
      {{"Courier New", 10, false, false, false}, "abc", 18},
  };
  for (const Case& c : cases) {
    pdf.SetFont(c.font);
    EXPECT_NEAR(pdf.MeasureText(c.text), c.width, 1e-9) << c.text;
    EXPECT_TRUE(pdf.DrawText(10, 10, c.text));
    EXPECT_TRUE(pdf.DrawText(10, 30, c.text));
  }
  // Empty text draws nothing and returns false.
  EXPECT_FALSE(pdf.DrawText(10, 50, ""));
  pdf.SetFont({"Helvetica", 12, false, false, true});
  EXPECT_TRUE(pdf.DrawText(10, 70, "Underlined"));
  ASSERT_TRUE(pdf.Finish());

  std::string bytes = ReadFile(path);
  EXPECT_EQ(Count(bytes, "/Type /Font "), 4u);
  EXPECT_NE(bytes.find("<</Type /Font /BaseFont /Helvetica-Bold /Subtype /Type1 /Encoding "
                       "/WinAnsiEncoding>>"),
            std::string::npos);
  // Arial bold is written as the Type1 Helvetica-Bold, while Courier New keeps its own name under
  // the TrueType subtype. In its resource name, spaces become underscores.
  EXPECT_NE(bytes.find("<</Type /Font /BaseFont /Courier New /Subtype /TrueType"),
            std::string::npos);
  EXPECT_NE(bytes.find("/Font << /FNT_Helvetica 1 0 R  /FNT_Helvetica_Bold 4 0 R  "
                       "/FNT_Helvetica_Oblique 7 0 R  /FNT_Courier_New 10 0 R >> "),
            std::string::npos);
  // The underline is stroked as a path inside q/Q with a 0.6 line width.
  EXPECT_NE(bytes.find("q\r\n0.600000 w\r\n10.000000 759.940000 m\r\n"), std::string::npos);
  // Resource names for 254 characters or fewer are built with 5 extra characters. Longer ones give
  // an empty name.
  EXPECT_EQ(PdfFontResourceName(std::string(255, 'x')), "");
  EXPECT_EQ(PdfFontResourceName(std::string(254, 'x')).size(), 259u);
}

// When the output cannot be opened, ok() is false and every later call fails without throwing.
TEST_F(PdfWriterTest, AnUnopenableFileLeavesTheWriterInert) {
  PdfWriter pdf(Path("no/such/folder/x.pdf"), PdfFormatA4());
  EXPECT_FALSE(pdf.ok());
  EXPECT_FALSE(pdf.DrawText(1, 1, "x"));
  EXPECT_FALSE(pdf.Finish());
}

}  // namespace
}  // namespace zentil
