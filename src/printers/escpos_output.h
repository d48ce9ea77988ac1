// Sending printer commands to where a receipt printer or a pole display
// is: a network printer (host:port), a device file (a USB line printer, a
// serial port set to a baud rate) or a printer queue taking raw jobs. Every
// send gives up after a deadline, so an unplugged printer costs seconds, not
// a hung till. Blocking; call from a worker thread when the UI must not wait.
#ifndef ZENTIL_PRINTERS_ESCPOS_OUTPUT_H_
#define ZENTIL_PRINTERS_ESCPOS_OUTPUT_H_

#include <string>

#include "printers/escpos_settings.h"

namespace zentil {

// How long a printer may take to accept a job.
inline constexpr int kPrinterTimeoutMs = 3000;

struct OutputResult {
  bool ok = false;
  std::string message;  // what went wrong, shown as it is
};

OutputResult SendToNetworkPrinter(const std::string& host, int port, const std::string& bytes,
                                  int timeout_ms = kPrinterTimeoutMs);
OutputResult SendToDeviceFile(const std::string& path, const std::string& bytes,
                              int timeout_ms = kPrinterTimeoutMs);
// `lp -d QUEUE -o raw`, the job on its standard input.
OutputResult SendToPrinterQueue(const std::string& queue, const std::string& bytes,
                                int timeout_ms = kPrinterTimeoutMs);

// The receipt printer the settings name; a page printer is not one.
OutputResult SendToReceiptPrinter(const ReceiptPrinterSettings& settings, const std::string& bytes,
                                  int timeout_ms = kPrinterTimeoutMs);

// A serial device opened for writing at `baud` (raw, 8N1); a USB serial
// adapter or a pty takes the same settings. -1, with `*message`, on failure.
int OpenSerialDevice(const std::string& path, int baud, std::string* message);
// Writes all of `bytes` to `fd` within the deadline.
OutputResult WriteAllWithin(int fd, const std::string& bytes, int timeout_ms,
                            const std::string& what);

}  // namespace zentil

#endif  // ZENTIL_PRINTERS_ESCPOS_OUTPUT_H_
