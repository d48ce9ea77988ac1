// The pole display: a two-line, 20-character customer display on a serial
// (or USB serial) port that mirrors the on-screen customer display: a
// welcome line while no sale is on screen, the last item and the total while
// ringing up, the total and the change once paid. The lines are engine text;
// PoleDisplay writes them with the display's command set. UI thread.
#ifndef ZENTIL_PRINTERS_ESCPOS_POLE_DISPLAY_H_
#define ZENTIL_PRINTERS_ESCPOS_POLE_DISPLAY_H_

#include <string>

#include "money/currency_format.h"
#include "printers/escpos_output.h"
#include "sales/sale_screen.h"

namespace zentil {

struct PoleLines {
  std::string top;  // each exactly 20 characters
  std::string bottom;

  bool operator==(const PoleLines&) const = default;
};

// What the sales screen shows, as the display needs it.
struct PoleState {
  bool has_lines = false;
  std::string last_item;  // description of the last line added
  Money last_amount = 0;  // its line total
  Money total = 0;
  bool paid = false;
  Money change = 0;
};
// The state of `screen`; a null screen (the sales screen closed) is idle.
PoleState PoleStateOf(const SaleScreen* screen);

PoleLines ComposePoleLines(const PoleState& state, const CurrencyFormat& currency,
                           const std::string& welcome);

// Initialise, then both lines written from their first column.
std::string PoleDisplayBytes(const PoleLines& lines);

class PoleDisplay {
 public:
  PoleDisplay() = default;
  ~PoleDisplay();
  PoleDisplay(const PoleDisplay&) = delete;
  PoleDisplay& operator=(const PoleDisplay&) = delete;

  // Opens the device at `baud`; false with the reason in `*message`.
  bool Open(const std::string& device, int baud, std::string* message);
  bool is_open() const { return fd_ >= 0; }
  void Close();
  // Shows `lines` unless they are already shown. A display that stops taking
  // bytes within half a second is closed; the till goes on without it.
  OutputResult Show(const PoleLines& lines);

 private:
  int fd_ = -1;
  std::string device_;
  PoleLines shown_;
  bool shown_any_ = false;
};

}  // namespace zentil

#endif  // ZENTIL_PRINTERS_ESCPOS_POLE_DISPLAY_H_
