// The USB device list: every USB printer interface of the machine with the descriptor values
// and strings of its device. The product/serial USB port finds printers by these strings.
//
// The platform walks the USB tree (WalkUsbDevices: on Linux sysfs from the root hubs through
// any external hubs, port by port; on Windows the hub I/O controls from every host controller,
// matched with the printer interfaces' devices). The walk writes what it finds to the debug
// channel, each line starting "[ktusbview]" (ReportUsbWalk), and at its end every entry, one
// field per line. Nothing goes to the standard output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "util/text.h"

namespace zorvane {

// Texts are UTF-8, cut to the field at a character boundary (SetEntryText), always terminated.
struct UsbDeviceEntry {
  uint8_t deviceClass = 0;
  uint8_t deviceSubClass = 0;
  uint8_t deviceProtocol = 0;
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  char manufacturer[256] = {};
  char product[256] = {};
  char serialNumber[256] = {};  // empty when the device has none
  char driverKey[256] = {};     // the device's system name: sysfs "1-1.2", a driver key
  char devicePath[260] = {};    // one printer interface of the device: "/dev/usb/lp0"
  // The printer interface's number when the device has several interfaces, else -1.
  int32_t interfaceNumber = -1;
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

// Empties the list, walks the USB tree and fills it, and writes the entries to the debug
// channel. A device adds entries only when its product string could be read (and its
// manufacturer string, if it has one) and it has at least one printer interface; one entry per
// printer interface, at most 20 per device. A string that cannot be read counts as absent;
// failing parts are skipped, the walk itself never fails.
void BuildUsbDeviceList(KTUsbDeviceList& list);

// The product/serial name of an entry (UsbNames.h): product, a backslash, serial number, and
// ",MI:%02d" with its interface number when it has one.
std::string ProductSerialKey(const UsbDeviceEntry& entry);

// The entry that the product/serial name `name` chooses: the first whose key equals `name`
// (case-sensitive), else the first whose non-empty product string starts `name`; null when
// none does.
const UsbDeviceEntry* ChooseProductSerialEntry(const std::vector<UsbDeviceEntry>& entries,
                                               const std::string& name);

// The list's entries as name-list lines of FormatUsbPrinterDetails (UsbNames.h), with the
// result of a name-list writer.
int32_t WriteUsbPrinterDetails(const KTUsbDeviceList& list, char* nameList, int32_t listSize,
                               int32_t* neededSize);

// Supplied by the platform: the walk itself, adding to `list` as described above.
void WalkUsbDevices(KTUsbDeviceList& list);

// For the walks: one line of what was found, on the debug channel.
void ReportUsbWalk(const std::string& text);
// UTF-8 text cut to at most `maxBytes` bytes without splitting a character.
std::string CutUtf8(const std::string& text, size_t maxBytes);
template <size_t N>
void SetEntryText(char (&field)[N], const std::string& text) {
  CopyBounded(field, CutUtf8(text, N - 1).c_str());
}

}  // namespace zorvane
