#include "io/linux/KTUsbIO_linux.h"

#include <memory>

#include "io/UsbNames.h"
#include "io/linux/KTUsbDeviceList_linux.h"
#include "io/linux/UsbPrinterNode_linux.h"
#include "io/linux/UsbSysfs_linux.h"

namespace zorvane {

bool UsbNodeIO_linux::OpenNode(const std::string& path, const char* who) {
  ResetStateFlags();
  if (path.empty() || !PrepareWakeups()) return false;
  const int fd = OpenUsbPrinterNode(path, who);
  if (fd < 0) return false;
  AttachDevice(fd, path);
  SetOpened(true);
  return StartReaderOrRelease(kReadChunk);
}

KTUsbIO_linux::~KTUsbIO_linux() {
  Shutdown();
}

bool KTUsbIO_linux::Open(const char* devicePath) {
  return OpenNode(devicePath != nullptr ? devicePath : "", "KTUsbIO_linux");
}

KTUsbBaseOnVidPidIO_linux::~KTUsbBaseOnVidPidIO_linux() {
  Shutdown();
}

bool KTUsbBaseOnVidPidIO_linux::Open(const char* name) {
  ResetStateFlags();
  SetTriedResolvedPath(false);
  VidPidName parsed;
  if (name == nullptr || !ParseVidPidName(name, parsed)) return false;
  return OpenVidPid(parsed.vid, parsed.pid, parsed.mi);
}

bool KTUsbBaseOnVidPidIO_linux::OpenVidPid(int32_t vid, int32_t pid, int32_t mi) {
  ResetStateFlags();
  SetTriedResolvedPath(false);
  for (const usb_sysfs::PrinterInterface& printer : usb_sysfs::ListPrinterInterfaces()) {
    if (!printer.hasIds || printer.vid != vid || printer.pid != pid) continue;
    if (mi >= 0 && printer.mi != mi) continue;
    // The first match is the one: a busy or refused printer is not swapped for another.
    SetTriedResolvedPath(true);
    // The open's own result: the reader may already have closed a device that hung up at
    // once, and the opened flag would then call this open a failure.
    const bool opened = OpenNode(printer.nodePath, "KTUsbBaseOnVidPidIO_linux");
    if (opened) SetOpenedDevicePath(printer.nodePath.c_str());
    return opened;
  }
  return false;
}

KTUsbProductSerialNumberIO_linux::~KTUsbProductSerialNumberIO_linux() {
  Shutdown();
}

bool KTUsbProductSerialNumberIO_linux::Open(const char* name) {
  ResetStateFlags();
  SetTriedResolvedPath(false);
  if (name == nullptr || *name == '\0') return false;
  const std::string wanted = name;
  auto list = std::make_unique<KTUsbDeviceList>();
  BuildUsbDeviceList(*list);

  const UsbDeviceEntry* chosen = nullptr;
  for (const UsbDeviceEntry& entry : list->Entries()) {
    if (ProductSerialName(entry.product, entry.serialNumber, entry.interfaceNumber) == wanted) {
      chosen = &entry;
      break;
    }
  }
  if (chosen == nullptr) {
    // A printer whose product string starts the name; an empty product string would start
    // every name, so such entries take no part.
    for (const UsbDeviceEntry& entry : list->Entries()) {
      const size_t length = std::char_traits<char>::length(entry.product);
      if (length > 0 && wanted.compare(0, length, entry.product) == 0) {
        chosen = &entry;
        break;
      }
    }
  }
  const std::string path = chosen != nullptr ? std::string(chosen->devicePath) : wanted;
  SetTriedResolvedPath(chosen != nullptr);
  // The open's own result, as in OpenVidPid.
  const bool opened = OpenNode(path, "KTUsbProductSerialNumberIO_linux");
  if (opened) SetOpenedDevicePath(chosen != nullptr ? path.c_str() : "");
  return opened;
}

bool KTUsbProductSerialNumberIO_linux::OpenProductSerial(const char* product, const char* serial,
                                                         int32_t mi) {
  ResetStateFlags();
  if (product == nullptr || serial == nullptr) return false;
  return Open(ProductSerialName(product, serial, mi).c_str());
}

}  // namespace zorvane
