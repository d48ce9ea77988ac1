/*
 * Loads, presents and stores the receipt printer settings kept in one record of the misc table.
 * LoadReceiptPrinterSettings reads that record and falls back to a default for a missing record,
 * an out-of-range kind, a bad port or an unlisted baud. OpenReceiptPrinterPage turns the settings
 * into the page form and pairs each payment method from the transaction settings with whether it
 * opens the drawer. SaveReceiptPrinterPage checks the form and writes the whole record back. The
 * form holds the pole baud as an index into kPoleBauds while the record holds the baud itself, so
 * BaudIndex and the array lookup convert between the two.
 */
#include "printers/escpos_settings.h"

#include <algorithm>

#include "platform/text.h"
#include "printers/escpos_code_page.h"
#include "sales/numbering.h"
#include "sales/payment.h"
#include "store/record.h"
#include "store/table.h"

namespace zentil {
namespace {

// Joins with commas and no spaces, so {"Cash", "Card"} becomes "Cash,Card"; an empty list gives an
// empty string.
std::string JoinMethods(const std::vector<std::string>& methods) {
  std::string joined;
  for (const std::string& method : methods) joined += (joined.empty() ? "" : ",") + method;
  return joined;
}

// A queue name goes to the print command as an argument: letters, digits and
// "_-.@" only, and no leading "-" that would read as an option.
bool IsQueueName(const std::string& name) {
  if (name.empty() || name[0] == '-') return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.' || c == '@';
  });
}

// Same character rule as a queue name, with ':' allowed as well; longer than 253 characters or a
// leading '-' is refused.
bool IsHostName(const std::string& host) {
  if (host.empty() || host.size() > 253 || host[0] == '-') return false;
  return std::all_of(host.begin(), host.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == ':';
  });
}

// Digits only, 1 to 65535; 0 otherwise.
int ParsePort(const std::string& text) {
  // Six or more characters are refused before the loop, so the value stays at most 99999 and
  // cannot overflow an int.
  if (text.empty() || text.size() > 5) return 0;
  int port = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    port = port * 10 + (c - '0');
  }
  // "70000" gives 0, and so does "0", since 0 is also the failure value; "8080" gives 8080.
  return port <= 65535 ? port : 0;
}

// Exact match only; any unlisted rate falls back to index 2, which is 9600 in kPoleBauds.
int BaudIndex(int baud) {
  for (size_t i = 0; i < std::size(kPoleBauds); ++i) {
    if (kPoleBauds[i] == baud) return static_cast<int>(i);
  }
  return 2;
}

}  // namespace

// Exact, case-sensitive comparison against the stored method names.
bool ReceiptPrinterSettings::OpensDrawer(const std::string& method) const {
  return std::find(drawer_methods.begin(), drawer_methods.end(), method) != drawer_methods.end();
}

ReceiptPrinterSettings LoadReceiptPrinterSettings(const std::string& folder) {
  ReceiptPrinterSettings settings;
  Record record;
  // A missing record leaves every field at the struct's defaults.
  if (!record.Open(TablePath(folder, kMiscTable), kReceiptPrinterRecord)) return settings;
  int kind = record.GetInt(kPrinterKindKey, 0);
  // A stored kind outside 0 to 3 is read as the page printer.
  settings.kind =
      kind >= 0 && kind < kPrinterKindCount ? static_cast<PrinterKind>(kind) : PrinterKind::kPage;
  settings.queue = record.GetText(kPrinterQueueKey);
  settings.device = record.GetText(kPrinterDeviceKey, kDefaultPrinterDevice);
  settings.host = record.GetText(kPrinterHostKey);
  settings.port = ParsePort(record.GetText(kPrinterPortKey));
  // A missing, non-numeric or out-of-range stored port becomes 9100.
  if (settings.port == 0) settings.port = kDefaultPrinterPort;
  settings.font_b = record.GetFlag(kPrinterFontBKey, false);
  settings.drawer_methods =
      SplitPaymentMethods(record.GetText(kDrawerMethodsKey, kDefaultDrawerMethods));
  settings.pole_device = record.GetText(kPoleDeviceKey);
  settings.pole_baud = kPoleBauds[BaudIndex(record.GetInt(kPoleBaudKey, kDefaultPoleBaud))];
  settings.pole_welcome = record.GetText(kPoleWelcomeKey, kDefaultPoleWelcome);
  return settings;
}

ReceiptPrinterPageForm OpenReceiptPrinterPage(const std::string& folder) {
  ReceiptPrinterSettings settings = LoadReceiptPrinterSettings(folder);
  ReceiptPrinterPageForm form;
  form.kind = static_cast<int>(settings.kind);
  form.queue = settings.queue;
  form.device = settings.device;
  form.host = settings.host;
  form.port = std::to_string(settings.port);
  form.font_b = settings.font_b;
  Record transaction;
  // The methods listed come from the transaction settings, so a drawer method not among them is
  // not shown and is dropped on the next save.
  OpenTransactionSettings(folder, transaction);
  form.methods =
      SplitPaymentMethods(transaction.GetText(kPaymentMethodsListField, kDefaultPaymentMethods));
  for (const std::string& method : form.methods) {
    form.opens_drawer.push_back(settings.OpensDrawer(method));
  }
  form.pole_device = settings.pole_device;
  form.pole_baud = BaudIndex(settings.pole_baud);
  form.pole_welcome = settings.pole_welcome;
  return form;
}

PageSaveResult SaveReceiptPrinterPage(const std::string& folder,
                                      const ReceiptPrinterPageForm& form) {
  PageSaveResult result;
  // Records the first failing field and returns with saved still false; no later check runs.
  auto refuse = [&](const char* field, const char* message) {
    result.error = FieldError{field, "", message};
    return result;
  };
  PrinterKind kind = form.kind >= 0 && form.kind < kPrinterKindCount
                         ? static_cast<PrinterKind>(form.kind)
                         : PrinterKind::kPage;
  // The welcome line is not trimmed: it is checked and stored as typed.
  std::string queue = Trim(form.queue), device = Trim(form.device), host = Trim(form.host);
  std::string port = Trim(form.port), pole = Trim(form.pole_device);
  if (kind == PrinterKind::kQueue && !IsQueueName(queue)) {
    return refuse(kPrinterQueueControl, "Enter the name of a printer queue.");
  }
  if (kind == PrinterKind::kDevice && (device.empty() || device[0] != '/')) {
    return refuse(kPrinterDeviceControl,
                  "Enter the full path of the printer's device file, such as /dev/usb/lp0.");
  }
  if (kind == PrinterKind::kNetwork) {
    if (!IsHostName(host)) {
      return refuse(kPrinterHostControl, "Enter the printer's host name or IP address.");
    }
    if (ParsePort(port) == 0) return refuse(kPrinterPortControl, "Enter a port from 1 to 65535.");
  }
  if (!pole.empty() && pole[0] != '/') {
    return refuse(kPoleDeviceControl,
                  "Enter the full path of the display's device file, such as /dev/ttyUSB0.");
  }
  if (CharCount(form.pole_welcome) > kPoleWidth) {
    return refuse(kPoleWelcomeControl, "Enter a welcome line of at most 20 characters.");
  }

  std::vector<std::string> drawer;
  // Pairs methods and flags by index, stopping at the shorter of the two lists.
  for (size_t i = 0; i < form.methods.size() && i < form.opens_drawer.size(); ++i) {
    if (form.opens_drawer[i]) drawer.push_back(form.methods[i]);
  }
  Record record;
  record.OpenOrNew(TablePath(folder, kMiscTable), kReceiptPrinterRecord);
  record.SetInt(kPrinterKindKey, static_cast<int>(kind));
  record.SetText(kPrinterQueueKey, queue);
  record.SetText(kPrinterDeviceKey, device);
  record.SetText(kPrinterHostKey, host);
  // A port that fails the check, which is possible when the kind is not network, is stored as 9100
  // rather than as typed.
  record.SetText(kPrinterPortKey,
                 ParsePort(port) != 0 ? port : std::to_string(kDefaultPrinterPort));
  record.SetFlag(kPrinterFontBKey, form.font_b);
  record.SetText(kDrawerMethodsKey, JoinMethods(drawer));
  record.SetText(kPoleDeviceKey, pole);
  // Keeps the index inside kPoleBauds: 9 becomes 6 (115200) and -1 becomes 0 (2400).
  int baud_index = std::clamp(form.pole_baud, 0, static_cast<int>(std::size(kPoleBauds)) - 1);
  record.SetInt(kPoleBaudKey, kPoleBauds[baud_index]);
  record.SetText(kPoleWelcomeKey, form.pole_welcome);
  // saved is true only when the record reached storage.
  result.saved = record.Flush().ok();
  return result;
}

}  // namespace zentil
