/*
 * Records a paid in, paid out or no sale as a journal entry. When the business has a command
 * printer, it then builds a slip that opens the drawer and prints the event. The journal write
 * comes first and gates everything else: nothing is printed unless it succeeded.
 */
#include "closing/drawer_events.h"

#include "closing/roll_text.h"
#include "journal/journal.h"
#include "log/activity_log.h"
#include "money/number_format.h"
#include "money/rounding.h"
#include "people/staff.h"
#include "printers/escpos_receipt.h"
#include "printers/escpos_settings.h"

namespace zentil {

// kNoSale and any value outside the enum both give "No Sale".
const char* DrawerEventTitle(DrawerEventKind kind) {
  switch (kind) {
    case DrawerEventKind::kPaidIn:
      return "Paid In";
    case DrawerEventKind::kPaidOut:
      return "Paid Out";
    case DrawerEventKind::kNoSale:
      break;
  }
  return "No Sale";
}

std::optional<FieldError> CheckDrawerEvent(DrawerEventKind kind, Money amount,
                                           const std::string& reason) {
  if (kind != DrawerEventKind::kNoSale && amount <= 0) {
    return FieldError{kDrawerAmountField, "", "Enter the amount, more than zero."};
  }
  // A reason of only spaces and tabs counts as empty; a no-sale's amount is not checked.
  if (reason.find_first_not_of(" \t") == std::string::npos) {
    return FieldError{kDrawerReasonField, "", "Enter the reason."};
  }
  return std::nullopt;
}

std::string DrawerSlipBytes(const Business& folder, DrawerEventKind kind, Money amount,
                            const std::string& reason, const std::string& who,
                            const std::string& time) {
  RollText roll(LoadReceiptPrinterSettings(folder.path()).font_b);
  roll.Title(DrawerEventTitle(kind));
  roll.Row(time, "");
  if (kind != DrawerEventKind::kNoSale) roll.Row("Amount", FormatMoney(folder.currency(), amount));
  roll.Row("Reason", reason);
  roll.Row("By", who);
  // Passing true adds the drawer pulse, so printing the slip also opens the drawer.
  return roll.Bytes(true);
}

DrawerEventResult RecordDrawerEvent(const Business& folder, DrawerEventKind kind, Money amount,
                                    const std::string& reason, const std::string& salesperson,
                                    bool send) {
  DrawerEventResult result;
  if (std::optional<FieldError> refused = CheckDrawerEvent(kind, amount, reason)) {
    result.message = refused->message;
    return result;
  }
  JournalEntry entry;
  entry.event = kind == DrawerEventKind::kPaidIn    ? kEventPaidIn
                : kind == DrawerEventKind::kPaidOut ? kEventPaidOut
                                                    : kEventNoSale;
  entry.salesperson = salesperson;
  if (kind != DrawerEventKind::kNoSale) {
    // Paid in stores +amount and paid out -amount under the cash method, the signs FiguresSince
    // relies on for the expected cash.
    entry.methods = {{kCashMethodName, kind == DrawerEventKind::kPaidIn ? amount : -amount}};
  }
  entry.detail = {{kDetailReason, reason}};
  JournalEntry written;
  if (!AppendJournalEntry(folder.path(), entry, &written)) {
    result.message = "The entry could not be written to the journal, so the drawer stays shut.";
    return result;
  }
  // From here the event stands even if printing fails; a printer error only sets message.
  result.stored = true;
  // The display name goes to the log and the slip, while the journal keeps the staff key.
  const std::string who = StaffDisplayName(folder.path(), salesperson);
  std::string line = std::string(DrawerEventTitle(kind)) + ": ";
  if (kind != DrawerEventKind::kNoSale) line += FormatMoney(folder.currency(), amount) + "; ";
  WriteLog(line + "Reason: " + reason + "; By: " + who, kLogNotable);
  ReceiptPrinterSettings printer = LoadReceiptPrinterSettings(folder.path());
  // Without a command printer, slip stays empty and printed stays false.
  if (!printer.CommandPrinter()) return result;
  result.slip = DrawerSlipBytes(folder, kind, amount, reason, who, written.time);
  // With send false, the caller gets the slip to send itself.
  if (!send) return result;
  OutputResult sent = SendToReceiptPrinter(printer, result.slip);
  result.printed = sent.ok;
  if (!sent.ok) result.message = sent.message;
  return result;
}

}  // namespace zentil
