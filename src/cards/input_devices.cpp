/*
 * Parses the kernel's input device list into InputDevice values and flags likely card readers by
 * name. In that list each device is a block of lines that starts with "I:" and ends at a blank
 * line, at the next "I:" or at the end of the text. ListInputDevices reads the list from a file
 * and drops non-USB devices unless all are wanted.
 */
#include "cards/input_devices.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/text.h"

namespace zentil {
namespace {

// The value of "key=value" inside an "I:" line.
std::string Attribute(const std::string& line, const std::string& key) {
  // For "I: Bus=0003 Vendor=1234" and key "Bus", the value runs from after "=" to the next space,
  // giving "0003"; the last attribute runs to the line's end, and a missing key gives "".
  size_t at = line.find(key + "=");
  if (at == std::string::npos) return "";
  size_t start = at + key.size() + 1;
  size_t end = line.find(' ', start);
  return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

bool LooksLikeCardReader(const std::string& name) {
  std::string lower = LowerAscii(name);
  // Substring match on the lowercased name, e.g. "USB Magnetic Stripe Reader" matches "magnetic".
  for (const char* word : {"magnetic", "magstripe", "msr", "card reader", "swipe"}) {
    if (lower.find(word) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

std::vector<InputDevice> ParseInputDevices(const std::string& text) {
  std::vector<InputDevice> devices;
  std::istringstream lines(text);
  std::string line;
  InputDevice device;
  bool open = false;
  // Closes the current block only if one is open, so repeated blank lines add nothing.
  auto finish = [&] {
    if (open) {
      device.card_reader = LooksLikeCardReader(device.name);
      devices.push_back(device);
    }
    device = InputDevice{};
    open = false;
  };
  while (std::getline(lines, line)) {
    if (line.rfind("I:", 0) == 0) {
      finish();
      open = true;
      // Bus type 0003 is the kernel's USB bus.
      device.usb = Attribute(line, "Bus") == "0003";
      device.vendor = Attribute(line, "Vendor");
      device.product = Attribute(line, "Product");
    } else if (line.rfind("N: Name=", 0) == 0 && open) {
      std::string name = line.substr(8);
      if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
        name = name.substr(1, name.size() - 2);
      }
      device.name = name;
    } else if (line.empty()) {
      finish();
    }
  }
  // Keeps the last device when the text ends without a blank line.
  finish();
  return devices;
}

std::vector<InputDevice> ListInputDevices(bool show_all, const std::string& source) {
  // A file that cannot be opened yields no text and so no devices.
  std::ifstream file(source);
  std::stringstream text;
  text << file.rdbuf();
  std::vector<InputDevice> devices = ParseInputDevices(text.str());
  if (!show_all) {
    devices.erase(
        std::remove_if(devices.begin(), devices.end(), [](const InputDevice& d) { return !d.usb; }),
        devices.end());
  }
  return devices;
}

}  // namespace zentil
