/*
 * Fills the USB device list, picks entries from it by product/serial name and prints it as
 * name-list lines. A build empties the list, lets the platform's walk add entries, then dumps them
 * to the debug channel. Choosing and printing both take an entry's name from ProductSerialKey, so
 * a printed name leads back to an entry with that key.
 */
#include "io/UsbDeviceList.h"

#include <string>

#include "io/UsbNames.h"
#include "io/enum/NameList.h"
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
  // The constructor reserves kCapacity entries, so adding up to this limit does not move those
  // already stored.
  if (entries_.size() >= kCapacity) return false;
  entries_.push_back(entry);
  return true;
}

void BuildUsbDeviceList(KTUsbDeviceList& list) {
  list.Clear();
  WalkUsbDevices(list);
  DumpEntries(list);
}

std::string ProductSerialKey(const UsbDeviceEntry& entry) {
  return ProductSerialName(entry.product, entry.serialNumber, entry.interfaceNumber);
}

const UsbDeviceEntry* ChooseProductSerialEntry(const std::vector<UsbDeviceEntry>& entries,
                                               const std::string& name) {
  // The whole list is searched for an exact key first, so an earlier entry that only shares the
  // product prefix cannot win over it.
  for (const UsbDeviceEntry& entry : entries) {
    if (ProductSerialKey(entry) == name) return &entry;
  }
  // An empty product string would start every name, so such entries take no part.
  for (const UsbDeviceEntry& entry : entries) {
    const size_t length = std::char_traits<char>::length(entry.product);
    // The serial is not compared here: "Printer\999" chooses the first entry whose product is
    // "Printer", whatever its serial. List order decides between several matches.
    if (length > 0 && name.compare(0, length, entry.product) == 0) return &entry;
  }
  return nullptr;
}

int32_t WriteUsbPrinterDetails(const KTUsbDeviceList& list, char* nameList, int32_t listSize,
                               int32_t* neededSize) {
  NameListWriter writer(nameList, listSize);
  for (const UsbDeviceEntry& entry : list.Entries()) {
    UsbPrinterDetails details;
    details.productSerialName = ProductSerialKey(entry);
    details.vid = entry.vendorId;
    details.pid = entry.productId;
    details.mi = entry.interfaceNumber;
    details.manufacturer = entry.manufacturer;
    details.product = entry.product;
    details.serial = entry.serialNumber;
    details.devicePath = entry.devicePath;
    writer.Add(FormatUsbPrinterDetails(details));
  }
  return writer.Finish(neededSize);
}

void ReportUsbWalk(const std::string& text) {
  // Device strings are data, never a format.
  debug::Printf("[ktusbview]%s\n", text.c_str());
}

std::string CutUtf8(const std::string& text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  // text[end] is the first byte left out, and it exists because the text is longer than maxBytes.
  // With "a" and a two-byte character cut to 2, text[2] is a continuation byte, so end drops to 1
  // and "a" remains.
  size_t end = maxBytes;
  // Step back over continuation bytes to the start of the character that does not fit.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0u) == 0x80u)
    --end;
  return text.substr(0, end);
}

}  // namespace zorvane
