/*
 * Builds an opener that reaches a USB printer by name, trying a remembered device path or the name
 * itself, then two lookups by name. A path found by a lookup is stored under the name, so the next
 * open can start from it.
 */
#include "api/UsbPortOpener.h"

#include <string>

#include "api/UsbSettingsFile.h"
#include "io/linux/UsbNameMatch_linux.h"
#include "util/debug_log.h"
#include "util/text.h"

namespace zorvane {
namespace {

constexpr uint32_t kUsbAlignment = 64;

KTIO* OpenUsbPorts(KTPortHandle& handle, const std::string& name) {
  UsbSettingsFile settings;
  std::string first = name;
  const std::string stored = settings.LookUp(name);
  if (!stored.empty()) {
    // A device path can lead to another printer after replugging, so a stored one counts only
    // while it still matches.
    if (PrinterNodeMatchesName(stored, name)) {
      first = stored;
    } else {
      debug::Printf("zorvane.ini: %s no longer leads to the printer %s; looking it up afresh\n",
                    stored.c_str(), name.c_str());
    }
  }
  if (handle.usbPort.Open(first.c_str())) return &handle.usbPort;
  if (handle.usbVidPidPort.Open(name.c_str())) {
    settings.Store(name, handle.usbVidPidPort.OpenedDevicePath());
    return &handle.usbVidPidPort;
  }
  if (handle.usbProductSerialPort.Open(name.c_str())) {
    const char* resolved = handle.usbProductSerialPort.OpenedDevicePath();
    if (*resolved != '\0') settings.Store(name, resolved);
    return &handle.usbProductSerialPort;
  }
  return nullptr;
}

}  // namespace

PortOpener UsbPortOpener(const char* name) {
  // The returned opener owns this copy and so doesn't depend on the caller's pointer; null becomes
  // empty, which fails to open.
  const std::string copy = name != nullptr ? name : "";
  return [copy](KTPortHandle& handle) {
    if (copy.empty()) return OpenedPort{};
    KTIO* port = OpenUsbPorts(handle, copy);
    if (port == nullptr) return OpenedPort{};
    CopyBounded(handle.config.usbName, copy.c_str());
    handle.alignmentFilter.SetAlignment(kUsbAlignment);
    handle.alignmentFilter.SetPadByte(0x00);
    port->SetWriteFilter(&handle.alignmentFilter);
    return OpenedPort{port, kPortTypeUsb};
  };
}

}  // namespace zorvane
