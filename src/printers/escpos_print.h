// Receipt printer jobs: a stored sale's or refund's receipt rendered for the
// business's receipt printer and sent there, the cash drawer opened with it
// when a payment calls for that, and the drawer opened on its own by an
// administrator. Blocking for at most the printer deadline; the desktop runs
// these on a worker thread, so the till never waits on a printer.
#ifndef ZENTIL_PRINTERS_ESCPOS_PRINT_H_
#define ZENTIL_PRINTERS_ESCPOS_PRINT_H_

#include <string>

#include "printers/escpos_output.h"
#include "printers/escpos_receipt.h"
#include "printers/escpos_settings.h"
#include "store/record.h"

namespace zentil {

// Whether a payment of the sale (or refund) was made with a method that
// opens the cash drawer.
bool PaymentsOpenDrawer(const ReceiptPrinterSettings& settings, const Record& transaction);

// The receipt of `code` as printer commands for the business's roll width
// and printer font; with `open_drawer` a drawer pulse when the payments call
// for one. False (with `*message`) when there is no such transaction.
bool RenderStoredReceipt(const std::string& folder, const std::string& code,
                         const ReceiptOptions& options, bool open_drawer, std::string* bytes,
                         std::string* message);

// The printer `--printer NAME` names: "HOST:PORT" a network printer, a path
// from "/" a device file, anything else a printer queue.
ReceiptPrinterSettings PrinterNamed(const std::string& name);

// Sends the receipt of `code` to `printer` (the configured one when null).
// `after_sale` opens the drawer for a cash payment; a reprint never does.
// On failure the message says the sale is stored and how to print it again.
OutputResult PrintStoredReceiptTo(const std::string& folder, const std::string& code, bool refund,
                                  bool after_sale, const ReceiptPrinterSettings* printer = nullptr);

// "Open Drawer": the drawer pulse alone, logged as opened without a sale by
// `user`.
OutputResult OpenCashDrawer(const std::string& folder, const std::string& user);

// The title of the messages about the receipt printer.
inline constexpr char kReceiptPrinterTitle[] = "Receipt Printer";
inline constexpr char kDrawerOpenedLog[] = "Cash drawer opened without a sale by %s";

}  // namespace zentil

#endif  // ZENTIL_PRINTERS_ESCPOS_PRINT_H_
