// Whether a device path still leads to the printer a name was resolved for. A remembered path
// can go stale: after a replug, /dev/usb/lp0 may be another printer.
#pragma once

#include <string>

namespace zorvane {

// True when `devicePath` is a present printer interface that `name` would choose: a
// vendor/product name by identifiers (and interface number when given), any other name by
// the device's product and serial strings, or by its product string alone starting the name.
bool PrinterNodeMatchesName(const std::string& devicePath, const std::string& name);

}  // namespace zorvane
