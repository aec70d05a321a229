// The USB device list: every USB printer interface of the machine with the descriptor values
// and strings of its device. It is found by walking the USB tree from every host controller
// through its root hub and any external hubs, port by port, with the hub I/O controls, and by
// matching each device's driver key with the printer interfaces' devices (or their parents,
// for the printer function of a composite device). The product/serial USB port finds printers
// by these strings.
//
// The walk writes what it finds to the debug channel, each line starting "[ktusbview]", and
// at its end every entry, one field per line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zorvane {

// Texts are UTF-8 (converted from the UTF-16 the device and the system report), cut to the
// field at a character boundary, always terminated.
struct UsbDeviceEntry {
  uint8_t deviceClass = 0;
  uint8_t deviceSubClass = 0;
  uint8_t deviceProtocol = 0;
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  char manufacturer[256] = {};
  char product[256] = {};
  char serialNumber[256] = {};  // empty when the device has none
  char driverKey[256] = {};     // the device's driver key name
  char devicePath[260] = {};    // one printer interface of the device
};

class KTUsbDeviceList {
 public:
  static constexpr size_t kCapacity = 256;

  KTUsbDeviceList() { entries_.reserve(kCapacity); }

  const std::vector<UsbDeviceEntry>& Entries() const { return entries_; }
  void Clear() { entries_.clear(); }
  // False (and nothing added) when the list is full.
  bool Add(const UsbDeviceEntry& entry);

 private:
  std::vector<UsbDeviceEntry> entries_;
};

// Empties the list, walks the USB tree and fills it. A device adds entries only when its
// product string could be read (and its manufacturer string, if it has one) and it has at
// least one printer interface; one entry per printer interface, at most 20 per device.
// Failing queries skip what they concern; the walk itself never fails.
void BuildUsbDeviceList(KTUsbDeviceList& list);

}  // namespace zorvane
