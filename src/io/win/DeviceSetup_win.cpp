#include "io/win/DeviceSetup_win.h"

#include <cfgmgr32.h>

#include <cstddef>
#include <memory>
#include <new>

namespace zorvane {

const GUID kUsbPrinterInterfaceClass = {
    0x28D78FAD, 0x5A12, 0x11D1, {0xAE, 0x5B, 0x00, 0x00, 0xF8, 0x03, 0xA8, 0xC2}};
const GUID kUsbHostControllerInterfaceClass = {
    0x3ABF6F2D, 0x71C4, 0x462A, {0x8A, 0x92, 0x1E, 0x68, 0x61, 0xE6, 0xAF, 0x27}};
const GUID kPortsDeviceClass = {
    0x4D36E978, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};

namespace {

// A device information set, destroyed with its owner.
class DeviceInfoSet {
 public:
  DeviceInfoSet(const GUID& guid, DWORD flags)
      : set_(::SetupDiGetClassDevsW(&guid, nullptr, nullptr, flags)) {}
  ~DeviceInfoSet() {
    if (set_ != INVALID_HANDLE_VALUE) ::SetupDiDestroyDeviceInfoList(set_);
  }
  DeviceInfoSet(const DeviceInfoSet&) = delete;
  DeviceInfoSet& operator=(const DeviceInfoSet&) = delete;

  explicit operator bool() const { return set_ != INVALID_HANDLE_VALUE; }
  HDEVINFO get() const { return set_; }

 private:
  HDEVINFO set_;
};

// Devices of the set in order, until the system reports no more.
void ForEachDeviceOf(HDEVINFO set, const DeviceVisitor& visit) {
  for (DWORD index = 0;; ++index) {
    SP_DEVINFO_DATA device{};
    // The system checks cbSize to recognise the record, so it is set before the call; the same
    // holds for the interface records below.
    device.cbSize = sizeof device;
    if (!::SetupDiEnumDeviceInfo(set, index, &device)) break;
    visit(set, device);
  }
}

// The device path of one interface: asked for its size, then read.
bool InterfacePath(HDEVINFO set, SP_DEVICE_INTERFACE_DATA& interfaceData, std::string& path) {
  // The first call has no buffer and is expected to fail; only the size it reports matters.
  DWORD size = 0;
  ::SetupDiGetDeviceInterfaceDetailW(set, &interfaceData, nullptr, 0, &size, nullptr);
  // Also catches a size left at 0, and keeps the subtraction below from wrapping.
  if (size < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) return false;
  // DWORD alignment for the detail record, which the buffer holds.
  std::unique_ptr<DWORD[]> buffer(new (std::nothrow) DWORD[size / sizeof(DWORD) + 1]());
  if (buffer == nullptr) return false;
  auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.get());
  // The size of the fixed record, not of the whole buffer, which is passed separately.
  detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
  if (!::SetupDiGetDeviceInterfaceDetailW(set, &interfaceData, detail, size, nullptr, nullptr)) {
    return false;
  }
  // The path takes what follows the header: with 104 bytes and DevicePath at offset 4, at most 50
  // units. The scan stops there even without a terminator.
  const size_t maxUnits =
      (size - offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath)) / sizeof(wchar_t);
  size_t units = 0;
  while (units < maxUnits && detail->DevicePath[units] != L'\0')
    ++units;
  path = Utf8FromWide(detail->DevicePath, units);
  return !path.empty();
}

}  // namespace

// False means the set could not be built; true with no visit means no such device is present.
bool ForEachPresentDevice(const GUID& deviceClass, const DeviceVisitor& visit) {
  const DeviceInfoSet set(deviceClass, DIGCF_PRESENT);
  if (!set) return false;
  ForEachDeviceOf(set.get(), visit);
  return true;
}

bool ForEachInterfaceDevice(const GUID& interfaceClass, const InterfaceDeviceVisitor& visit) {
  const DeviceInfoSet set(interfaceClass, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  if (!set) return false;
  ForEachDeviceOf(set.get(), [&](HDEVINFO devices, SP_DEVINFO_DATA& device) {
    std::vector<std::string> paths;
    for (DWORD index = 0;; ++index) {
      SP_DEVICE_INTERFACE_DATA interfaceData{};
      interfaceData.cbSize = sizeof interfaceData;
      if (!::SetupDiEnumDeviceInterfaces(devices, &device, &interfaceClass, index,
                                         &interfaceData)) {
        break;
      }
      std::string path;
      if (InterfacePath(devices, interfaceData, path)) paths.push_back(std::move(path));
    }
    // A device is visited even when none of its paths could be read; the list is then empty.
    visit(devices, device, paths);
  });
  return true;
}

// A failed enumeration gives an empty list, just as having no devices does.
std::vector<std::string> PresentInterfacePaths(const GUID& interfaceClass) {
  std::vector<std::string> all;
  ForEachInterfaceDevice(interfaceClass,
                         [&](HDEVINFO, SP_DEVINFO_DATA&, const std::vector<std::string>& paths) {
                           all.insert(all.end(), paths.begin(), paths.end());
                         });
  return all;
}

// maxUnits must be at least 1, as one unit is reserved: 256 units offer the system 510 bytes. A
// longer property makes the call fail instead of being cut. On false, text is left unchanged; an
// empty property counts as success.
bool DeviceTextProperty(HDEVINFO set, SP_DEVINFO_DATA& device, DWORD property, size_t maxUnits,
                        std::string& text) {
  std::vector<wchar_t> buffer(maxUnits, L'\0');
  // One unit stays zero, so the text is terminated even when the property fills the rest.
  const DWORD bytes = static_cast<DWORD>((maxUnits - 1) * sizeof(wchar_t));
  DWORD type = 0;
  if (!::SetupDiGetDeviceRegistryPropertyW(
          set, &device, property, &type, reinterpret_cast<BYTE*>(buffer.data()), bytes, nullptr)) {
    return false;
  }
  // Numbers, binary data and string lists are refused, as their bytes are not one plain text.
  if (type != REG_SZ && type != REG_EXPAND_SZ) return false;
  size_t units = 0;
  while (units < maxUnits && buffer[units] != L'\0')
    ++units;
  text = Utf8FromWide(buffer.data(), units);
  return true;
}

bool ParentDriverKey(const SP_DEVINFO_DATA& device, std::string& driverKey) {
  DEVINST parent = 0;
  if (::CM_Get_Parent(&parent, device.DevInst, 0) != CR_SUCCESS) return false;
  wchar_t buffer[256] = {};
  // 510 of the 512 bytes are offered, so the last unit stays zero; the scan below stops at 255 for
  // the same reason.
  ULONG bytes = sizeof buffer - sizeof(wchar_t);
  ULONG type = 0;
  if (::CM_Get_DevNode_Registry_PropertyW(parent, CM_DRP_DRIVER, &type, buffer, &bytes, 0) !=
      CR_SUCCESS) {
    return false;
  }
  size_t units = 0;
  while (units < 255 && buffer[units] != L'\0')
    ++units;
  driverKey = Utf8FromWide(buffer, units);
  // Unlike in DeviceTextProperty, an empty value counts as failure.
  return !driverKey.empty();
}

}  // namespace zorvane
