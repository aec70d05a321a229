// The USB tree walk of io/UsbDeviceList.h on Windows.
#include "io/UsbDeviceList.h"

#include <windows.h>

#include <usbioctl.h>
#include <winioctl.h>

#include <cstddef>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "io/win/DeviceSetup_win.h"
#include "io/win/UsbPathRules.h"
#include "io/win/UsbStringDescriptor.h"
#include "util/debug_log.h"
#include "util/text.h"
#include "util/wide_text.h"

namespace zorvane {
namespace {

// Strings are requested in US English whatever languages the device lists.
constexpr USHORT kLanguageEnUs = 0x0409;
constexpr UCHAR kStringDescriptorType = 3;
// A descriptor states its length in one byte, so 255 bytes hold any string descriptor.
constexpr DWORD kStringRequestLength = 255;
// Room for the pipes a device can have open besides the connection record.
constexpr DWORD kMaxPipes = 30;
constexpr size_t kMaxPathsPerDevice = 20;
// USB allows five hubs in a row below the root hub; deeper ones are not followed.
constexpr int kMaxHubDepth = 6;

// ReadStringDescriptor sizes its buffer with the constant, while the driver fills it by the
// structure's layout; the two must agree.
static_assert(offsetof(USB_DESCRIPTOR_REQUEST, Data) == kDescriptorRequestHeaderSize,
              "descriptor request header");

// A handle closed with its owner.
class Handle {
 public:
  // INVALID_HANDLE_VALUE, which CreateFileA returns on failure, is the empty state; null is not
  // treated as empty.
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
  }
  // A copy would close the same handle twice.
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  explicit operator bool() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

// Hubs and host controllers are opened for their I/O controls only.
HANDLE OpenForControl(const std::string& path) {
  std::wstring widePath;
  if (!WideFromUtf8(path.c_str(), widePath)) return INVALID_HANDLE_VALUE;
  return ::CreateFileW(widePath.c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                       nullptr);
}

bool Control(HANDLE device, DWORD code, void* buffer, DWORD size, DWORD& returned) {
  returned = 0;
  // One buffer serves as request and answer, so the answer overwrites the request and its fields
  // must be set again before another call.
  return ::DeviceIoControl(device, code, buffer, size, buffer, size, &returned, nullptr) != 0;
}

// A name query (root hub, external hub, driver key): `Record` holds a connection index (set
// through `prepare`), ActualLength and the name. Asked with the record alone to learn the
// length, then with a buffer of that length; a length not beyond the record is a failure.
template <typename Record, typename Prepare, typename NameOf>
bool QueryName(HANDLE device, DWORD code, Prepare prepare, NameOf nameOf, std::string& name) {
  Record probe{};
  prepare(probe);
  DWORD returned = 0;
  if (!Control(device, code, &probe, sizeof probe, returned)) return false;
  const ULONG length = probe.ActualLength;
  // The length comes from the driver and decides the allocation, so it is bounded on both sides;
  // 0x10000 bytes is the most accepted.
  if (length <= sizeof probe || length > 0x10000) return false;
  // ULONG elements give the record its alignment, and the extra one covers the division's
  // remainder: 50 bytes need 50 / 4 + 1 = 13 elements, or 52 bytes.
  std::unique_ptr<ULONG[]> buffer(new (std::nothrow) ULONG[length / sizeof(ULONG) + 1]());
  if (buffer == nullptr) return false;
  auto* record = reinterpret_cast<Record*>(buffer.get());
  prepare(*record);
  if (!Control(device, code, record, length, returned)) return false;
  const wchar_t* text = nameOf(*record);
  // The scan is bounded by the length allocated, not by trust in a terminator. With a length of 48
  // and the name at offset 8, at most 40 / 2 = 20 units are looked at.
  const size_t maxUnits = (length - static_cast<size_t>(reinterpret_cast<const char*>(text) -
                                                        reinterpret_cast<const char*>(record))) /
                          sizeof(wchar_t);
  size_t units = 0;
  while (units < maxUnits && text[units] != L'\0')
    ++units;
  name = Utf8FromWide(text, units);
  return !name.empty();
}

bool RootHubName(HANDLE controller, std::string& name) {
  // There is no index to set, as the query concerns the controller itself.
  return QueryName<USB_ROOT_HUB_NAME>(
      controller, IOCTL_USB_GET_ROOT_HUB_NAME, [](USB_ROOT_HUB_NAME&) {},
      [](USB_ROOT_HUB_NAME& record) { return record.RootHubName; }, name);
}

bool ExternalHubName(HANDLE hub, ULONG port, std::string& name) {
  return QueryName<USB_NODE_CONNECTION_NAME>(
      hub, IOCTL_USB_GET_NODE_CONNECTION_NAME,
      [port](USB_NODE_CONNECTION_NAME& record) { record.ConnectionIndex = port; },
      [](USB_NODE_CONNECTION_NAME& record) { return record.NodeName; }, name);
}

bool DriverKeyName(HANDLE hub, ULONG port, std::string& name) {
  // This key is the only link between a hub port and the printer interfaces; PrinterPathsOf
  // matches on it.
  return QueryName<USB_NODE_CONNECTION_DRIVERKEY_NAME>(
      hub, IOCTL_USB_GET_NODE_CONNECTION_DRIVERKEY_NAME,
      [port](USB_NODE_CONNECTION_DRIVERKEY_NAME& record) { record.ConnectionIndex = port; },
      [](USB_NODE_CONNECTION_DRIVERKEY_NAME& record) { return record.DriverKeyName; }, name);
}

// A string descriptor of the device on `port`, as UTF-16 units; false unless the answer is a
// whole string descriptor (StringFromDescriptorAnswer).
bool ReadStringDescriptor(HANDLE hub, ULONG port, UCHAR index, USHORT language,
                          std::u16string& units) {
  alignas(ULONG) uint8_t buffer[kDescriptorRequestHeaderSize + kStringRequestLength] = {};
  auto* request = reinterpret_cast<USB_DESCRIPTOR_REQUEST*>(buffer);
  request->ConnectionIndex = port;
  // The descriptor type goes in the high byte and the string index in the low one: string 2 is
  // requested as 0x0302.
  request->SetupPacket.wValue = static_cast<USHORT>((kStringDescriptorType << 8) | index);
  request->SetupPacket.wIndex = language;
  request->SetupPacket.wLength = static_cast<USHORT>(kStringRequestLength);
  DWORD returned = 0;
  return Control(hub, IOCTL_USB_GET_DESCRIPTOR_FROM_NODE_CONNECTION, buffer, sizeof buffer,
                 returned) &&
         StringFromDescriptorAnswer(buffer, returned, units);
}

bool ReadString(HANDLE hub, ULONG port, UCHAR index, std::string& text) {
  std::u16string units;
  // On failure `text` keeps its old content. On success only a pointer is passed on for
  // conversion, so text after an embedded NUL is lost.
  if (!ReadStringDescriptor(hub, port, index, kLanguageEnUs, units)) return false;
  text.clear();
  WideToNarrow(units.c_str(), text);
  return true;
}

class Walk {
 public:
  explicit Walk(KTUsbDeviceList& list) : list_(list) {}

  void Run() {
    for (const std::string& path : PresentInterfacePaths(kUsbHostControllerInterfaceClass)) {
      const Handle controller(OpenForControl(path));
      if (!controller) continue;
      std::string rootHub;
      if (!RootHubName(controller.get(), rootHub)) continue;
      ReportUsbWalk(rootHub);
      WalkHub(rootHub, 0);
    }
  }

 private:
  void WalkHub(const std::string& hubName, int depth) {
    // Hub names come without the device prefix that CreateFileA needs. The handle stays open while
    // the hubs below are walked, so up to seven are open at once, for depths 0 to 6.
    const Handle hub(OpenForControl("\\\\.\\" + hubName));
    if (!hub) return;
    USB_NODE_INFORMATION node{};
    DWORD returned = 0;
    if (!Control(hub.get(), IOCTL_USB_GET_NODE_INFORMATION, &node, sizeof node, returned)) return;
    const ULONG ports = node.u.HubInformation.HubDescriptor.bNumberOfPorts;
    // Hub ports are numbered from 1.
    for (ULONG port = 1; port <= ports; ++port) {
      // The pipe records follow the connection record in the same answer, hence the extra room.
      // The buffer is new and zeroed for each port, so nothing of the previous port's answer
      // remains.
      alignas(ULONG) unsigned char
          buffer[sizeof(USB_NODE_CONNECTION_INFORMATION) + kMaxPipes * sizeof(USB_PIPE_INFO)] = {};
      auto* connection = reinterpret_cast<USB_NODE_CONNECTION_INFORMATION*>(buffer);
      connection->ConnectionIndex = port;
      if (!Control(hub.get(), IOCTL_USB_GET_NODE_CONNECTION_INFORMATION, buffer, sizeof buffer,
                   returned)) {
        continue;
      }
      if (connection->DeviceIsHub) {
        std::string child;
        if (depth < kMaxHubDepth && ExternalHubName(hub.get(), port, child)) {
          WalkHub(child, depth + 1);
        }
      } else if (connection->ConnectionStatus == DeviceConnected &&
                 connection->DeviceDescriptor.iProduct != 0) {
        // Index 0 means that the device has no product string, and without one ReadDevice would
        // make no entry.
        ReadDevice(hub.get(), port, connection->DeviceDescriptor);
      }
    }
  }

  void ReadDevice(HANDLE hub, ULONG port, const USB_DEVICE_DESCRIPTOR& descriptor) {
    std::u16string languages;
    if (ReadStringDescriptor(hub, port, 0, 0, languages)) {
      std::vector<std::string> ids;
      std::string all;
      for (char16_t language : languages) {
        char text[8];
        std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(language));
        ids.emplace_back(text);
        all += (all.empty() ? "" : " ") + ids.back();
      }
      ReportUsbWalk("Languages:" + all);
      for (const std::string& id : ids)
        ReportUsbWalk(id);
    }
    std::string manufacturer;
    std::string product;
    std::string serial;
    bool productRead = false;
    const bool manufacturerRead = descriptor.iManufacturer != 0 &&
                                  ReadString(hub, port, descriptor.iManufacturer, manufacturer);
    if (manufacturerRead) ReportUsbWalk(manufacturer);
    if (descriptor.iManufacturer == 0 || manufacturerRead) {
      productRead = ReadString(hub, port, descriptor.iProduct, product);
      if (productRead) {
        ReportUsbWalk(product);
        if (descriptor.iSerialNumber != 0 &&
            ReadString(hub, port, descriptor.iSerialNumber, serial)) {
          ReportUsbWalk(serial);
        } else {
          serial.clear();
        }
      }
    }
    std::string driverKey;
    if (!DriverKeyName(hub, port, driverKey)) return;
    ReportUsbWalk(driverKey);

    const std::vector<std::string> paths = PrinterPathsOf(driverKey);
    for (const std::string& path : paths)
      ReportUsbWalk(path);
    if (!productRead) return;

    UsbDeviceEntry entry;
    entry.deviceClass = descriptor.bDeviceClass;
    entry.deviceSubClass = descriptor.bDeviceSubClass;
    entry.deviceProtocol = descriptor.bDeviceProtocol;
    entry.vendorId = descriptor.idVendor;
    entry.productId = descriptor.idProduct;
    SetEntryText(entry.manufacturer, manufacturer);
    SetEntryText(entry.product, product);
    SetEntryText(entry.serialNumber, serial);
    SetEntryText(entry.driverKey, driverKey);
    for (const std::string& path : paths) {
      if (path.size() >= sizeof entry.devicePath) continue;  // a cut path opens nothing
      SetEntryText(entry.devicePath, path);
      entry.interfaceNumber = PathInterfaceNumber(path);
      if (!list_.Add(entry)) return;
    }
  }

  // The printer interfaces whose device has this driver key, or whose device's parent has it
  // (the printer function of a composite device is a child of the USB device).
  static std::vector<std::string> PrinterPathsOf(const std::string& driverKey) {
    std::vector<std::string> found;
    ForEachInterfaceDevice(kUsbPrinterInterfaceClass, [&](HDEVINFO set, SP_DEVINFO_DATA& device,
                                                          const std::vector<std::string>& paths) {
      std::string key;
      const bool own =
          DeviceTextProperty(set, device, SPDRP_DRIVER, 256, key) && SameKey(key, driverKey);
      // The parent is asked only when the device's own key does not match; `key` is then reused
      // for the parent's.
      if (!own && !(ParentDriverKey(device, key) && SameKey(key, driverKey))) return;
      for (const std::string& path : paths) {
        if (found.size() < kMaxPathsPerDevice) found.push_back(path);
      }
    });
    return found;
  }

  // Driver keys are registry key names: compared without regard to ASCII case.
  static bool SameKey(const std::string& a, const std::string& b) {
    // The lengths are compared first, so that a key ending in 0001 does not match one ending in
    // 00010.
    return a.size() == b.size() && ::_strnicmp(a.c_str(), b.c_str(), a.size()) == 0;
  }

  KTUsbDeviceList& list_;
};

}  // namespace

void WalkUsbDevices(KTUsbDeviceList& list) {
  Walk(list).Run();
}

}  // namespace zorvane
