#include "handle/UsbPortOpener.h"

#include <memory>
#include <string>

#include "handle/MostSpecificFailure.h"
#include "handle/UsbSettingsFile.h"
#include "io/PlatformFactory.h"
#include "util/debug_log.h"
#include "util/last_error.h"
#include "util/text.h"

namespace zorvane {
namespace {

constexpr uint32_t kUsbAlignment = 64;

// Tries the name as a device path (or the path remembered for it), then as a vendor/product
// name, then as a product/serial name; the first port that opens is the handle's. When none
// opens, the failure on a path resolved for the name is the one left as the last-error text.
std::shared_ptr<KTIO> OpenUsbPort(const std::string& name) {
  UsbSettingsFile settings;
  std::string first = name;
  const std::string stored = settings.LookUp(name);
  if (!stored.empty()) {
    if (platform::UsbPathLeadsToPrinter(stored, name)) {
      first = stored;
    } else {
      debug::Printf("zorvane.ini: %s no longer leads to the printer %s; looking it up afresh\n",
                    stored.c_str(), name.c_str());
    }
  }
  MostSpecificFailure failure;
  last_error::Clear();
  std::shared_ptr<KTUsbIO> byPath = platform::NewUsbPathPort();
  if (byPath->Open(first.c_str())) return byPath;
  failure.NoteLastError(first != name);

  last_error::Clear();
  std::shared_ptr<KTUsbBaseOnVidPidIO> byIds = platform::NewUsbVidPidPort();
  if (byIds->Open(name.c_str())) {
    settings.Store(name, byIds->OpenedDevicePath());
    return byIds;
  }
  failure.NoteLastError(byIds->TriedResolvedPath());

  last_error::Clear();
  std::shared_ptr<KTUsbProductSerialNumberIO> byStrings = platform::NewUsbProductSerialPort();
  if (byStrings->Open(name.c_str())) {
    const char* resolved = byStrings->OpenedDevicePath();
    if (*resolved != '\0') settings.Store(name, resolved);
    return byStrings;
  }
  failure.NoteLastError(byStrings->TriedResolvedPath());
  failure.Report();
  return nullptr;
}

}  // namespace

PortOpener UsbPortOpener(const char* name) {
  // A null name becomes an empty one, which the opener refuses when it runs.
  const std::string copy = name != nullptr ? name : "";
  return [copy](KTPortHandle& handle) {
    if (copy.empty()) return OpenedPort{};
    std::shared_ptr<KTIO> port = OpenUsbPort(copy);
    if (port == nullptr) return OpenedPort{};
    CopyBounded(handle.Configuration().usbName, copy.c_str());
    auto alignment = std::make_unique<KTFilter_ByteAlignment>();
    // A write of 100 bytes, for example, gets 28 zero bytes and goes out as 128.
    alignment->SetAlignment(kUsbAlignment);
    alignment->SetPadByte(0x00);
    return OpenedPort{std::move(port), kPortTypeUsb, std::move(alignment)};
  };
}

}  // namespace zorvane
