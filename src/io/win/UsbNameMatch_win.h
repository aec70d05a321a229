// Whether a device path still leads to the printer a name was resolved for. A remembered path
// can go stale: after a replug the printer may sit on another port or hub, with another path.
#pragma once

#include <string>

namespace zorvane {

// True when `devicePath` is a present printer interface that `name` would choose now: for a
// vendor/product name the first present path with its identifiers (and interface number when
// given), for any other name the device list entry that the product/serial open would take.
bool PrinterPathMatchesName(const std::string& devicePath, const std::string& name);

}  // namespace zorvane
