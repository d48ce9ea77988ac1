/*
 * Turns the state of the sales screen into two 20-character lines and writes them to a serial pole
 * display. PoleStateOf reads the sale, ComposePoleLines picks the welcome, ringing-up or paid
 * lines, PoleDisplayBytes wraps them in display commands, and PoleDisplay::Show sends those bytes
 * through the open descriptor. Show skips lines equal to the last ones it sent. After a failed
 * write it closes the device, so Open must be called again before anything more is shown.
 */
#include "printers/escpos_pole_display.h"

#include <unistd.h>

#include "money/number_format.h"
#include "platform/win_ansi.h"
#include "printers/escpos_code_page.h"
#include "sales/transaction_record.h"

namespace zentil {
namespace {

constexpr int kWidth = static_cast<int>(kPoleWidth);
// Far below the printer deadline, so a stalled display holds the UI thread for at most half a
// second per Show.
constexpr int kPoleTimeoutMs = 500;

// The first `count` characters of `text`.
std::string Cut(const std::string& text, int count) {
  // `pos` moves one UTF-8 sequence per step, so the cut never splits a character; a count past the
  // end returns the whole text.
  size_t pos = 0;
  for (int i = 0; i < count && pos < text.size(); ++i) {
    pos += Utf8CharLength(std::string_view(text).substr(pos));
  }
  return text.substr(0, pos);
}

// `left` and `right` on one line of 20: the amount whole at the right, the
// text cut to what is left.
std::string Spread(const std::string& left, const std::string& right) {
  int right_count = std::min(kWidth, static_cast<int>(CharCount(right)));
  std::string right_text = Cut(right, right_count);
  // One column is kept free between text and amount only when there is an amount. Example: right
  // "12.50" gives right_count 5 and room 14, left "Coffee" fits, and the gap is 20 - 6 - 5 = 9
  // spaces.
  int room = kWidth - right_count - (right_count > 0 ? 1 : 0);
  std::string left_text = Cut(left, std::max(0, room));
  int gap = kWidth - static_cast<int>(CharCount(left_text)) - right_count;
  return left_text + std::string(std::max(0, gap), ' ') + right_text;
}

std::string Centred(const std::string& text) {
  std::string cut = Cut(text, kWidth);
  int spare = kWidth - static_cast<int>(CharCount(cut));
  // An odd spare puts the extra space on the right: "Hello" leaves 15, so 7 before and 8 after.
  return std::string(spare / 2, ' ') + cut + std::string(spare - spare / 2, ' ');
}

// One line of display bytes; characters no code page holds show as '?'.
void AppendLine(const std::string& text, int* page, std::string* out) {
  // The same `*page` goes to every character (and, from PoleDisplayBytes, to both lines), so
  // whatever the encoder leaves in it carries into the next call.
  for (size_t pos = 0; pos < text.size();) {
    size_t length = Utf8CharLength(std::string_view(text).substr(pos));
    if (!EncodeEscPosText(text.substr(pos, length), page, out)) out->push_back('?');
    pos += length;
  }
}

}  // namespace

PoleState PoleStateOf(const SaleScreen* screen) {
  PoleState state;
  if (screen == nullptr) return state;
  const Transaction& sale = screen->sale();
  state.has_lines = sale.HasLines();
  state.total = sale.totals.total;
  state.paid = sale.status == kStatusPaid;
  state.change = sale.change_given;
  if (state.has_lines) {
    const SaleLine& last = sale.lines.back();
    state.last_item = last.description;
    state.last_amount = last.line_total;
  }
  return state;
}

PoleLines ComposePoleLines(const PoleState& state, const CurrencyFormat& currency,
                           const std::string& welcome) {
  auto money = [&](Money amount) { return FormatMoney(currency, amount); };
  // The bottom line is 20 spaces rather than empty, so text left from the previous sale is
  // overwritten.
  if (!state.has_lines) return {Centred(welcome), std::string(kWidth, ' ')};
  if (state.paid) {
    return {Spread("Total", money(state.total)), Spread("Change", money(state.change))};
  }
  return {Spread(state.last_item, money(state.last_amount)), Spread("Total", money(state.total))};
}

std::string PoleDisplayBytes(const PoleLines& lines) {
  // ESC @, then US $ x y (column and row from 1) before each line.
  std::string out = "\x1b@";
  // Starts at -1 for each job and is shared by both lines.
  int page = -1;
  out += "\x1f$\x01\x01";
  AppendLine(lines.top, &page, &out);
  out += "\x1f$\x01\x02";
  AppendLine(lines.bottom, &page, &out);
  return out;
}

PoleDisplay::~PoleDisplay() { Close(); }

bool PoleDisplay::Open(const std::string& device, int baud, std::string* message) {
  // Closing first keeps a reopen from leaking the earlier descriptor. Clearing shown_any_ makes
  // the first Show after opening write even when its lines match the last ones sent.
  Close();
  fd_ = OpenSerialDevice(device, baud, message);
  device_ = device;
  shown_any_ = false;
  return fd_ >= 0;
}

void PoleDisplay::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

OutputResult PoleDisplay::Show(const PoleLines& lines) {
  if (fd_ < 0) return {false, "The pole display is not open."};
  // Identical lines cost no write, so calling Show on every screen refresh is cheap.
  if (shown_any_ && lines == shown_) return {true, ""};
  OutputResult result =
      WriteAllWithin(fd_, PoleDisplayBytes(lines), kPoleTimeoutMs, "The pole display " + device_);
  if (!result.ok) {
    // Once the display is closed, later Show calls return at once with "not open" instead of
    // waiting out the deadline again; shown_ keeps the last lines that succeeded.
    Close();
    return result;
  }
  shown_ = lines;
  shown_any_ = true;
  return result;
}

}  // namespace zentil
