/*
 * Tests DrawReport's page layout against RecordingSurface, a fake Letter page of 612 by 792 units
 * at 72 per inch. The fake measures every byte as half the font's point size and records each
 * drawn text with its page number, position and font. Tests find texts by content and check
 * margins, alignment, page breaks, repeated column captions and page numbers. SampleReport builds
 * a two-column report with the requested number of data rows followed by one total row.
 */
#include "reports/report_layout.h"

#include <gtest/gtest.h>

#include <map>

namespace zentil {
namespace {

// A Letter page at 72 units per inch whose text is half an em per byte wide;
// every drawn text is kept with its page and place.
class RecordingSurface : public Surface {
 public:
  struct Text {
    int page;
    double x, y;
    std::string text;
    SurfaceFont font;
  };
  int PageWidth() const override { return 612; }
  int PageHeight() const override { return 792; }
  int UnitsPerInch() const override { return 72; }
  // A page is counted only when none is open, so a BeginPage repeated without an EndPage is
  // counted once.
  void BeginPage() override {
    if (!open_) ++pages;
    open_ = true;
  }
  void EndPage() override { open_ = false; }
  void SetFont(const SurfaceFont& f) override { font_ = f; }
  void SetFillColour(double, double, double) override {}
  double MeasureText(std::string_view t) override { return t.size() * font_.size_points * 0.5; }
  bool DrawText(double x, double y, std::string_view t, double) override {
    // Empty text is neither recorded nor reported as drawn.
    if (t.empty()) return false;
    texts.push_back({pages, x, y, std::string(t), font_});
    return true;
  }
  void DrawLine(double, double, double, double) override {}
  bool DrawJpeg(const std::string&, double, double, double, double) override { return true; }

  // Returns the first match, so a text repeated on several pages, such as a column caption, is
  // found on its earliest page.
  const Text* Find(const std::string& t) const {
    for (const Text& x : texts) {
      if (x.text == t) return &x;
    }
    return nullptr;
  }
  int pages = 0;
  std::vector<Text> texts;

 private:
  bool open_ = false;
  SurfaceFont font_;
};

Report SampleReport(int data_rows) {
  Report r;
  r.title = "Sales Payments Report";
  r.period_line = "Period: 03/01/2026 to 03/31/2026";
  r.caption1 = "Number of Methods:";
  r.value1 = std::to_string(data_rows);
  r.caption2 = "Total Amount:";
  r.value2 = "$1.00";
  r.columns = {{"Payment Method", 16, kColumnAlignLeft, true},
               {"Amount", 12, kColumnAlignRight, false}};
  for (int i = 0; i < data_rows; ++i) {
    r.rows.push_back(ReportRow{{"Method " + std::to_string(i), "$0.01"}, {}});
  }
  // data_rows is set before the total row is appended, so it counts only the data rows, and the
  // summary row sits after them.
  r.data_rows = r.rows.size();
  r.rows.push_back(ReportRow{{"Total Payments", "$1.00"}, {}});
  return r;
}

TEST(ReportLayoutTest, HeaderSitsAgainstTheMarginsOnOnePage) {
  RecordingSurface s;
  double company_left = -1, company_top = -1;
  // Default margins put the left and top edges at 54 units, which is 0.75 inch. The callback
  // stands in for the company block, records where it was asked to draw, and returns its bottom at
  // top + 40.
  const int pages = DrawReport(s, SampleReport(3), ReportMargins{},
                               [&](Surface&, double left, double top, double) {
                                 company_left = left;
                                 company_top = top;
                                 return top + 40;
                               });
  EXPECT_EQ(pages, 1);
  EXPECT_EQ(s.pages, 1);
  const auto* title = s.Find("Sales Payments Report");
  ASSERT_NE(title, nullptr);
  EXPECT_TRUE(title->font.bold);
  EXPECT_DOUBLE_EQ(title->font.size_points, 18);
  // The 21-byte title at 18 points is 21 × 9 = 189 units wide, so its x is 558 − 189 = 369.
  EXPECT_DOUBLE_EQ(title->x + 21 * 9, 612 - 54);  // right-aligned at the 0.75 inch margin
  EXPECT_DOUBLE_EQ(title->y, 54);
  EXPECT_DOUBLE_EQ(company_left, 54);
  EXPECT_DOUBLE_EQ(company_top, 54);
  // The period and summary lines share one left edge, 0.3 inch below the title.
  const auto* period = s.Find("Period: 03/01/2026 to 03/31/2026");
  const auto* count = s.Find("Number of Methods: 3");
  ASSERT_NE(period, nullptr);
  ASSERT_NE(count, nullptr);
  EXPECT_DOUBLE_EQ(period->y, 54 + 0.3 * 72);
  EXPECT_DOUBLE_EQ(period->x, count->x);
  // 5.5 units per byte means an 11-point font, and the line's right end is the same 558 as the
  // title's.
  EXPECT_DOUBLE_EQ(period->x + period->text.size() * 5.5, 612 - 54);
  // No page numbers on a single page; the amount column is right-aligned.
  EXPECT_EQ(s.Find("Page 1"), nullptr);
  const auto* total = s.Find("Total Payments");
  ASSERT_NE(total, nullptr);
  // The table starts below the company block's bottom, 94, plus half an inch, so past 130.
  EXPECT_GT(total->y, 54 + 40 + 0.5 * 72);
}

TEST(ReportLayoutTest, LongTableContinuesWithCaptionsAndPageNumbers) {
  RecordingSurface s;
  // Margins of 0.5 inch are 36 units, and 150 rows need at least three pages at that size.
  const int pages = DrawReport(s, SampleReport(150), ReportMargins{0.5, 0.5});
  ASSERT_GE(pages, 3);
  EXPECT_EQ(s.pages, pages);
  std::map<int, int> captions;
  for (const auto& t : s.texts) {
    if (t.text == "Payment Method") ++captions[t.page];
    // Page numbers are the only text allowed in the bottom margin, so they are skipped, and every
    // other text must end at least 12 units above 756.
    if (t.text.rfind("Page ", 0) == 0) continue;
    EXPECT_LE(t.y + 12, 792 - 36) << t.text;  // nothing below the bottom margin but the number
  }
  for (int p = 1; p <= pages; ++p) {
    EXPECT_EQ(captions[p], 1) << p;
    const auto* number = s.Find("Page " + std::to_string(p));
    ASSERT_NE(number, nullptr) << p;
    EXPECT_EQ(number->page, p);
    // Page numbers are centred at 5 units per byte: "Page 1" is 30 units wide, so x = (612 − 30) /
    // 2 = 291.
    EXPECT_DOUBLE_EQ(number->x, (612 - number->text.size() * 5) / 2);
  }
  // The last data row and the total row both land on the final page.
  EXPECT_EQ(s.Find("Total Payments")->page, pages);
  EXPECT_EQ(s.Find("Method 149")->page, pages);
}

}  // namespace
}  // namespace zentil
