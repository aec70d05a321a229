/*
 * Builds a folder tree shaped like Linux sysfs and /dev, in which USB devices can be plugged and
 * unplugged by creating and deleting files. Real folders nest under sys/devices as the hubs do,
 * while the bus and class folders hold links to them. DeviceDir follows such a link to find a
 * device's folder, so a parent has to be added before its children. Activate sets the environment
 * variables that point at the tree, and the devices may be added before or after it.
 */
#include "support/UsbFixture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace zorvane::test {
namespace {

namespace fs = std::filesystem;

void WriteAttribute(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  // This catches a failed open as well, because the stream stays in its failed state through the
  // write.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string Hex(unsigned value, int digits) {
  char text[16];
  // The value is zero-padded to `digits` and ends in a line feed: 0x7 with 2 digits gives "07",
  // 0x483 with 4 gives "0483".
  std::snprintf(text, sizeof text, "%0*x\n", digits, value);
  return text;
}

void Link(const std::string& target, const fs::path& link) {
  std::error_code error;
  // create_symlink fails on an existing name, so an old link goes first. It is fine if there was
  // none: only the error of the creation is checked below.
  fs::remove(link, error);
  fs::create_symlink(target, link, error);
  if (error) throw std::runtime_error("cannot link " + link.string() + ": " + error.message());
}

// "1-1.2" -> "1-1"; "1-3" -> "usb1".
std::string ParentName(const std::string& name) {
  // The last dot is the one that counts, so that one level comes off at a time: "1-2.4.1" gives
  // "1-2.4".
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) return name.substr(0, dot);
  const size_t dash = name.find('-');
  if (dash == std::string::npos) throw std::runtime_error("bad device name " + name);
  return "usb" + name.substr(0, dash);
}

}  // namespace

UsbFixture::UsbFixture() {
  for (const char* folder :
       {"sys/devices", "sys/bus/usb/devices", "sys/class/usbmisc", "dev/usb"}) {
    std::error_code error;
    fs::create_directories(fs::path(dir_.Path()) / folder, error);
    if (error) throw std::runtime_error("cannot create the USB fixture: " + error.message());
  }
}

void UsbFixture::Activate() {
  if (environment_[0]) return;  // already active
  environment_[0].emplace("ZORVANE_SYSFS_ROOT", SysfsRoot());
  environment_[1].emplace("ZORVANE_DEV_ROOT", DevRoot());
  environment_[2].emplace("XDG_CACHE_HOME", CacheFolder());
}

std::string UsbFixture::DeviceDir(const std::string& name) const {
  std::error_code error;
  // canonical resolves the link to the real folder and fails when the device is absent, which
  // gives the exception below.
  const fs::path path = fs::canonical(fs::path(SysfsRoot()) / "bus/usb/devices" / name, error);
  if (error) throw std::runtime_error("no fixture device " + name);
  return path.string();
}

void UsbFixture::AddRootHub(int bus, int ports) {
  const std::string name = "usb" + std::to_string(bus);
  const fs::path dir = fs::path(SysfsRoot()) / "devices/pci0000:00/0000:00:14.0" / name;
  fs::create_directories(dir);
  WriteAttribute(dir / "idVendor", Hex(0x1d6b, 4));
  WriteAttribute(dir / "idProduct", Hex(0x0002, 4));
  WriteAttribute(dir / "bDeviceClass", Hex(0x09, 2));
  WriteAttribute(dir / "maxchild", std::to_string(ports) + "\n");
  WriteAttribute(dir / "product", "xHCI Host Controller\n");
  Link(dir.string(), fs::path(SysfsRoot()) / "bus/usb/devices" / name);
}

void UsbFixture::AddDevice(const FixtureDevice& device) {
  // The folder lies inside the parent's, so deleting a hub's folder takes the devices behind it
  // along.
  const fs::path dir = fs::path(DeviceDir(ParentName(device.name))) / device.name;
  fs::create_directories(dir);
  WriteAttribute(dir / "idVendor", Hex(device.vid, 4));
  WriteAttribute(dir / "idProduct", Hex(device.pid, 4));
  // A port count above 0 makes the device a hub: the USB hub class 0x09 then replaces the given
  // class.
  WriteAttribute(dir / "bDeviceClass", Hex(device.hubPorts > 0 ? 0x09 : device.deviceClass, 2));
  WriteAttribute(dir / "bDeviceSubClass", Hex(device.deviceSubClass, 2));
  WriteAttribute(dir / "bDeviceProtocol", Hex(device.deviceProtocol, 2));
  WriteAttribute(dir / "maxchild", std::to_string(device.hubPorts) + "\n");
  char count[16];
  // The count is padded with a space to two characters, so one interface reads " 1".
  std::snprintf(count, sizeof count, "%2zu\n", device.interfaces.size());
  WriteAttribute(dir / "bNumInterfaces", count);
  if (device.manufacturer) WriteAttribute(dir / "manufacturer", *device.manufacturer + "\n");
  if (device.product) WriteAttribute(dir / "product", *device.product + "\n");
  if (device.serial) WriteAttribute(dir / "serial", *device.serial + "\n");
  Link(dir.string(), fs::path(SysfsRoot()) / "bus/usb/devices" / device.name);

  for (const FixtureInterface& interface : device.interfaces) {
    const std::string interfaceName = device.name + ":1." + std::to_string(interface.number);
    const fs::path interfaceDir = dir / interfaceName;
    fs::create_directories(interfaceDir);
    WriteAttribute(interfaceDir / "bInterfaceClass", Hex(interface.interfaceClass, 2));
    WriteAttribute(interfaceDir / "bInterfaceNumber", Hex(interface.number, 2));
    Link(interfaceDir.string(), fs::path(SysfsRoot()) / "bus/usb/devices" / interfaceName);
    // Without a node the interface has its attributes and bus link only, and `target` is not used.
    if (interface.node.empty()) continue;
    const fs::path nodeDir = interfaceDir / "usbmisc" / interface.node;
    fs::create_directories(nodeDir);
    // Everything from the first digit on is the minor number: "lp12" gives "180:12". The node name
    // must contain a digit, or substr throws std::out_of_range.
    const std::string digits = interface.node.substr(interface.node.find_first_of("0123456789"));
    WriteAttribute(nodeDir / "dev", "180:" + digits + "\n");
    // A relative link resolves from the folder that holds it, so two levels up from usbmisc/lp0 is
    // the interface's folder.
    Link("../..", nodeDir / "device");
    Link(nodeDir.string(), fs::path(SysfsRoot()) / "class/usbmisc" / interface.node);
    // The link is made whether or not the target exists.
    if (!interface.target.empty()) Link(interface.target, fs::path(NodePath(interface.node)));
  }
}

void UsbFixture::RemoveDevice(const std::string& name) {
  const fs::path dir = DeviceDir(name);
  std::error_code error;
  // The node names are read from the device's own folders, so this has to happen before those are
  // deleted. Entries without a usbmisc folder give an empty iteration.
  for (const fs::directory_entry& entry : fs::directory_iterator(dir, error)) {
    const fs::path usbmisc = entry.path() / "usbmisc";
    std::error_code ignored;
    for (const fs::directory_entry& node : fs::directory_iterator(usbmisc, ignored)) {
      const std::string nodeName = node.path().filename().string();
      fs::remove(fs::path(SysfsRoot()) / "class/usbmisc" / nodeName, ignored);
      fs::remove(fs::path(NodePath(nodeName)), ignored);
    }
  }
  const fs::path links = fs::path(SysfsRoot()) / "bus/usb/devices";
  for (const fs::directory_entry& entry : fs::directory_iterator(links, error)) {
    const std::string linkName = entry.path().filename().string();
    // The separator after the name matters: removing "1-1" takes "1-1:1.0" and "1-1.2" but leaves
    // "1-10" alone.
    if (linkName == name || linkName.rfind(name + ":", 0) == 0 ||
        linkName.rfind(name + ".", 0) == 0) {
      std::error_code ignored;
      fs::remove(entry.path(), ignored);
    }
  }
  fs::remove_all(dir, error);
}

FixtureDevice UsbFixture::AddSimplePrinter(const std::string& name, int lpNumber,
                                           const std::string& target) {
  std::error_code error;
  // Only root hub 1 is added on demand; a name on another bus or behind a hub needs its parent
  // added beforehand.
  if (!fs::exists(fs::path(SysfsRoot()) / "bus/usb/devices/usb1", error)) AddRootHub(1, 4);
  FixtureDevice device;
  device.name = name;
  device.manufacturer = "Duskforge Labs";
  device.product = "Receipt Printer";
  device.serial = "SN0001";
  FixtureInterface printer;
  printer.node = "lp" + std::to_string(lpNumber);
  printer.target = target;
  device.interfaces.push_back(printer);
  AddDevice(device);
  return device;
}

}  // namespace zorvane::test
