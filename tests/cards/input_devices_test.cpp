/*
 * Parses the kernel's input-device list into one entry per block separated by blank lines, taking
 * the USB flag from Bus=0003 and the vendor and product from the I: line.
 */
#include "cards/input_devices.h"

#include <gtest/gtest.h>

namespace zentil {
namespace {

TEST(InputDevicesTest, ReadsTheKernelListAndSpotsCardReaders) {
  const char* text =
      "I: Bus=0011 Vendor=0001 Product=0001 Version=ab41\n"
      "N: Name=\"AT Translated Set 2 keyboard\"\n"
      "H: Handlers=sysrq kbd event0\n"
      "\n"
      "I: Bus=0003 Vendor=0a5c Product=7e12 Version=0110\n"
      "N: Name=\"Acme USB Magnetic Stripe Reader\"\n"
      "\n"
      "I: Bus=0003 Vendor=046d Product=c31c Version=0110\n"
      "N: Name=\"USB Keyboard\"\n";
  std::vector<InputDevice> all = ParseInputDevices(text);
  // The last block has no trailing blank line and is still counted.
  ASSERT_EQ(all.size(), 3u);
  EXPECT_FALSE(all[0].usb);
  EXPECT_TRUE(all[1].usb);
  EXPECT_EQ(all[1].vendor, "0a5c");
  EXPECT_EQ(all[1].product, "7e12");
  EXPECT_TRUE(all[1].card_reader);
  EXPECT_FALSE(all[2].card_reader);
  // Empty text gives no devices.
  EXPECT_TRUE(ParseInputDevices("").empty());
}

}  // namespace
}  // namespace zentil
