#include "UsbFixture.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace zorvane::sim {
namespace {

namespace fs = std::filesystem;

std::string Format(const char* format, unsigned value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

bool Write(const fs::path& path, const std::string& text, std::string& error) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (out) return true;
  error = "cannot write " + path.string();
  return false;
}

// An old link is removed first because create_symlink fails on a name that exists. The result of
// the removal is not looked at: create_symlink sets the code anew, and fails by itself if
// something still stands there.
bool Link(const std::string& target, const fs::path& link, std::string& error) {
  std::error_code code;
  fs::remove(link, code);
  fs::create_symlink(target, link, code);
  if (!code) return true;
  error = "cannot link " + link.string() + ": " + code.message();
  return false;
}

// The first number for which `exists(prefix + n)` is false.
template <typename Exists>
unsigned FirstFree(Exists exists) {
  // Gaps are filled: with 0 and 2 taken, the result is 1.
  unsigned n = 0;
  while (exists(n))
    ++n;
  return n;
}

}  // namespace

const char kUsbFixtureUsage[] =
    "USB printer (the pty also appears as a USB printer node under ROOT):\n"
    "  --usb-fixture ROOT    write ROOT/sys/... and ROOT/dev/usb/lpN -> the pty, for a\n"
    "                        library run with ZORVANE_SYSFS_ROOT=ROOT/sys and\n"
    "                        ZORVANE_DEV_ROOT=ROOT/dev; prints \"ready usb NAME\" lines\n"
    "  --usb-vid N           vendor identifier (default 0x0483)\n"
    "  --usb-pid N           product identifier (default 0x5720)\n"
    "  --usb-interface N     the printer's interface number (default 0; above 0 the device\n"
    "                        is composite)\n"
    "  --usb-product TEXT    product string (default Zorvane Simulator)\n"
    "  --usb-serial TEXT     serial-number string (default SIM0001)\n";

bool WriteUsbFixture(const UsbFixtureOptions& options, const std::string& printerEnd,
                     std::vector<std::string>& names, std::string& error) {
  // Each string is written as one line of its own file, and product and serial also go into a name
  // that the caller prints on one line. A line break inside would split either.
  for (const std::string& text : {options.manufacturer, options.product, options.serial}) {
    if (text.find_first_of("\r\n") != std::string::npos) {
      error = "USB strings cannot hold line breaks";
      return false;
    }
  }
  const fs::path sys = fs::path(options.root) / "sys";
  const fs::path dev = fs::path(options.root) / "dev";
  std::error_code code;
  for (const fs::path& folder : {sys / "bus/usb/devices", sys / "class/usbmisc", dev / "usb"}) {
    fs::create_directories(folder, code);
    if (code) {
      error = "cannot create " + folder.string() + ": " + code.message();
      return false;
    }
  }
  // Number 0 is declared taken so that buses start at 1. In a tree that already holds usb1, the
  // new hub becomes usb2 and its device 2-1.
  const unsigned bus = FirstFree([&](unsigned n) {
    std::error_code ignored;
    return n == 0 || fs::exists(sys / "bus/usb/devices" / ("usb" + std::to_string(n)), ignored);
  });
  // Here is_symlink looks at the link itself, where exists would follow it, so a node left
  // pointing at a vanished pty still counts as taken.
  const unsigned lp = FirstFree([&](unsigned n) {
    std::error_code ignored;
    const std::string node = "lp" + std::to_string(n);
    return fs::exists(sys / "class/usbmisc" / node, ignored) ||
           fs::is_symlink(dev / "usb" / node, ignored);
  });
  const std::string hubName = "usb" + std::to_string(bus);
  const std::string deviceName = std::to_string(bus) + "-1";
  const std::string node = "lp" + std::to_string(lp);

  // The root hub, with one port.
  const fs::path hub = sys / "devices/platform/zorvane-sim" / hubName;
  const fs::path device = hub / deviceName;
  fs::create_directories(device, code);
  if (code) {
    error = "cannot create " + device.string() + ": " + code.message();
    return false;
  }
  const bool composite = options.interfaceNumber > 0;
  // Interfaces run from 0 up to the printer's, which is the last. With interface number 2 there
  // are three: 0 and 1 are vendor-specific (ff) and 2 is the printer (07).
  const unsigned interfaces = options.interfaceNumber + 1;
  bool ok = Write(hub / "bDeviceClass", "09\n", error) && Write(hub / "maxchild", "1\n", error) &&
            Write(hub / "idVendor", "1d6b\n", error) && Write(hub / "idProduct", "0002\n", error) &&
            Link(hub.string(), sys / "bus/usb/devices" / hubName, error) &&
            Write(device / "idVendor", Format("%04x\n", options.vid), error) &&
            Write(device / "idProduct", Format("%04x\n", options.pid), error) &&
            Write(device / "bDeviceClass", "00\n", error) &&
            Write(device / "bDeviceSubClass", "00\n", error) &&
            Write(device / "bDeviceProtocol", "00\n", error) &&
            Write(device / "maxchild", "0\n", error) &&
            Write(device / "bNumInterfaces", Format("%2u\n", interfaces), error) &&
            Write(device / "manufacturer", options.manufacturer + "\n", error) &&
            Write(device / "product", options.product + "\n", error) &&
            Write(device / "serial", options.serial + "\n", error) &&
            Link(device.string(), sys / "bus/usb/devices" / deviceName, error);
  for (unsigned number = 0; ok && number < interfaces; ++number) {
    const bool printer = number == options.interfaceNumber;
    const std::string interfaceName = deviceName + ":1." + std::to_string(number);
    const fs::path interface = device / interfaceName;
    // Missing parents are created as well, so the printer's longer path also makes the interface
    // folder itself.
    fs::create_directories(printer ? interface / "usbmisc" / node : interface, code);
    // The number is hexadecimal in this file but decimal in the folder and MI names: interface 10
    // is written as 0a here and appears as MI:10 there.
    ok = !code && Write(interface / "bInterfaceClass", printer ? "07\n" : "ff\n", error) &&
         Write(interface / "bInterfaceNumber", Format("%02x\n", number), error) &&
         Link(interface.string(), sys / "bus/usb/devices" / interfaceName, error);
    if (ok && printer) {
      const fs::path nodeDir = interface / "usbmisc" / node;
      // The relative target is resolved from the node's folder, so two steps up lead past usbmisc
      // to the interface. The link under dev comes last, so the printer node appears only once the
      // entry that describes it is complete.
      ok = Write(nodeDir / "dev", "180:" + std::to_string(lp) + "\n", error) &&
           Link("../..", nodeDir / "device", error) &&
           Link(nodeDir.string(), sys / "class/usbmisc" / node, error) &&
           Link(printerEnd, dev / "usb" / node, error);
    }
    if (code) error = "cannot create " + interface.string() + ": " + code.message();
  }
  if (!ok) return false;

  const std::string mi = composite ? Format(",MI:%02u", options.interfaceNumber) : "";
  char vidPid[32];
  std::snprintf(vidPid, sizeof vidPid, "VID:0x%04X,PID:0x%04X", options.vid, options.pid);
  // With the default settings, interface number 2 and lp0, the names are
  // VID:0x0483,PID:0x5720,MI:02, then Zorvane Simulator\SIM0001,MI:02, then ROOT/dev/usb/lp0. For
  // interface 0 the MI part is empty.
  names = {vidPid + mi, options.product + "\\" + options.serial + mi,
           (dev / "usb" / node).string()};
  return true;
}

}  // namespace zorvane::sim
