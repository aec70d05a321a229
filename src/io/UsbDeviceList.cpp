#include "io/UsbDeviceList.h"

#include "util/debug_log.h"

namespace zorvane {
namespace {

void DumpEntries(const KTUsbDeviceList& list) {
  for (const UsbDeviceEntry& entry : list.Entries()) {
    debug::Printf("bDeviceClass %d\r\n", entry.deviceClass);
    debug::Printf("bDeviceSubClass %d\r\n", entry.deviceSubClass);
    debug::Printf("bDeviceProtocol %d\r\n", entry.deviceProtocol);
    debug::Printf("idVendor %d\r\n", entry.vendorId);
    debug::Printf("idProduct %d\r\n", entry.productId);
    debug::Printf("szManufacturer %s\r\n", entry.manufacturer);
    debug::Printf("szProduct %s\r\n", entry.product);
    debug::Printf("szSerialNumber %s\r\n", entry.serialNumber);
    debug::Printf("szDriverKey %s\r\n", entry.driverKey);
    debug::Printf("szDevicePath %s\r\n", entry.devicePath);
    debug::Printf("\r\n");
  }
}

}  // namespace

bool KTUsbDeviceList::Add(const UsbDeviceEntry& entry) {
  if (entries_.size() >= kCapacity) return false;
  entries_.push_back(entry);
  return true;
}

void BuildUsbDeviceList(KTUsbDeviceList& list) {
  list.Clear();
  WalkUsbDevices(list);
  DumpEntries(list);
}

void ReportUsbWalk(const std::string& text) {
  // Device strings are data, never a format.
  debug::Printf("[ktusbview]%s\n", text.c_str());
}

std::string CutUtf8(const std::string& text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  size_t end = maxBytes;
  // Step back over continuation bytes to the start of the character that does not fit.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0u) == 0x80u)
    --end;
  return text.substr(0, end);
}

}  // namespace zorvane
