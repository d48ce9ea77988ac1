// The receipt printer settings of a business (Misc/ReceiptPrinter): where
// receipts go (a page printer through the print dialog, a printer queue
// taking raw printer commands, a device file or a network printer), the
// printer font, which payment methods open the cash drawer, and the pole
// display. Also the engine form of the options dialog's "Receipt Printer"
// page. Loaded on any thread; the form on the UI thread.
#ifndef ZENTIL_PRINTERS_ESCPOS_SETTINGS_H_
#define ZENTIL_PRINTERS_ESCPOS_SETTINGS_H_

#include <string>
#include <vector>

#include "money/options_pages.h"

namespace zentil {

inline constexpr char kReceiptPrinterRecord[] = "ReceiptPrinter";
inline constexpr char kPrinterKindKey[] = "PrinterKind";
inline constexpr char kPrinterQueueKey[] = "PrinterQueue";
inline constexpr char kPrinterDeviceKey[] = "PrinterDevice";
inline constexpr char kPrinterHostKey[] = "PrinterHost";
inline constexpr char kPrinterPortKey[] = "PrinterPort";
inline constexpr char kPrinterFontBKey[] = "PrinterFontB";
inline constexpr char kDrawerMethodsKey[] = "DrawerMethods";  // comma-separated
inline constexpr char kPoleDeviceKey[] = "PoleDevice";
inline constexpr char kPoleBaudKey[] = "PoleBaud";
inline constexpr char kPoleWelcomeKey[] = "PoleWelcome";

// Where receipts go; the stored values of PrinterKind.
enum class PrinterKind { kPage = 0, kQueue = 1, kDevice = 2, kNetwork = 3 };
inline constexpr int kPrinterKindCount = 4;
// The page's list, in the order of PrinterKind.
inline constexpr const char* kPrinterKindLabels[kPrinterKindCount] = {
    "Page printer (print dialog)", "Printer queue (raw)", "Device file", "Network printer"};

inline constexpr int kDefaultPrinterPort = 9100;
inline constexpr char kDefaultPrinterDevice[] = "/dev/usb/lp0";
inline constexpr char kDefaultDrawerMethods[] = "Cash";
inline constexpr char kDefaultPoleWelcome[] = "Welcome";
inline constexpr int kPoleBauds[] = {2400, 4800, 9600, 19200, 38400, 57600, 115200};
inline constexpr int kDefaultPoleBaud = 9600;
inline constexpr size_t kPoleWidth = 20;  // characters a line on the pole display

struct ReceiptPrinterSettings {
  PrinterKind kind = PrinterKind::kPage;
  std::string queue;
  std::string device = kDefaultPrinterDevice;
  std::string host;
  int port = kDefaultPrinterPort;
  bool font_b = false;
  std::vector<std::string> drawer_methods = {kDefaultDrawerMethods};
  std::string pole_device;  // empty: no pole display
  int pole_baud = kDefaultPoleBaud;
  std::string pole_welcome = kDefaultPoleWelcome;

  // Receipts go to a printer taking printer commands, not the print dialog.
  bool CommandPrinter() const { return kind != PrinterKind::kPage; }
  bool OpensDrawer(const std::string& method) const;
};

ReceiptPrinterSettings LoadReceiptPrinterSettings(const std::string& folder);

// Control identifiers used in FieldError::field.
inline constexpr char kPrinterQueueControl[] = "PrinterQueue";
inline constexpr char kPrinterDeviceControl[] = "PrinterDevice";
inline constexpr char kPrinterHostControl[] = "PrinterHost";
inline constexpr char kPrinterPortControl[] = "PrinterPort";
inline constexpr char kPoleDeviceControl[] = "PoleDevice";
inline constexpr char kPoleWelcomeControl[] = "PoleWelcome";

struct ReceiptPrinterPageForm {
  int kind = 0;  // index into kPrinterKindLabels
  std::string queue;
  std::string device;
  std::string host;
  std::string port;  // as typed
  bool font_b = false;
  // The business's payment methods and, for each, "Opens the cash drawer".
  std::vector<std::string> methods;
  std::vector<bool> opens_drawer;
  std::string pole_device;
  int pole_baud = 2;  // index into kPoleBauds
  std::string pole_welcome;
};

ReceiptPrinterPageForm OpenReceiptPrinterPage(const std::string& folder);
// Checks the fields the chosen kind uses, then the pole display's, and
// stores the page. Fields of the other kinds are kept as typed.
PageSaveResult SaveReceiptPrinterPage(const std::string& folder,
                                      const ReceiptPrinterPageForm& form);

}  // namespace zentil

#endif  // ZENTIL_PRINTERS_ESCPOS_SETTINGS_H_
