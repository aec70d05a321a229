// The simulator as a USB printer: a sysfs entry and a printer node in a folder tree of the
// caller's choice (ROOT/sys/..., ROOT/dev/usb/lpN -> the simulator's pty), in the layout of
// the kernel's USB printer class driver. A library pointed at ROOT/sys and ROOT/dev
// (ZORVANE_SYSFS_ROOT, ZORVANE_DEV_ROOT) finds the simulator as a present USB printer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zorvane::sim {

struct UsbFixtureOptions {
  std::string root;  // empty: no USB printer is played
  uint32_t vid = 0x0483;
  uint32_t pid = 0x5720;
  // The printer's interface number; above 0, the device is composite (vendor-specific
  // interfaces before the printer's), so its names carry ",MI:nn".
  uint32_t interfaceNumber = 0;
  std::string manufacturer = "Duskforge";
  std::string product = "Zorvane Simulator";
  std::string serial = "SIM0001";

  bool Wanted() const { return !root.empty(); }
};

// The --usb-* options' part of --help (the options are in SimOptions.cpp's table).
extern const char kUsbFixtureUsage[];

// Writes the printer's entry for the pty `printerEnd` (a free bus and a free lpN are taken)
// and returns the names it can be opened by: vendor/product, product/serial, device path.
// False with `error` set when the tree cannot be written.
bool WriteUsbFixture(const UsbFixtureOptions& options, const std::string& printerEnd,
                     std::vector<std::string>& names, std::string& error);

}  // namespace zorvane::sim
