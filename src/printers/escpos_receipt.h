// The roll receipt as receipt printer commands: the same rows as the roll
// receipt on a page (company, details, item table, totals, payments, notes,
// footer) laid out in the printer's character grid, with the logo as a raster
// image, emphasis for the total, the drawer pulse, feed and cut. Pure
// function of its arguments; any thread.
#ifndef ZENTIL_PRINTERS_ESCPOS_RECEIPT_H_
#define ZENTIL_PRINTERS_ESCPOS_RECEIPT_H_

#include <string>

#include "receipts/receipt_layout.h"
#include "store/record.h"

namespace zentil {

// The printer's line: characters and dots, and what else goes with the job.
struct EscPosLayout {
  int columns = 48;  // 32 on 58 mm paper, 48 on 80 mm; Font B: 42 and 64
  int dots = 576;    // printable dots across: 384 on 58 mm paper
  bool font_b = false;
  bool drawer_pulse = false;  // open the cash drawer with this receipt
};

// 58 mm paper for a roll under 3 inches, else 80 mm.
EscPosLayout EscPosLayoutFor(double paper_width_inches, bool font_b);

// ESC/POS commands the receipt and the drawer are built from.
inline constexpr char kEscPosInitialize[] = "\x1b@";
inline constexpr char kEscPosCut[] = "\x1dV\x01";  // partial cut
// ESC p: the drawer on pin 2, 50 ms on, 500 ms off.
std::string EscPosDrawerPulse();

// The receipt's bytes, from initialise to cut.
std::string RenderEscPosReceipt(const ReceiptContext& context, const Record& transaction,
                                const ReceiptOptions& options, const EscPosLayout& layout);

}  // namespace zentil

#endif  // ZENTIL_PRINTERS_ESCPOS_RECEIPT_H_
