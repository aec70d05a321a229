// What the kernel says about USB printers, read from sysfs. The kernel's USB printer class
// driver (usblp) gives each printer interface a node /dev/usb/lpN and a sysfs entry
// /sys/class/usbmisc/lpN whose "device" is the USB interface; the interface's parent folder is
// the USB device with its descriptor values and strings.
//
// Both roots can be moved for tests: ZORVANE_SYSFS_ROOT stands for /sys and ZORVANE_DEV_ROOT
// for /dev (read with secure_getenv at every call, so a set-user-ID program ignores them).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zorvane::usb_sysfs {

// "/sys" or $ZORVANE_SYSFS_ROOT; "/dev" or $ZORVANE_DEV_ROOT (without a trailing slash).
std::string SysfsRoot();
std::string DevRoot();

// A text attribute (a string descriptor the kernel read from the device): its first line.
enum class Text {
  kAbsent,     // no such attribute: the device has no such string
  kValid,      // read, UTF-8 without control characters
  kMalformed,  // present but unreadable, too long, not UTF-8 or with control characters
};
Text ReadText(const std::string& path, std::string& value);
// A number attribute in hexadecimal ("0483", "07") or decimal (" 2", "4"). False when absent
// or not entirely a number within 32 bits.
bool ReadHex(const std::string& path, uint32_t& value);
bool ReadDecimal(const std::string& path, uint32_t& value);

// One printer interface with a usblp node.
struct PrinterInterface {
  std::string nodeName;      // "lp0"
  std::string nodePath;      // DevRoot() + "/usb/lp0": the interface's device path
  std::string interfaceDir;  // sysfs folder of the USB interface
  std::string deviceDir;     // sysfs folder of the USB device
  bool hasIds = false;       // vendor and product identifiers were readable
  uint16_t vid = 0;
  uint16_t pid = 0;
  // The interface number when the device has several interfaces (a printer function of a
  // composite device); -1 for a device with one interface.
  int32_t mi = -1;
};

// Present printer interfaces in node order (lp0, lp1, ..., lp10). Entries of other drivers in
// the usbmisc class (hiddev, ...) and interfaces that are not of the printer class are left
// out; an entry whose sysfs folders cannot be resolved is skipped.
std::vector<PrinterInterface> ListPrinterInterfaces();

// The printer interface behind a device path: "<dev root>/usb/lpN", or a character device
// whose number is that of a usblp node. False when the path is no known printer node.
bool FindPrinterInterface(const std::string& devicePath, PrinterInterface& found);

// A printer interface of one USB device: its device path and, as in PrinterInterface, its
// interface number when the device has several interfaces (else -1).
struct PrinterNode {
  std::string path;
  int32_t mi = -1;
};
// The printer interfaces of one USB device (its sysfs folder and name, "1-1.2"), in interface
// order, at most `limit`.
std::vector<PrinterNode> PrinterNodesOfDevice(const std::string& deviceDir,
                                              const std::string& deviceName, size_t limit);

}  // namespace zorvane::usb_sysfs
