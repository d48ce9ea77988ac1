/*
 * Lays out a sales receipt on a Surface, either as full pages with page breaks or as one long
 * roll: company block, transaction details, item table, totals with payments, then notes and
 * footer. The Build functions turn a transaction record into plain strings: item cells for the
 * chosen column set, totals rows and roll details. ReceiptPainter draws those strings. It keeps a
 * running y_ and page count; Fit starts a new page when a block would cross the bottom margin, and
 * DrawRow repeats the item captions after such a break. RollReceiptHeight draws onto a measuring
 * surface of near-unlimited height to learn how long a roll receipt runs.
 */
#include "receipts/receipt_layout.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "money/number_format.h"
#include "pdf/company_block.h"
#include "pdf/measure_surface.h"
#include "pdf/page_geometry.h"
#include "pdf/text_fit.h"
#include "platform/clock.h"
#include "sales/transaction_record.h"

namespace zentil {
namespace {

constexpr double kCellPaddingInches = 0.04;
// A nominal width of 18 is 18 × 10 / 144 = 1.25 inches.
constexpr double kNominalUnitInches = 10.0 / 144.0;  // column widths are given in these
constexpr size_t kCouponNameLimit = 63;
constexpr char kMultipleCoupons[] = "Multiple Coupons";
constexpr Money kRollTotalLimit = 99999;  // wider line totals need the three-column set

using Align = CellAlign;
constexpr Align kLeft = CellAlign::kLeft;
constexpr Align kRight = CellAlign::kRight;
constexpr Align kCentre = CellAlign::kCentre;
using Column = ReceiptColumn;

// Whether an item line's stored discount takes something off ("0", an empty
// field and "0.000000" do not).
bool HasDiscount(const Record& transaction, int index) {
  // Coupon lines never count as discounted items, so they never bring in the discount column.
  if (IsCouponLine(transaction, index)) return false;
  // Amount discounts compare the money value; percent discounts compare the parsed stored number.
  if (GetItemDiscountType(transaction, index) != kLineDiscountPercent) {
    return GetItemDiscountMoney(transaction, index) != 0;
  }
  return ParseStoredDouble(GetItemDiscount(transaction, index)) != 0;
}

// 12.5 gives "12.50%".
std::string Percent(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f%%", value);
  return text;
}

// Counts UTF-8 characters by lead byte: below 0xC0 one byte, below 0xE0 two, below 0xF0 three,
// else four. "Café au" cut to 4 gives the five bytes of "Café"; the min guards a sequence cut off
// at the end of the text.
std::string CutChars(const std::string& text, size_t count) {
  size_t pos = 0;
  for (size_t i = 0; i < count && pos < text.size(); ++i) {
    unsigned char lead = static_cast<unsigned char>(text[pos]);
    pos += lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  }
  return text.substr(0, std::min(pos, text.size()));
}

// "2026-03-05" at noon local time; 0 when it is no date.
std::time_t StoredDate(const std::string& text) {
  int year, month, day;
  // Text that does not start with three dash-separated integers gives 0.
  if (std::sscanf(text.c_str(), "%d-%d-%d", &year, &month, &day) != 3) return 0;
  std::tm fields = {};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  // Noon with tm_isdst -1 lets mktime pick daylight saving itself, and an hour's shift cannot move
  // the result onto another day.
  fields.tm_hour = 12;
  fields.tm_isdst = -1;
  return std::mktime(&fields);
}

}  // namespace

// Cells from BuildReceiptItemRows must follow each set's column order. The kRoll set sums to 25
// units, about 1.74 inches, before SizeColumns rescales it.
std::vector<ReceiptColumn> ReceiptColumnsOf(ReceiptColumns set) {
  switch (set) {
    case ReceiptColumns::kFullWithDiscount:
      return {{Caption::kQuantityCol, 10, kRight},   {Caption::kItemCodeCol, 10, kLeft},
              {Caption::kDescriptionCol, 18, kLeft}, {Caption::kUnitPriceCol, 15, kRight},
              {Caption::kDiscountCol, 15, kRight},   {Caption::kLineTotalCol, 15, kRight}};
    case ReceiptColumns::kFull:
      return {{Caption::kQuantityCol, 10, kRight},
              {Caption::kItemCodeCol, 10, kLeft},
              {Caption::kDescriptionCol, 20, kLeft},
              {Caption::kUnitPriceCol, 20, kRight},
              {Caption::kLineTotalCol, 20, kRight}};
    case ReceiptColumns::kRoll:
      return {{Caption::kQuantityCol, 4, kLeft},
              {Caption::kDescriptionCol, 5, kLeft},
              {Caption::kUnitPriceCol, 7, kLeft},
              {Caption::kLineTotalCol, 9, kRight}};
    case ReceiptColumns::kRollLargeTotals:
      return {{Caption::kQuantityCol, 4, kLeft},
              {Caption::kDescriptionCol, 11, kLeft},
              {Caption::kLineTotalCol, 14, kRight}};
    case ReceiptColumns::kRollNarrow:
      return {{Caption::kDescriptionCol, 5, kLeft}, {Caption::kLineTotalCol, 11, kRight}};
  }
  // Only a value outside the enumerators gets here, and it gives no columns.
  return {};
}

ReceiptItemRows BuildReceiptItemRows(const ReceiptContext& context, const Record& t,
                                     ReceiptColumns set) {
  ReceiptItemRows out;
  auto money = [&](Money amount) { return FormatMoney(context.currency, amount); };
  int count = GetItemCount(t);
  for (int i = 0; i < count; ++i) {
    bool coupon = IsCouponLine(t, i);
    std::string quantity = FormatQuantity(context.currency, GetItemQty(t, i));
    std::string description = GetItemDescription(t, i);
    std::string unit_price, discount, total;
    // A coupon line shows its discount (percent or money) in the unit-price cell and leaves the
    // total and discount cells empty.
    if (coupon) {
      unit_price = GetItemDiscountType(t, i) == kLineDiscountPercent
                       ? Percent(ParseStoredDouble(GetItemDiscount(t, i)))
                       : money(CouponDiscountAsMoney(t, i, context.currency.currency_digits));
      // The first coupon's description, cut to 63 characters, names the coupon; a second coupon
      // turns the name into "Multiple Coupons" for good.
      out.coupon_name = out.coupon_name.empty() ? CutChars(description, kCouponNameLimit)
                                                : std::string(kMultipleCoupons);
    } else {
      unit_price = money(GetItemUnitValue(t, i));
      total = money(GetItemLineTotal(t, i));
      if (HasDiscount(t, i)) {
        discount = GetItemDiscountType(t, i) == kLineDiscountPercent
                       ? Percent(ParseStoredDouble(GetItemDiscount(t, i)))
                       : money(GetItemDiscountMoney(t, i));
      }
    }
    switch (set) {
      case ReceiptColumns::kFullWithDiscount:
        out.cells.push_back(
            {quantity, GetItemCode(t, i), description, unit_price, discount, total});
        break;
      case ReceiptColumns::kFull:
        out.cells.push_back({quantity, GetItemCode(t, i), description, unit_price, total});
        break;
      case ReceiptColumns::kRoll:
        out.cells.push_back({quantity, description, unit_price, total});
        break;
      // The unit price rides in the description cell: "Tea" at price P becomes "Tea @P".
      case ReceiptColumns::kRollLargeTotals:
        out.cells.push_back({quantity, description + " @" + unit_price, total});
        break;
      case ReceiptColumns::kRollNarrow:
        // One wide cell: quantity, description cut to 31 characters and unit price in parentheses,
        // such as "2 Tea @(P)", then the total.
        out.cells.push_back(
            {quantity + " " + CutChars(description, 31) + " @(" + unit_price + ")", total});
        break;
    }
  }
  return out;
}

std::vector<ReceiptTotalsRow> BuildReceiptTotalsRows(const ReceiptContext& context, const Record& t,
                                                     const std::string& coupon_name) {
  auto money = [&](Money amount) { return FormatMoney(context.currency, amount); };
  auto cap = [&](Caption which) { return context.settings.caption(which); };
  std::vector<ReceiptTotalsRow> rows;
  Money taxes[3];
  bool any_tax = false;
  for (int k = 0; k < 3; ++k) {
    taxes[k] = t.GetInt64(kTaxAmountFields[k]);
    any_tax = any_tax || taxes[k] != 0;
  }
  Money coupons = t.GetInt64(kCouponSavingsField);
  // The subtotal row appears only when some tax or coupon saving lies between it and the total.
  if (any_tax || coupons != 0) {
    rows.push_back({cap(Caption::kSubtotal), money(GetSubTotalWithFallback(t))});
  }
  Money shipping = t.GetInt64(kShippingCostField);
  if (shipping != 0) rows.push_back({cap(Caption::kShipping), money(shipping)});
  if (coupons != 0) {
    std::string caption = cap(Caption::kCouponSavings);
    if (!coupon_name.empty()) caption += " (" + coupon_name + ")";
    rows.push_back({caption, money(coupons)});
  }
  // Each of the three tax amounts that is not zero gets a row under its name from the context.
  for (int k = 0; k < 3; ++k) {
    if (taxes[k] != 0) rows.push_back({context.tax_names[k], money(taxes[k])});
  }
  // The third member marks the summary row, which DrawTotals draws bold with a rule above it.
  rows.push_back({cap(Caption::kTotalAmount), money(GetTotal(t)), true});
  // Unpaid receipts end at the total; paid ones add rounding, the payments and the change.
  if (GetStatus(t) == kStatusPaid) {
    int pay_count = GetPayCount(t);
    if (pay_count > 0) {
      Money rounding = t.GetInt64(kRoundingAmtField);
      if (rounding != 0) rows.push_back({cap(Caption::kRounding), money(rounding)});
      for (int i = 0; i < pay_count; ++i) {
        std::string caption = GetPaymentMethod(t, i);
        std::string reference = GetPaymentRef(t, i);
        if (!reference.empty()) caption += " (Ref: " + reference + ")";
        rows.push_back({caption, money(GetAmountTendered(t, i))});
      }
    } else {
      // With no recorded payments, one tendered row is read with index -1.
      rows.push_back({cap(Caption::kAmountTendered), money(GetAmountTendered(t, -1))});
    }
    rows.push_back({cap(Caption::kChange), money(t.GetInt64(kChangeGivenField))});
  }
  return rows;
}

ReceiptRollDetails BuildReceiptRollDetails(const ReceiptContext& context, const Record& t,
                                           const ReceiptOptions& options) {
  const ReceiptSettings& settings = context.settings;
  ReceiptRollDetails details;
  if (settings.show_name) details.salesperson = t.GetText(kSalesPersonField);
  const std::string& number_caption =
      settings.caption(options.refund ? Caption::kRefundNumber : Caption::kTransactionNumber);
  // The full form is used when it fits half the width, the "#key" short form when it does not.
  details.number = number_caption + ": " + t.key();
  details.number_short = "#" + t.key();
  if (options.refund) {
    std::string reference = t.GetText(kOriginalTranKeyField);
    details.reference = settings.caption(Caption::kTransactionReference) + ": " + reference;
    details.reference_short = "##" + reference;
  }
  details.date = FormatPrintedDate(context.currency, StoredDate(t.GetText(kDateField)));
  details.time = t.GetText(kTimeField);
  constexpr int kUnits = 72;
  // Paper width in points rounded, so 3.125 inches gives 225; the height is large enough that
  // nothing breaks onto a new page.
  MeasureSurface measure(static_cast<int>(settings.small_paper_width * kUnits + 0.5), 1000000,
                         kUnits);
  PageBox box = MarginBox(measure, settings.small_margin_sides, settings.small_margin_top_bottom,
                          settings.small_paper_width);
  measure.SetFont(DocumentFont(11));
  details.number_fits = measure.MeasureText(details.number) <= box.HalfWidth();
  // When the receipt is not a refund the reference is empty and always fits.
  details.reference_fits = measure.MeasureText(details.reference) <= box.HalfWidth();
  return details;
}

namespace {

// Draws one receipt and is used once. It keeps references to the surface, context, settings and
// record, so those must outlive it; the options are held by value.
class ReceiptPainter {
 public:
  ReceiptPainter(Surface& surface, const ReceiptContext& context, const Record& transaction,
                 const ReceiptOptions& options)
      : s_(surface),
        c_(context),
        settings_(context.settings),
        t_(transaction),
        options_(options),
        roll_(settings_.small_receipt) {
    // A roll uses the small-paper margins and paper width; a full page uses the context's page
    // margins.
    box_ = roll_ ? MarginBox(s_, settings_.small_margin_sides, settings_.small_margin_top_bottom,
                             settings_.small_paper_width)
                 : MarginBox(s_, c_.margin_sides, c_.margin_top_bottom);
    upi_ = box_.units_per_inch;
  }

  // Returns the final y in surface units, which RollReceiptHeight turns into inches. On a full
  // page the details sit beside the company block, so the table starts below whichever of the two
  // ends lower.
  double Draw() {
    s_.BeginPage();
    y_ = box_.top;
    CompanyBlockStyle style;
    style.roll = roll_;
    style.logo_height_inches = settings_.logo_height;
    double company_bottom = DrawCompanyBlock(s_, box_, c_.company, style, box_.top);
    if (roll_) {
      y_ = company_bottom + box_.Inches(0.1);
      DrawRollDetails();
    } else {
      double details_bottom = DrawFullDetails();
      y_ = std::max(company_bottom, details_bottom) + box_.Inches(0.1);
    }
    DrawItems();
    y_ += box_.Inches(0.2);
    DrawTotals();
    DrawNotesAndFooter();
    // Earlier pages got their number in NewPage; a one-page receipt and a roll get none.
    if (page_ > 1 && !roll_) DrawPageNumber();
    s_.EndPage();
    return y_;
  }

 private:
  const std::string& Cap(Caption which) const { return settings_.caption(which); }
  double Line(double points) const { return LineHeight(upi_, points); }

  void NewPage() {
    if (!roll_) DrawPageNumber();
    s_.EndPage();
    ++page_;
    s_.BeginPage();
    y_ = box_.top;
  }
  // Starts a new page when `height` does not fit above the bottom margin.
  bool Fit(double height) {
    // At the top of a page nothing is broken, so a block taller than a page is drawn past the
    // margin instead of leaving a run of empty pages. Returns true only when it started a new
    // page.
    if (y_ + height <= box_.bottom || y_ <= box_.top) return false;
    NewPage();
    return true;
  }
  void DrawPageNumber() {
    s_.SetFont(DocumentFont(10));
    char text[32];
    std::snprintf(text, sizeof text, "Page %d", page_);
    double width = s_.MeasureText(text);
    // Centred across the page, its top 0.25 inch plus the font height above the page's bottom
    // edge.
    s_.DrawText((s_.PageWidth() - width) / 2,
                s_.PageHeight() - box_.Inches(0.25) - FontHeight(upi_, 10), text);
  }
  void DrawAligned(const std::string& text, double left, double width, Align align, double y) {
    double x = left;
    double text_width = s_.MeasureText(text);
    if (align == kRight) x = left + width - text_width;
    if (align == kCentre) x = left + (width - text_width) / 2;
    s_.DrawText(x, y, text);
  }
  // Right-aligned within the right half of the page.
  void DrawRightHalf(const std::string& text, double y) {
    s_.DrawText(box_.right - s_.MeasureText(text), y, text);
  }

  std::string Number() const { return t_.key(); }

  // Title in 18-point bold at the top right; rows start 0.5 inch lower. Values are left-aligned in
  // a column ending at the right margin, and captions end one digit's width plus 0.05 inch to the
  // left of it. Returns the y below the last row.
  double DrawFullDetails() {
    s_.SetFont(DocumentFont(18, true));
    DrawRightHalf(Cap(Caption::kReceiptTitle), box_.top);
    struct Row {
      std::string caption, value;
      bool bold;
    };
    std::vector<Row> rows;
    rows.push_back({Cap(options_.refund ? Caption::kRefundNumber : Caption::kTransactionNumber),
                    Number(), true});
    rows.push_back({Cap(Caption::kIssueDate),
                    FormatPrintedDate(c_.currency, StoredDate(t_.GetText(kDateField))), false});
    rows.push_back({Cap(Caption::kIssueTime), t_.GetText(kTimeField), false});
    if (options_.refund) {
      rows.push_back(
          {Cap(Caption::kTransactionReference), t_.GetText(kOriginalTranKeyField), false});
    }
    if (settings_.show_name) {
      rows.push_back({Cap(Caption::kSalesperson), t_.GetText(kSalesPersonField), false});
    }
    double caption_width = 0, value_width = 0;
    for (Row& row : rows) {
      // The colon is added before measuring so the caption widths include it.
      row.caption += ":";
      s_.SetFont(DocumentFont(11, row.bold));
      caption_width = std::max(caption_width, s_.MeasureText(row.caption));
      s_.SetFont(DocumentFont(11));
      value_width = std::max(value_width, s_.MeasureText(row.value));
    }
    s_.SetFont(DocumentFont(11));
    double gap = s_.MeasureText("0") + box_.Inches(0.05);
    double value_left = box_.right - value_width;
    double caption_right = value_left - gap;
    double y = box_.top + box_.Inches(0.5);
    for (const Row& row : rows) {
      s_.SetFont(DocumentFont(11, row.bold));
      s_.DrawText(caption_right - s_.MeasureText(row.caption), y, row.caption);
      s_.SetFont(DocumentFont(11));
      s_.DrawText(value_left, y, row.value);
      y += Line(11);
    }
    (void)caption_width;
    return y;
  }

  // Line one has the salesperson at left and the number at right, then the refund reference when
  // there is one, then the date at left and the time at right.
  void DrawRollDetails() {
    s_.SetFont(DocumentFont(11));
    double half = box_.HalfWidth();
    auto fitted = [&](const std::string& full, const std::string& short_form) {
      return s_.MeasureText(full) > half ? short_form : full;
    };
    ReceiptRollDetails details = BuildReceiptRollDetails(c_, t_, options_);
    if (!details.salesperson.empty()) s_.DrawText(box_.left, y_, details.salesperson);
    DrawRightHalf(fitted(details.number, details.number_short), y_);
    y_ += Line(11);
    if (options_.refund) {
      DrawRightHalf(fitted(details.reference, details.reference_short), y_);
      y_ += Line(11);
    }
    s_.DrawText(box_.left, y_, details.date);
    DrawRightHalf(details.time, y_);
    y_ += Line(11);
  }

  void DrawRow(const std::vector<std::string>& cells, const std::vector<Align>& aligns, bool bold,
               double points) {
    s_.SetFont(DocumentFont(points, bold));
    double padding = box_.Inches(kCellPaddingInches);
    std::vector<std::vector<std::string>> lines(cells.size());
    size_t most = 1;
    for (size_t i = 0; i < cells.size(); ++i) {
      // Each cell wraps inside its column less padding on both sides, never narrower than one
      // unit; the row is as tall as its tallest cell.
      lines[i] = WrapText(s_, cells[i], std::max(1.0, widths_[i] - 2 * padding));
      most = std::max(most, lines[i].size());
    }
    double height = most * Line(points);
    // The captions are repeated only while DrawItems has header_ set, for rows with as many cells,
    // and never for the header row itself.
    if (Fit(height) && header_.size() == cells.size() && &cells != &header_) {
      DrawRow(header_, aligns, true, 10);  // the item table's captions again on a new page
    }
    s_.SetFont(DocumentFont(points, bold));  // a new page starts with the default font
    for (size_t i = 0; i < cells.size(); ++i) {
      for (size_t k = 0; k < lines[i].size(); ++k) {
        DrawAligned(lines[i][k], lefts_[i] + padding, widths_[i] - 2 * padding, aligns[i],
                    y_ + k * Line(points));
      }
    }
    y_ += height;
    // Only the header row gets the rule beneath it, drawn across the whole table.
    if (&cells == &header_) {
      s_.DrawLine(lefts_.front(), y_, lefts_.back() + widths_.back(), y_);
    }
  }

  // Widths: every column but the discount column takes its widest text; then
  // all are scaled in proportion to span `width` from `left`.
  void SizeColumns(const std::vector<Column>& columns,
                   const std::vector<std::vector<std::string>>& rows, double left, double width,
                   bool auto_width) {
    double padding = box_.Inches(kCellPaddingInches);
    widths_.assign(columns.size(), 0);
    for (size_t i = 0; i < columns.size(); ++i) {
      // With auto_width off, as for the totals, every column takes its nominal width.
      if (!auto_width || columns[i].caption == Caption::kDiscountCol) {
        widths_[i] = box_.Inches(columns[i].nominal * kNominalUnitInches);
        continue;
      }
      s_.SetFont(DocumentFont(10, true));
      double widest = s_.MeasureText(Cap(columns[i].caption));
      s_.SetFont(DocumentFont(10));
      for (const auto& row : rows) widest = std::max(widest, s_.MeasureText(row[i]));
      widths_[i] = widest + 2 * padding;
    }
    double sum = 0;
    for (double w : widths_) sum += w;
    // On a narrow page the description gives way first: it wraps between
    // words, where a price cut in two would be misread.
    if (sum > width) {
      for (size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].caption != Caption::kDescriptionCol) continue;
        double floor_width = box_.Inches(columns[i].nominal * kNominalUnitInches);
        double give = std::min(sum - width, std::max(0.0, widths_[i] - floor_width));
        widths_[i] -= give;
        sum -= give;
      }
    }
    // Scales up as well as down, so the columns always span exactly the given width.
    double scale = sum > 0 ? width / sum : 1;
    lefts_.assign(columns.size(), left);
    double x = left;
    for (size_t i = 0; i < columns.size(); ++i) {
      widths_[i] *= scale;
      lefts_[i] = x;
      x += widths_[i];
    }
  }

  // header_ stays set while the item rows are drawn so a page break repeats the captions, and it
  // is cleared afterwards so the totals rows never repeat it.
  void DrawItems() {
    ReceiptColumns set = ChooseReceiptColumns(settings_, t_);
    std::vector<Column> columns = ReceiptColumnsOf(set);
    ReceiptItemRows items = BuildReceiptItemRows(c_, t_, set);
    coupon_name_ = items.coupon_name;
    const std::vector<std::vector<std::string>>& rows = items.cells;
    SizeColumns(columns, rows, box_.left, box_.Width(), true);
    std::vector<Align> aligns;
    header_.clear();
    for (const Column& column : columns) {
      aligns.push_back(column.align);
      header_.push_back(Cap(column.caption));
    }
    // The totals line up with the discount, else the unit price, else the
    // description column.
    totals_left_ = box_.left;
    for (Caption anchor :
         {Caption::kDiscountCol, Caption::kUnitPriceCol, Caption::kDescriptionCol}) {
      auto found = std::find_if(columns.begin(), columns.end(),
                                [anchor](const Column& c) { return c.caption == anchor; });
      if (found != columns.end()) {
        totals_left_ = lefts_[found - columns.begin()];
        break;
      }
    }
    DrawRow(header_, aligns, true, 10);
    for (const auto& row : rows) DrawRow(row, aligns, false, 10);
    header_.clear();
  }

  void DrawTotals() {
    std::vector<ReceiptTotalsRow> rows = BuildReceiptTotalsRows(c_, t_, coupon_name_);

    // 8 units per column, about 0.56 inch, on a roll; 17, about 1.18 inch, on a page.
    double nominal = roll_ ? 8 : 17;
    std::vector<Column> columns = {{Caption::kSubtotal, nominal, kRight},
                                   {Caption::kTotalAmount, nominal, kRight}};
    // The table starts further left when a caption or amount would have to
    // wrap in its half; on a roll too narrow even then, the captions take
    // what the amounts leave.
    double padding = 2 * box_.Inches(kCellPaddingInches);
    double widest_caption = 0, widest_amount = 0;
    for (const ReceiptTotalsRow& row : rows) {
      s_.SetFont(DocumentFont(10, row.summary));
      widest_caption = std::max(widest_caption, s_.MeasureText(row.caption));
      widest_amount = std::max(widest_amount, s_.MeasureText(row.amount));
    }
    // Both halves must hold the widest text: a widest text of 1.0 in with 0.08 in padding needs
    // 2.16 in, and the table starts that far left of the right margin but never left of the margin
    // box.
    double needed = 2 * (std::max(widest_caption, widest_amount) + padding);
    totals_left_ = std::max(box_.left, std::min(totals_left_, box_.right - needed));
    SizeColumns(columns, {}, totals_left_, box_.right - totals_left_, false);
    double span = box_.right - totals_left_;
    // When a half is still too narrow, the amounts get their full width up to the whole span and
    // the captions take the rest, wrapping if they must.
    if (widths_[0] < widest_caption + padding || widths_[1] < widest_amount + padding) {
      widths_[1] = std::min(span, widest_amount + padding);
      widths_[0] = span - widths_[1];
      lefts_[1] = lefts_[0] + widths_[0];
    }
    std::vector<Align> aligns = {kRight, kRight};
    for (const ReceiptTotalsRow& row : rows) {
      if (row.summary) {
        // Fit keeps the one-unit rule and the summary row together on one page.
        Fit(Line(10) + 1);
        s_.DrawLine(totals_left_, y_, box_.right, y_);
        y_ += 1;
      }
      DrawRow({row.caption, row.amount}, aligns, row.summary, 10);
    }
  }

  // Lines of `text` wrapped to `width` in `font`.
  std::vector<std::string> Wrapped(const std::string& text, const SurfaceFont& font, double width) {
    s_.SetFont(font);
    return WrapText(s_, text, width);
  }

  void DrawBlock(const std::vector<std::string>& lines, const SurfaceFont& font, double left,
                 double width, Align align, double y) {
    s_.SetFont(font);
    double height = Line(font.size_points);
    for (const std::string& line : lines) {
      DrawAligned(line, left, width, align, y);
      y += height;
    }
  }

  // Notes are wrapped to half the width and placed by their alignment; the footer spans the full
  // width. A store copy drops the notes and replaces the footer with the centred store-copy
  // caption.
  void DrawNotesAndFooter() {
    // Alignment values of the settings: 0 left, 1 centre, 2 right.
    auto align_of = [](int setting) {
      // Any setting other than right or left is read as centre.
      return setting == kAlignRight ? kRight : setting == kAlignLeft ? kLeft : kCentre;
    };
    SurfaceFont notes_font =
        settings_.notes_font_size == kFontSizeSmall ? DocumentFont(10) : DocumentFont(11, true);
    SurfaceFont footer_font = settings_.footer_font_size == kFontSizeSmall ? DocumentFont(10, true)
                                                                           : DocumentFont(11, true);
    double half = box_.HalfWidth();
    Align notes_align = align_of(settings_.notes_align);
    double notes_left = notes_align == kLeft    ? box_.left
                        : notes_align == kRight ? box_.right - half
                                                : box_.left + (box_.Width() - half) / 2;
    std::vector<std::string> notes;
    if (!options_.store_copy) notes = Wrapped(settings_.notes_text, notes_font, half);
    std::vector<std::string> footer;
    Align footer_align = align_of(settings_.footer_align);
    if (options_.store_copy) {
      footer = {Cap(Caption::kStoreCopy)};
      footer_align = kCentre;
    } else {
      footer = Wrapped(settings_.footer_text, footer_font, box_.Width());
    }
    double notes_height = notes.size() * Line(notes_font.size_points);
    double footer_height = footer.size() * Line(footer_font.size_points);
    double gap = box_.Inches(0.2);

    if (roll_) {
      // A roll runs on: notes, then the footer, each 0.2 inch below.
      y_ += gap;
      for (const std::string& line : notes) {
        Fit(Line(notes_font.size_points));
        DrawBlock({line}, notes_font, notes_left, half, notes_align, y_);
        y_ += Line(notes_font.size_points);
      }
      if (!notes.empty()) y_ += gap;
      for (const std::string& line : footer) {
        Fit(Line(footer_font.size_points));
        DrawBlock({line}, footer_font, box_.left, box_.Width(), footer_align, y_);
        y_ += Line(footer_font.size_points);
      }
      return;
    }
    // A full page: the footer against the bottom margin of the last page and
    // the notes 0.2 inch above it, on a new page when they do not fit.
    double needed = gap + notes_height + (notes.empty() ? 0 : gap) + footer_height;
    // When the remaining space is short, a new page is started and everything is anchored to its
    // bottom margin.
    if (y_ + needed > box_.bottom) NewPage();
    double footer_top = box_.bottom - footer_height;
    DrawBlock(footer, footer_font, box_.left, box_.Width(), footer_align, footer_top);
    if (!notes.empty()) {
      DrawBlock(notes, notes_font, notes_left, half, notes_align, footer_top - gap - notes_height);
    }
    // Draw returns this, so a full page always reports its bottom margin.
    y_ = box_.bottom;
  }

  Surface& s_;
  const ReceiptContext& c_;
  const ReceiptSettings& settings_;
  const Record& t_;
  ReceiptOptions options_;
  bool roll_;
  PageBox box_;
  int upi_;
  double y_ = 0;
  int page_ = 1;
  std::string coupon_name_;
  // Shared between SizeColumns and DrawRow, and set again for each table: first the items, then
  // the totals.
  std::vector<double> lefts_, widths_;
  std::vector<std::string> header_;
  double totals_left_ = 0;
};

}  // namespace

// A full page adds the discount column only when some line is discounted. A roll under 3 inches
// always gets the narrow set; otherwise any non-coupon line total above 99999 selects the
// large-totals set.
ReceiptColumns ChooseReceiptColumns(const ReceiptSettings& settings, const Record& transaction) {
  int count = GetItemCount(transaction);
  if (!settings.small_receipt) {
    for (int i = 0; i < count; ++i) {
      if (HasDiscount(transaction, i)) return ReceiptColumns::kFullWithDiscount;
    }
    return ReceiptColumns::kFull;
  }
  if (settings.small_paper_width < 3.0) return ReceiptColumns::kRollNarrow;
  for (int i = 0; i < count; ++i) {
    if (!IsCouponLine(transaction, i) && GetItemLineTotal(transaction, i) > kRollTotalLimit) {
      return ReceiptColumns::kRollLargeTotals;
    }
  }
  return ReceiptColumns::kRoll;
}

double DrawReceipt(Surface& surface, const ReceiptContext& context, const Record& transaction,
                   const ReceiptOptions& options) {
  ReceiptPainter painter(surface, context, transaction, options);
  return painter.Draw();
}

double RollReceiptHeight(const ReceiptContext& context, const Record& transaction,
                         const ReceiptOptions& options) {
  constexpr int kUnits = 72;
  MeasureSurface measure(static_cast<int>(context.settings.small_paper_width * kUnits + 0.5),
                         1000000, kUnits);
  // Draws the whole receipt on the measuring surface only to learn where it ends.
  double bottom = DrawReceipt(measure, context, transaction, options);
  // One unit more, so rounding the page size never pushes the last line over.
  return (bottom + 1) / kUnits + context.settings.small_margin_top_bottom;
}

// Fills a paid one-item cash sale dated and timed now under key 10000, with amounts of 1000 and no
// change, for previewing the receipt settings.
void MakeSampleReceipt(Record& transaction) {
  std::tm now = LocalTime(CurrentClock().Now());
  char date[48], time[48];
  // %.4d and %.2d pad with zeros, giving the stored form such as "2026-03-05" that StoredDate
  // reads back.
  std::snprintf(date, sizeof date, "%.4d-%.2d-%.2d", now.tm_year + 1900, now.tm_mon + 1,
                now.tm_mday);
  std::snprintf(time, sizeof time, "%.2d:%.2d:%.2d", now.tm_hour, now.tm_min, now.tm_sec);
  transaction.SetKey("10000");
  transaction.SetText(kDateField, date);
  transaction.SetText(kTimeField, time);
  transaction.SetText(kSalesPersonField, "Salesperson");
  transaction.SetInt(kItemCountField, 1);
  SetItemCode(transaction, 0, "1234");
  SetItemDescription(transaction, 0, "Item Description");
  SetItemQty(transaction, 0, 1);
  SetItemUnitValue(transaction, 0, 1000);
  SetItemLineTotal(transaction, 0, 1000);
  SetItemDiscountMoney(transaction, 0, 0);
  SetItemDiscountType(transaction, 0, kLineDiscountAmount);
  SetSubTotal(transaction, 1000);
  SetTotal(transaction, 1000);
  transaction.SetInt(kStatusField, kStatusPaid);
  transaction.SetInt(kPayCountField, 1);
  SetPaymentMethod(transaction, 0, "Cash");
  SetAmountTendered(transaction, 0, 1000);
  transaction.SetInt64(kChangeGivenField, 0);
}

}  // namespace zentil
