// The computer's input devices, for the card reader list of the "Credit Card
// Gateway" page: a keyboard-wedge magnetic stripe reader is one of them. Read
// from the kernel's input device list; any thread.
#ifndef ZENTIL_CARDS_INPUT_DEVICES_H_
#define ZENTIL_CARDS_INPUT_DEVICES_H_

#include <string>
#include <vector>

namespace zentil {

inline constexpr char kRefreshDevicesHint[] = "Please click Refresh to view available devices";
inline constexpr char kSearchingDevices[] = "Searching for USB devices...";
inline constexpr char kReaderConnected[] = "A magnetic stripe reader is connected.";
inline constexpr char kUnknownDevice[] = "Unknown Device";

struct InputDevice {
  std::string name;
  std::string vendor;   // four hexadecimal digits
  std::string product;  // four hexadecimal digits
  bool usb = false;
  bool card_reader = false;  // its name says it reads magnetic stripes
};

// The devices described by `text` (the format of /proc/bus/input/devices).
std::vector<InputDevice> ParseInputDevices(const std::string& text);
// This computer's USB input devices; every input device when `show_all`
// (setting CreditCardHardwareShowAll).
std::vector<InputDevice> ListInputDevices(bool show_all,
                                          const std::string& source = "/proc/bus/input/devices");

}  // namespace zentil

#endif  // ZENTIL_CARDS_INPUT_DEVICES_H_
