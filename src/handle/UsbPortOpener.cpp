#include "handle/UsbPortOpener.h"

#include <string>

#include "handle/UsbSettingsFile.h"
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
    if (PrinterNodeMatchesName(stored, name)) {
      first = stored;
    } else {
      debug::Printf("zorvane.ini: %s no longer leads to the printer %s; looking it up afresh\n",
                    stored.c_str(), name.c_str());
    }
  }
  if (handle.EmbeddedPorts().usb.Open(first.c_str())) return &handle.EmbeddedPorts().usb;
  if (handle.EmbeddedPorts().usbVidPid.Open(name.c_str())) {
    settings.Store(name, handle.EmbeddedPorts().usbVidPid.OpenedDevicePath());
    return &handle.EmbeddedPorts().usbVidPid;
  }
  if (handle.EmbeddedPorts().usbProductSerial.Open(name.c_str())) {
    const char* resolved = handle.EmbeddedPorts().usbProductSerial.OpenedDevicePath();
    if (*resolved != '\0') settings.Store(name, resolved);
    return &handle.EmbeddedPorts().usbProductSerial;
  }
  return nullptr;
}

}  // namespace

PortOpener UsbPortOpener(const char* name) {
  const std::string copy = name != nullptr ? name : "";
  return [copy](KTPortHandle& handle) {
    if (copy.empty()) return OpenedPort{};
    KTIO* port = OpenUsbPorts(handle, copy);
    if (port == nullptr) return OpenedPort{};
    CopyBounded(handle.Configuration().usbName, copy.c_str());
    handle.EmbeddedPorts().usbAlignment.SetAlignment(kUsbAlignment);
    handle.EmbeddedPorts().usbAlignment.SetPadByte(0x00);
    port->SetWriteFilter(&handle.EmbeddedPorts().usbAlignment);
    return OpenedPort{port, kPortTypeUsb};
  };
}

}  // namespace zorvane
