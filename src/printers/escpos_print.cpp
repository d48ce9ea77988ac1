/*
 * Renders stored receipts for a receipt printer, sends them there and pulses the cash drawer.
 * PrintStoredReceiptTo loads the configured printer, then calls RenderStoredReceipt. That call
 * opens the transaction, builds the layout from the receipt settings and asks PaymentsOpenDrawer
 * whether to add a drawer pulse. The bytes then go to SendToReceiptPrinter. PrinterNamed builds
 * the settings for a printer given by name, which the caller can pass as an override.
 * OpenCashDrawer records a journal entry before it sends the pulse.
 */
#include "printers/escpos_print.h"

#include "journal/journal.h"
#include "log/activity_log.h"
#include "receipts/receipt_pdf.h"
#include "sales/transaction_record.h"

namespace zentil {

bool PaymentsOpenDrawer(const ReceiptPrinterSettings& settings, const Record& transaction) {
  // Returns true at the first payment whose method opens the drawer; a transaction with no
  // payments gives false.
  int count = GetPayCount(transaction);
  for (int i = 0; i < count; ++i) {
    if (settings.OpensDrawer(GetPaymentMethod(transaction, i))) return true;
  }
  return false;
}

bool RenderStoredReceipt(const std::string& folder, const std::string& code,
                         const ReceiptOptions& options, bool open_drawer, std::string* bytes,
                         std::string* message) {
  Record transaction;
  // `options.refund` chooses which kind of record is looked up, and the message names that kind.
  if (!OpenReceiptTransaction(folder, code, options.refund, &transaction)) {
    *message = (options.refund ? "no refund \"" : "no transaction \"") + code + "\"";
    return false;
  }
  ReceiptContext context = LoadReceiptContext(folder);
  ReceiptPrinterSettings printer = LoadReceiptPrinterSettings(folder);
  EscPosLayout layout = EscPosLayoutFor(context.settings.small_paper_width, printer.font_b);
  // A pulse needs both the caller's request and a drawer-opening payment, so a reprint with
  // `open_drawer` false never opens the drawer.
  layout.drawer_pulse = open_drawer && PaymentsOpenDrawer(printer, transaction);
  *bytes = RenderEscPosReceipt(context, transaction, options, layout);
  return true;
}

ReceiptPrinterSettings PrinterNamed(const std::string& name) {
  ReceiptPrinterSettings printer;
  // The checks run in order. A leading '/' means a device even if the name has a colon. Otherwise
  // a name is a network printer only when the text after its last colon is one or more digits:
  // "till-printer:9100" gives host "till-printer", port 9100, while "office:raw" and "host:" fall
  // through to a queue.
  size_t colon = name.rfind(':');
  if (!name.empty() && name[0] == '/') {
    printer.kind = PrinterKind::kDevice;
    printer.device = name;
  } else if (colon != std::string::npos && colon + 1 < name.size() &&
             name.find_first_not_of("0123456789", colon + 1) == std::string::npos) {
    printer.kind = PrinterKind::kNetwork;
    printer.host = name.substr(0, colon);
    // At most five digits are parsed, so std::stoi always gets a number that fits an int.
    printer.port = std::stoi(name.substr(colon + 1).substr(0, 5));
  } else {
    printer.kind = PrinterKind::kQueue;
    printer.queue = name;
  }
  return printer;
}

OutputResult PrintStoredReceiptTo(const std::string& folder, const std::string& code, bool refund,
                                  bool after_sale, const ReceiptPrinterSettings* printer) {
  ReceiptPrinterSettings configured = LoadReceiptPrinterSettings(folder);
  const ReceiptPrinterSettings& target = printer != nullptr ? *printer : configured;
  std::string bytes;
  OutputResult result;
  // On a render failure, `result.ok` stays false and only the render message is returned; nothing
  // is sent.
  if (!RenderStoredReceipt(folder, code, {.refund = refund}, after_sale, &bytes, &result.message)) {
    return result;
  }
  result = SendToReceiptPrinter(target, bytes);
  if (!result.ok) {
    // The stored-sale sentence is appended to the send error, and the combined text is logged as
    // notable.
    result.message += std::string(refund ? " The refund" : " The sale") +
                      " is stored; use \"Print Receipt\" to print its receipt later.";
    WriteLog(result.message, kLogNotable);
  }
  return result;
}

OutputResult OpenCashDrawer(const std::string& folder, const std::string& user) {
  // The drawer opened without a sale is a money event: journaled first, so
  // a drawer that opens is always on record.
  JournalEntry entry;
  entry.event = kEventNoSale;
  entry.detail = {{kDetailReason, "Open Drawer"}};
  // The journal is written before any bytes reach the printer; if it cannot be written, the drawer
  // is never pulsed.
  if (!AppendJournalEntry(folder, entry)) {
    OutputResult refused;
    refused.message = "The drawer was not opened: the journal could not be written.";
    return refused;
  }
  // Initialise followed by the pulse, with no paper fed.
  std::string bytes = std::string(kEscPosInitialize) + EscPosDrawerPulse();
  OutputResult result = SendToReceiptPrinter(LoadReceiptPrinterSettings(folder), bytes);
  // The drawer log line is written only when the send succeeded.
  if (result.ok) WriteLogF(kLogNotable, kDrawerOpenedLog, user.c_str());
  return result;
}

}  // namespace zentil
