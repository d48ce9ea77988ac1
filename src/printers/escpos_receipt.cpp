/*
 * Lays out a stored transaction's receipt as ESC/POS bytes on a grid of characters.
 * EscPosReceipt::Render writes initialisation, an optional font B switch and drawer pulse, then
 * the company header, details, item table, totals and notes or footer, and ends with a feed and a
 * cut. All text goes through EscPosWriter, which encodes each line with the code pages and falls
 * back to a raster image, then to '?'. Wrapping reuses the page layout's WrapText through
 * CharGrid, which measures one unit per character. EscPosLayoutFor supplies the dot width and
 * column count.
 */
#include "printers/escpos_receipt.h"

#include <algorithm>
#include <vector>

#include "pdf/text_fit.h"
#include "platform/win_ansi.h"
#include "printers/escpos_code_page.h"
#include "printers/escpos_raster.h"

namespace zentil {
namespace {

// A surface one unit per character, so the page layout's wrapping rules
// (line ends, then spaces, inside a word only when it must) serve the
// character grid too.
class CharGrid : public Surface {
 public:
  int PageWidth() const override { return 0; }
  int PageHeight() const override { return 0; }
  int UnitsPerInch() const override { return 1; }
  void BeginPage() override {}
  void EndPage() override {}
  void SetFont(const SurfaceFont&) override {}
  void SetFillColour(double, double, double) override {}
  double MeasureText(std::string_view text) override {
    // Only this measurement drives the wrapping; the other overrides do nothing.
    return static_cast<double>(CharCount(text));
  }
  bool DrawText(double, double, std::string_view text, double) override { return !text.empty(); }
  void DrawLine(double, double, double, double) override {}
  bool DrawJpeg(const std::string&, double, double, double, double) override { return false; }
};

std::vector<std::string> Wrap(const std::string& text, int width) {
  CharGrid grid;
  // A width below 1 is raised to 1, so a squeezed column still wraps instead of failing.
  return WrapText(grid, text, std::max(1, width));
}

// `text` (at most `width` characters) placed in a field of `width`.
std::string Place(const std::string& text, int width, CellAlign align) {
  int spare = std::max(0, width - static_cast<int>(CharCount(text)));
  // Example: width 10 and "abc" leave 7 spare; right puts all 7 before, centre 3 before and 4
  // after, left none before.
  int before = align == CellAlign::kRight ? spare : align == CellAlign::kCentre ? spare / 2 : 0;
  return std::string(before, ' ') + text + std::string(spare - before, ' ');
}

// Drops trailing spaces: they print nothing and cost a byte each.
std::string Trimmed(std::string line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

class EscPosWriter {
 public:
  explicit EscPosWriter(const EscPosLayout& layout) : layout_(layout) {}

  void Raw(std::string_view bytes) { out_.append(bytes); }
  // ESC E sets or clears bold. The off sequence gives its length, 3, because its last byte is NUL
  // and a plain string literal would end before it.
  void Bold(bool on) { out_ += on ? "\x1b\x45\x01" : std::string("\x1b\x45\x00", 3); }
  void Tall(bool on) {  // double height, the same width
    out_ += on ? "\x1d!\x01" : std::string("\x1d!\x00", 3);
  }
  // One printed line. A line the code pages cannot hold goes as a raster
  // image of the same cells.
  void Line(const std::string& text) {
    std::string line = Trimmed(text);
    // When the line encodes, a newline prints it; otherwise it goes out as an image or with '?'
    // marks.
    if (EncodeEscPosText(line, &page_, &out_)) {
      out_ += '\n';
      return;
    }
    MonoImage image;
    // Cells of 12 x 24 dots, or 9 x 17 with font B, match the grid: 384 / 32 and 576 / 48 give 12,
    // 576 / 64 gives 9.
    int cell_width = layout_.font_b ? 9 : 12;
    int cell_height = layout_.font_b ? 17 : 24;
    if (RenderTextLine(line, cell_width, cell_height, &image)) {
      out_ += EscPosRaster(image);
    } else {
      // Reached only when no font file opens: each character the code pages reject becomes '?'.
      EncodeEscPosText(WithQuestionMarks(line), &page_, &out_);
      out_ += '\n';
    }
  }
  // Moves the buffer out, so call it once, at the end.
  std::string Take() { return std::move(out_); }

 private:
  // Without a font: '?' for what cannot be printed, so the line still shows.
  static std::string WithQuestionMarks(const std::string& line) {
    std::string out;
    for (size_t pos = 0; pos < line.size();) {
      size_t length;
      uint32_t code_point = Utf8CodePointAt(std::string_view(line).substr(pos), &length);
      // Each character is tried with a fresh page and a discarded buffer, so the test leaves the
      // writer's page_ and out_ untouched; ASCII is kept without a test.
      int page = -1;
      std::string ignored;
      std::string one = line.substr(pos, length);
      out += code_point < 0x80 || EncodeEscPosText(one, &page, &ignored) ? one : "?";
      pos += length;
    }
    return out;
  }

  // A reference: the layout must outlive the writer, as EscPosReceipt's does.
  const EscPosLayout& layout_;
  std::string out_;
  // Carried across all lines of the receipt, so each line starts from where the encoder left it.
  int page_ = -1;
};

class EscPosReceipt {
 public:
  EscPosReceipt(const ReceiptContext& context, const Record& transaction,
                const ReceiptOptions& options, const EscPosLayout& layout)
      : c_(context), t_(transaction), options_(options), layout_(layout), w_(layout) {}

  std::string Render() {
    w_.Raw(kEscPosInitialize);
    // ESC M 1 selects font B, matching the larger column counts EscPosLayoutFor gives for it.
    if (layout_.font_b) w_.Raw(std::string("\x1bM\x01", 3));
    // The pulse goes before any printing, right after initialisation.
    if (layout_.drawer_pulse) w_.Raw(EscPosDrawerPulse());
    Company();
    Details();
    Items();
    Totals();
    NotesAndFooter();
    w_.Raw(
        "\x1b"
        "d\x04");  // feed past the cutter
    w_.Raw(kEscPosCut);
    return w_.Take();
  }

 private:
  int Columns() const { return layout_.columns; }

  // Long text is wrapped to the line width, then each piece is centred.
  void Centred(const std::string& text) {
    for (const std::string& line : Wrap(text, Columns())) {
      w_.Line(Place(line, Columns(), CellAlign::kCentre));
    }
  }

  void Company() {
    const CompanyInfo& company = c_.company;
    MonoImage logo;
    // The logo is printed only when a path is set and it decodes, at most `dots` wide. ESC a 1
    // centres it, and ESC a 0 returns to left alignment for the padded lines that follow.
    if (!company.logo_jpeg.empty() && LoadJpegMono(company.logo_jpeg, layout_.dots, &logo)) {
      w_.Raw(
          "\x1b"
          "a\x01");
      w_.Raw(EscPosRaster(logo));
      w_.Raw(
          std::string("\x1b"
                      "a\x00",
                      3));
    }
    if (!company.name.empty()) {
      w_.Bold(true);
      Centred(company.name);
      w_.Bold(false);
    }
    // Empty company fields take no line.
    for (const std::string* text : {&company.number, &company.address, &company.contact}) {
      if (!text->empty()) Centred(*text);
    }
    w_.Line("");
  }

  // A left and a right text on one line, the right one on a line of its own
  // when both do not fit.
  void Pair(const std::string& left, const std::string& right) {
    // `room` keeps one space between the two texts. On 32 columns with left "Anna", a right text
    // of up to 27 characters shares the line; longer, it goes right-aligned on its own line. An
    // empty left always takes the first branch.
    int room = Columns() - static_cast<int>(CharCount(left)) - 1;
    if (left.empty() || static_cast<int>(CharCount(right)) <= room) {
      w_.Line(left +
              Place(right, Columns() - static_cast<int>(CharCount(left)), CellAlign::kRight));
      return;
    }
    w_.Line(left);
    w_.Line(Place(right, Columns(), CellAlign::kRight));
  }

  void Details() {
    ReceiptRollDetails details = BuildReceiptRollDetails(c_, t_, options_);
    // The long form where the roll receipt on a page has it and it fits
    // half the line here too, so both print the same words.
    int half = Columns() / 2;
    // The long form is used only when its flag allows it and it takes at most half the line, 16
    // characters on 32 columns.
    auto fitted = [&](const std::string& full, const std::string& short_form, bool fits) {
      return fits && static_cast<int>(CharCount(full)) <= half ? full : short_form;
    };
    Pair(details.salesperson, fitted(details.number, details.number_short, details.number_fits));
    if (options_.refund) {
      // Refunds add the reference alone, right-aligned.
      Pair("", fitted(details.reference, details.reference_short, details.reference_fits));
    }
    Pair(details.date, details.time);
    w_.Line("");
  }

  // Widths in characters: each column takes its widest text and one space
  // before the next; on a narrow line the description gives way first, and
  // any room left goes to it too.
  std::vector<int> ColumnWidths(const std::vector<ReceiptColumn>& columns,
                                const std::vector<std::string>& header,
                                const std::vector<std::vector<std::string>>& rows) {
    std::vector<int> widths(columns.size());
    int sum = 0;
    int description = -1;
    for (size_t i = 0; i < columns.size(); ++i) {
      // Headers count toward the width as well as every row.
      int widest = static_cast<int>(CharCount(header[i]));
      for (const auto& row : rows) widest = std::max(widest, static_cast<int>(CharCount(row[i])));
      // Every column but the last gets one more character for the separating space.
      widths[i] = widest + (i + 1 < columns.size() ? 1 : 0);
      sum += widths[i];
      if (columns[i].caption == Caption::kDescriptionCol) description = static_cast<int>(i);
    }
    // Without a description column, the first column gives and takes room instead.
    if (description < 0) description = 0;
    int others = sum - widths[description];
    // The description fills whatever the others leave, but is never set below the smaller of its
    // own width and 8. Example on 32 columns: others 12 gives 20; others 28 gives 8, so the sum is
    // 36 and the loop below narrows.
    widths[description] = std::max(Columns() - others, std::min(widths[description], 8));
    sum = others + widths[description];
    // Still too wide (long amounts on a narrow roll): every column shrinks in
    // turn, the widest first, so the line never runs over.
    while (sum > Columns()) {
      auto widest = std::max_element(widths.begin(), widths.end());
      // Each pass takes one character from the widest column, first one on a tie, and stops once
      // the widest is down to 2.
      if (*widest <= 2) break;
      --*widest;
      --sum;
    }
    return widths;
  }

  void Row(const std::vector<std::string>& cells, const std::vector<ReceiptColumn>& columns,
           const std::vector<int>& widths) {
    // Each cell is wrapped to its own room, and the row takes as many lines as its tallest cell;
    // shorter cells print blanks on the extra lines.
    std::vector<std::vector<std::string>> lines(cells.size());
    size_t most = 1;
    for (size_t i = 0; i < cells.size(); ++i) {
      int room = widths[i] - (i + 1 < cells.size() ? 1 : 0);
      lines[i] = Wrap(cells[i], room);
      most = std::max(most, lines[i].size());
    }
    for (size_t k = 0; k < most; ++k) {
      std::string line;
      for (size_t i = 0; i < cells.size(); ++i) {
        int room = widths[i] - (i + 1 < cells.size() ? 1 : 0);
        std::string text = k < lines[i].size() ? lines[i][k] : "";
        line += Place(text, room, columns[i].align);
        if (i + 1 < cells.size()) line += ' ';
      }
      w_.Line(line);
    }
  }

  void Items() {
    ReceiptSettings roll = c_.settings;
    roll.small_receipt = true;
    // Column choice runs on a copy forced to the small receipt, with a roll width of 2.25 or 3
    // chosen from the dot width.
    roll.small_paper_width = layout_.dots < 576 ? 2.25 : 3.0;
    ReceiptColumns set = ChooseReceiptColumns(roll, t_);
    std::vector<ReceiptColumn> columns = ReceiptColumnsOf(set);
    ReceiptItemRows items = BuildReceiptItemRows(c_, t_, set);
    // Kept for Totals, so Items must run before Totals, as Render does.
    coupon_name_ = items.coupon_name;
    std::vector<std::string> header;
    for (const ReceiptColumn& column : columns)
      header.push_back(c_.settings.caption(column.caption));
    std::vector<int> widths = ColumnWidths(columns, header, items.cells);
    w_.Bold(true);
    Row(header, columns, widths);
    w_.Bold(false);
    w_.Line(std::string(Columns(), '-'));
    for (const auto& row : items.cells) Row(row, columns, widths);
    w_.Line("");
  }

  void Totals() {
    std::vector<ReceiptTotalsRow> rows = BuildReceiptTotalsRows(c_, t_, coupon_name_);
    int amount_width = 0;
    for (const ReceiptTotalsRow& row : rows) {
      amount_width = std::max(amount_width, static_cast<int>(CharCount(row.amount)));
    }
    // The amount column is capped so the caption column keeps at least 2 characters.
    amount_width = std::min(amount_width, Columns() - 2);
    std::vector<ReceiptColumn> columns = {{Caption::kSubtotal, 0, CellAlign::kRight},
                                          {Caption::kTotalAmount, 0, CellAlign::kRight}};
    // The caption takes the rest; both are right-aligned, so captions sit next to their amounts.
    std::vector<int> widths = {Columns() - amount_width, amount_width};
    for (const ReceiptTotalsRow& row : rows) {
      if (row.summary) {
        // A summary row gets a half-width rule above it and prints bold and double height, reset
        // right after.
        w_.Line(Place(std::string(Columns() / 2, '-'), Columns(), CellAlign::kRight));
        w_.Bold(true);
        w_.Tall(true);
      }
      Row({row.caption, row.amount}, columns, widths);
      if (row.summary) {
        w_.Tall(false);
        w_.Bold(false);
      }
    }
  }

  void Block(const std::string& text, int align_setting) {
    // Any value other than left or right centres.
    CellAlign align = align_setting == kAlignLeft    ? CellAlign::kLeft
                      : align_setting == kAlignRight ? CellAlign::kRight
                                                     : CellAlign::kCentre;
    for (const std::string& line : Wrap(text, Columns())) w_.Line(Place(line, Columns(), align));
  }

  void NotesAndFooter() {
    const ReceiptSettings& settings = c_.settings;
    w_.Line("");
    // A store copy prints only its caption, without notes or footer.
    if (options_.store_copy) {
      w_.Bold(true);
      Block(settings.caption(Caption::kStoreCopy), kAlignCenter);
      w_.Bold(false);
      return;
    }
    if (!settings.notes_text.empty()) {
      Block(settings.notes_text, settings.notes_align);
      w_.Line("");
    }
    Block(settings.footer_text, settings.footer_align);
  }

  const ReceiptContext& c_;
  const Record& t_;
  ReceiptOptions options_;
  const EscPosLayout& layout_;
  EscPosWriter w_;
  std::string coupon_name_;
};

}  // namespace

EscPosLayout EscPosLayoutFor(double paper_width_inches, bool font_b) {
  EscPosLayout layout;
  // Below 3 inches the roll is narrow: 384 dots with 32 columns, or 42 in font B; otherwise 576
  // dots with 48 or 64. A 2.25-inch roll with font A gives 384 and 32. drawer_pulse keeps its
  // default.
  bool narrow = paper_width_inches < 3.0;
  layout.font_b = font_b;
  layout.dots = narrow ? 384 : 576;
  layout.columns = narrow ? (font_b ? 42 : 32) : (font_b ? 64 : 48);
  return layout;
}

// ESC p; the length 5 is given because the third byte is NUL.
std::string EscPosDrawerPulse() { return std::string("\x1bp\x00\x19\xfa", 5); }

std::string RenderEscPosReceipt(const ReceiptContext& context, const Record& transaction,
                                const ReceiptOptions& options, const EscPosLayout& layout) {
  // A new EscPosReceipt per call, so the writer's output and code page start afresh for every
  // receipt.
  return EscPosReceipt(context, transaction, options, layout).Render();
}

}  // namespace zentil
