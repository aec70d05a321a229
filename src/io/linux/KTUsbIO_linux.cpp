#include "io/linux/KTUsbIO_linux.h"

#include <memory>

#include "io/UsbDeviceList.h"
#include "io/UsbNames.h"
#include "io/linux/UsbPrinterNode_linux.h"
#include "io/linux/UsbSysfs_linux.h"

namespace zorvane {

// On success the port is open and its reader running. An empty path is refused before any device
// is touched; `who` is passed on to OpenUsbPrinterNode.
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

bool KTUsbBaseOnVidPidIO_linux::OpenVidPid(int32_t vid, int32_t pid, int32_t mi) {
  ResetStateFlags();
  SetTriedResolvedPath(false);
  for (const usb_sysfs::PrinterInterface& printer : usb_sysfs::ListPrinterInterfaces()) {
    if (!printer.hasIds || printer.vid != vid || printer.pid != pid) continue;
    if (mi >= 0 && printer.mi != mi) continue;
    // The first match is the one: a busy or refused printer is not swapped for another.
    SetTriedResolvedPath(true);
    // The open's own result (the reader may already have closed the port again).
    const bool opened = OpenNode(printer.nodePath, "KTUsbBaseOnVidPidIO_linux");
    if (opened) SetOpenedDevicePath(printer.nodePath.c_str());
    return opened;
  }
  return false;
}

KTUsbProductSerialNumberIO_linux::~KTUsbProductSerialNumberIO_linux() {
  Shutdown();
}

bool KTUsbProductSerialNumberIO_linux::OpenResolvedPath(const std::string& path) {
  return OpenNode(path, "KTUsbProductSerialNumberIO_linux");
}

}  // namespace zorvane
