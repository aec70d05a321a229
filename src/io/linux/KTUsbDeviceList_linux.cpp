// The USB tree walk of io/UsbDeviceList.h on Linux.
#include "io/UsbDeviceList.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "io/linux/UsbSysfs_linux.h"
#include "util/debug_log.h"
#include "util/text.h"

namespace zorvane {
namespace {

namespace fs = std::filesystem;
using usb_sysfs::Text;

constexpr uint32_t kHubClass = 0x09;
// USB allows five hubs in a row below the root hub; deeper names are not followed.
constexpr int kMaxHubDepth = 6;
// Caps the maxchild value, so an absurd number cannot make the port loop run for billions of
// rounds.
constexpr uint32_t kMaxPorts = 255;
constexpr size_t kMaxPathsPerDevice = 20;

// Gives 0 when the attribute is missing, unreadable or above 0xFF, so 1ff yields 0 and not ff. The
// caller cannot tell this from a real 0.
uint8_t ByteAttribute(const fs::path& dir, const char* name) {
  uint32_t value = 0;
  return usb_sysfs::ReadHex((dir / name).string(), value) && value <= 0xFF
             ? static_cast<uint8_t>(value)
             : 0;
}

uint16_t WordAttribute(const fs::path& dir, const char* name) {
  uint32_t value = 0;
  return usb_sysfs::ReadHex((dir / name).string(), value) && value <= 0xFFFF
             ? static_cast<uint16_t>(value)
             : 0;
}

class Walk {
 public:
  Walk(KTUsbDeviceList& list, fs::path devices) : list_(list), devices_(std::move(devices)) {}

  void Run() {
    std::vector<std::pair<unsigned long, std::string>> roots;
    std::error_code error;
    fs::directory_iterator it(devices_, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
      const std::string name = it->path().filename().string();
      if (name.size() < 4 || name.size() > 12 || name.compare(0, 3, "usb") != 0) continue;
      if (name.find_first_not_of("0123456789", 3) != std::string::npos) continue;
      roots.emplace_back(std::stoul(name.substr(3)), name);
    }
    std::sort(roots.begin(), roots.end());
    for (const auto& root : roots) {
      ReportUsbWalk(root.second);
      WalkHub(root.second, std::to_string(root.first) + "-", 0);
    }
  }

 private:
  // Ports 1..N of a hub; the device on port p is named childPrefix + p.
  void WalkHub(const std::string& hub, const std::string& childPrefix, int depth) {
    // For usb1 the prefix is "1-", so port 2 is device 1-2. If that is a hub, its prefix is "1-2."
    // and its port 3 is 1-2.3.
    uint32_t ports = 0;
    if (!usb_sysfs::ReadDecimal((devices_ / hub / "maxchild").string(), ports)) return;
    ports = std::min(ports, kMaxPorts);
    for (uint32_t port = 1; port <= ports; ++port) {
      const std::string child = childPrefix + std::to_string(port);
      const fs::path dir = devices_ / child;
      std::error_code error;
      // An empty port has no directory.
      if (!fs::is_directory(dir, error)) continue;
      uint32_t deviceClass = 0;
      if (usb_sysfs::ReadHex((dir / "bDeviceClass").string(), deviceClass) &&
          deviceClass == kHubClass) {
        // Hubs are walked but never listed themselves, not even one too deep to follow.
        if (depth < kMaxHubDepth) WalkHub(child, child + ".", depth + 1);
        continue;
      }
      // The kernel shows a product attribute only for a device with a product string.
      std::string ignored;
      if (usb_sysfs::ReadText((dir / "product").string(), ignored) != Text::kAbsent) {
        ReadDevice(dir, child);
      }
    }
  }

  void ReadDevice(const fs::path& dir, const std::string& name) {
    std::string manufacturer;
    std::string product;
    std::string serial;
    bool productRead = false;
    const Text manufacturerState =
        usb_sysfs::ReadText((dir / "manufacturer").string(), manufacturer);
    if (manufacturerState == Text::kValid) ReportUsbWalk(manufacturer);
    if (manufacturerState != Text::kMalformed) {
      if (usb_sysfs::ReadText((dir / "product").string(), product) == Text::kValid) {
        productRead = true;
        ReportUsbWalk(product);
        if (usb_sysfs::ReadText((dir / "serial").string(), serial) == Text::kValid) {
          ReportUsbWalk(serial);
        } else {
          serial.clear();
        }
      }
    }
    if (manufacturerState != Text::kValid) manufacturer.clear();
    ReportUsbWalk(name);

    const std::vector<usb_sysfs::PrinterNode> nodes =
        usb_sysfs::PrinterNodesOfDevice(dir.string(), name, kMaxPathsPerDevice);
    for (const usb_sysfs::PrinterNode& node : nodes)
      ReportUsbWalk(node.path);
    if (!productRead) return;

    UsbDeviceEntry entry;
    entry.deviceClass = ByteAttribute(dir, "bDeviceClass");
    entry.deviceSubClass = ByteAttribute(dir, "bDeviceSubClass");
    entry.deviceProtocol = ByteAttribute(dir, "bDeviceProtocol");
    entry.vendorId = WordAttribute(dir, "idVendor");
    entry.productId = WordAttribute(dir, "idProduct");
    SetEntryText(entry.manufacturer, manufacturer);
    SetEntryText(entry.product, product);
    SetEntryText(entry.serialNumber, serial);
    SetEntryText(entry.driverKey, name);
    for (const usb_sysfs::PrinterNode& node : nodes) {
      if (node.path.size() >= sizeof entry.devicePath) continue;  // a cut path opens nothing
      SetEntryText(entry.devicePath, node.path);
      entry.interfaceNumber = node.mi;
      if (!list_.Add(entry)) return;
    }
  }

  KTUsbDeviceList& list_;
  fs::path devices_;
};

}  // namespace

void WalkUsbDevices(KTUsbDeviceList& list) {
  Walk(list, fs::path(usb_sysfs::SysfsRoot()) / "bus" / "usb" / "devices").Run();
}

}  // namespace zorvane
