// A sysfs and /dev tree that plays USB printers for the library's USB code: root hubs, hubs,
// devices with their descriptor values and strings, interfaces, and for each printer
// interface a usblp entry and a node $root/dev/usb/lpN that is a link to a terminal (a pty),
// so that a test opens the "printer", writes to it and reads its answers for real.
//
// Activate() points the library at the tree (ZORVANE_SYSFS_ROOT, ZORVANE_DEV_ROOT) until the
// fixture goes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace zorvane::test {

struct FixtureInterface {
  uint8_t number = 0;
  uint8_t interfaceClass = 0x07;  // printer
  // The usbmisc node of the interface ("lp0", "hiddev0"), or empty for none.
  std::string node;
  // What the node /dev/usb/<node> links to (a pty's slave); empty: no /dev entry.
  std::string target;
};

struct FixtureDevice {
  std::string name;  // sysfs name: "1-1" on a root hub's port 1, "1-1.2" behind hub 1-1
  uint16_t vid = 0x0483;
  uint16_t pid = 0x5720;
  uint8_t deviceClass = 0;
  uint8_t deviceSubClass = 0;
  uint8_t deviceProtocol = 0;
  // String attributes, written as given followed by a line end; absent when not set.
  std::optional<std::string> manufacturer;
  std::optional<std::string> product;
  std::optional<std::string> serial;
  std::vector<FixtureInterface> interfaces;
  int hubPorts = 0;  // above 0: the device is a hub with this many ports
};

class UsbFixture {
 public:
  UsbFixture();  // throws std::runtime_error when the tree cannot be made
  UsbFixture(const UsbFixture&) = delete;
  UsbFixture& operator=(const UsbFixture&) = delete;

  // A root hub "usb<bus>" with `ports` ports.
  void AddRootHub(int bus, int ports);
  // A device (or hub) on the port its name gives; its parent must exist.
  void AddDevice(const FixtureDevice& device);
  // Unplugs a device: its folders, its usbmisc entries and its nodes go.
  void RemoveDevice(const std::string& name);

  // Adds and returns a single-interface printer "Duskforge Labs" / "Receipt Printer" /
  // "SN0001" (0483:5720) named `name` (root hub 1 is added when missing), node lpN -> target.
  FixtureDevice AddSimplePrinter(const std::string& name, int lpNumber, const std::string& target);

  // Until the fixture goes: ZORVANE_SYSFS_ROOT and ZORVANE_DEV_ROOT point at this tree, and
  // XDG_CACHE_HOME at its folder "cache" (so zorvane.ini is the fixture's).
  void Activate();
  std::string CacheFolder() const { return dir_.Path() + "/cache"; }
  std::string SettingsFile() const { return CacheFolder() + "/zorvane/zorvane.ini"; }

  const std::string& Root() const { return dir_.Path(); }
  std::string SysfsRoot() const { return dir_.Path() + "/sys"; }
  std::string DevRoot() const { return dir_.Path() + "/dev"; }
  std::string NodePath(const std::string& node) const { return DevRoot() + "/usb/" + node; }
  // The sysfs folder of a device.
  std::string DeviceDir(const std::string& name) const;

 private:
  TempDir dir_;
  // The sysfs root, device root and cache folder, set from Activate until the fixture goes.
  std::array<std::optional<ScopedEnv>, 3> environment_;
};

}  // namespace zorvane::test
