// The two ways a caller can name a USB printer without knowing its device path: by vendor and
// product identifiers ("VID:0x0483,PID:0x5720", optionally ",MI:01" for the printer function
// of a composite device) and by the device's product and serial-number strings
// ("Printer\0123456", optionally ",MI:01").
#pragma once

#include <cstdint>
#include <string>

namespace zorvane {

// Lengths of the vendor/product form without and with the interface number.
constexpr size_t kVidPidNameLength = 21;
constexpr size_t kVidPidMiNameLength = 27;

struct VidPidName {
  int32_t vid = 0;
  int32_t pid = 0;
  int32_t mi = -1;  // -1: any interface
};

// Parses the vendor/product form. Only the length and the number fields are examined:
// characters 4-9 and 15-20 must each be "0x" and four hexadecimal digits, and in the long
// form characters 25-26 two decimal digits. False for anything else.
bool ParseVidPidName(const std::string& name, VidPidName& parsed);

// "VID:0x%04X,PID:0x%04X", with ",MI:%02d" appended when `mi` is 0 or more.
std::string FormatVidPidName(uint16_t vid, uint16_t pid, int32_t mi);

// The product/serial form of a printer interface: product, a backslash, serial number, and
// ",MI:%02d" when `mi` is 0 or more.
std::string ProductSerialName(const std::string& product, const std::string& serial, int32_t mi);

// What a person tells a USB printer interface by: its fields joined by tabs, in this order,
// with tabs and line ends inside a field replaced by spaces (the strings come from the device).
struct UsbPrinterDetails {
  std::string productSerialName;  // the name RB_Port_OpenUsb takes, "Receipt Printer\SN0001"
  uint16_t vid = 0;
  uint16_t pid = 0;
  int32_t mi = -1;
  std::string manufacturer;
  std::string product;
  std::string serial;
  std::string devicePath;
};
std::string FormatUsbPrinterDetails(const UsbPrinterDetails& details);

}  // namespace zorvane
