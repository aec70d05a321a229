// Small helpers shared by the USB tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/Pty.h"
#include "support/UsbFixture.h"
#include "zorvane/zorvane.h"

namespace zorvane::test {

// The names of a name list (up to the first empty name, within `size` bytes).
inline std::vector<std::string> SplitNameList(const char* list, size_t size) {
  std::vector<std::string> names;
  size_t at = 0;
  while (at < size && list[at] != '\0') {
    std::string name;
    while (at < size && list[at] != '\0')
      name += list[at++];
    names.push_back(name);
    ++at;
  }
  return names;
}

// `text` as the printer receives it from a USB write: padded with zero bytes to a multiple
// of 64.
inline std::vector<uint8_t> Padded64(const std::string& text) {
  std::vector<uint8_t> bytes(text.begin(), text.end());
  bytes.resize((bytes.size() + 63) / 64 * 64, 0);
  return bytes;
}

// Writes `text` through the handle and reports whether `printer` received it, padded.
inline bool ReachesPrinter(RB_HANDLE handle, Pty& printer, const std::string& text) {
  if (RB_Port_Write(handle, text.data(), static_cast<int32_t>(text.size()), 2000) !=
      static_cast<int32_t>(text.size())) {
    return false;
  }
  const std::vector<uint8_t> expected = Padded64(text);
  return printer.Receive(expected.size(), 2000) == expected;
}

// A composite device: a HID interface 0 (with a hiddev node) and a printer at interface 1.
inline FixtureDevice CompositePrinter(const std::string& name, int lpNumber,
                                      const std::string& target) {
  FixtureDevice device;
  device.name = name;
  device.vid = 0x0fe6;
  device.pid = 0x811e;
  device.manufacturer = "Duskforge Labs";
  device.product = "Label Printer";
  device.serial = "L77";
  FixtureInterface hid;
  hid.number = 0;
  hid.interfaceClass = 0x03;
  hid.node = "hiddev0";
  FixtureInterface printer;
  printer.number = 1;
  printer.node = "lp" + std::to_string(lpNumber);
  printer.target = target;
  device.interfaces = {hid, printer};
  return device;
}

}  // namespace zorvane::test
